#pragma once
// Windows' own words for one of its error codes (from GetLastError()).

#include <QString>

namespace serial {

QString SystemMessage(unsigned long error);

}  // namespace serial
