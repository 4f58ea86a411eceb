/*
 * Explains why QSerialPort refused to open a device from its error code and error string. For a
 * permission error it checks the device itself, to tell a missing group membership from a busy
 * port.
 */
#include "PortRefusal.h"

#include <QFile>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ctl {

namespace {

// The name of the device's group, or empty when stat or the group lookup fails.
QString OwningGroup(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return {};
    if (const group* g = ::getgrgid(info.st_gid))
        return QString::fromLocal8Bit(g->gr_name);
    return {};
}

}  // namespace

QString DescribeRefusal(const QSerialPort& port, const QString& device)
{
    const QByteArray path = QFile::encodeName(device);
    const QString reason = port.errorString();
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("%1: no such port (%2)").arg(device, reason);
    case QSerialPort::PermissionError:
        // errno is read right after access, so only an access refusal (EACCES) leads to the group
        // or not-accessible words. If access succeeds, or fails some other way, the error is
        // reported as a busy port.
        if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
            const QString group = OwningGroup(path);
            if (!group.isEmpty() && group != QLatin1String("root"))
                return QStringLiteral("%1: no permission (%2); join the group %3 "
                                      "(sudo usermod -aG %3 $USER) and log in again")
                    .arg(device, reason, group);
            return QStringLiteral("%1: not accessible to this user (%2)").arg(device, reason);
        }
        return QStringLiteral("%1: busy, another program has it open (%2)").arg(device, reason);
    default:
        return QStringLiteral("%1: cannot be opened (%2)").arg(device, reason);
    }
}

}  // namespace ctl
