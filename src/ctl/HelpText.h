#pragma once
// The text of varnexctl --help; the man page is made from it.

#include <QString>

namespace ctl {

QString HelpText();
QString VersionText();

}  // namespace ctl
