#pragma once
// The broker password, kept in a file that only its owner may read, never
// on a command line where every user's ps shows it.

#include <QString>

namespace mqtt {

// The password: the file's first line. Throws ConfigError when the file
// cannot be read, is no plain file, or its group or other users have any
// right to it.
QString ReadPasswordFile(const QString& path);

}  // namespace mqtt
