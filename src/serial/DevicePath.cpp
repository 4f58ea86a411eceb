/*
 * Follows links to the device node; a canonical path that comes back empty falls back to the path
 * given.
 */
#include "serial/DevicePath.h"

#include <QFileInfo>

namespace serial {

QString RealDevicePath(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

}  // namespace serial
