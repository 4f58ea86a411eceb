#pragma once
// varnex-bridge --help: also the man page's text, made from it.

#include <QString>

namespace bridge {

QString BridgeHelp();

}  // namespace bridge
