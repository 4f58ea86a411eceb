#pragma once
// The real device behind a path that may be a symbolic link (a published
// simulator port, a /dev/serial/by-id name).

#include <QString>

namespace serial {

// The path with every link followed; the path itself when nothing is there
// to follow.
QString RealDevicePath(const QString& path);

}  // namespace serial
