#include "serial/PortLocks.h"

#include "serial/DevicePath.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace serial {

namespace {

// Where serial programs keep their locks, and where QSerialPort keeps its
// own when none of those can be written.
QStringList LockFolders()
{
    return {QStringLiteral("/run/lock"), QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"), QDir::tempPath()};
}

// LCK..ttyUSB0 for /dev/ttyUSB0, LCK..pts_4 for /dev/pts/4.
QString LockName(const QString& devicePath)
{
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

// The process id in a lock file: ASCII (first line) as most programs write
// it, or a binary int as old UUCP programs do.
pid_t LockOwner(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray content = file.read(64);
    bool ok = false;
    const int pid = content.split('\n').value(0).trimmed().toInt(&ok);
    if (ok)
        return pid;
    if (content.size() == sizeof(int)) {
        int binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        return binary;
    }
    return 0;
}

bool Alive(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

}  // namespace

bool HeldByAnotherProgram(const QString& location)
{
    const QString name = LockName(RealDevicePath(location));
    for (const QString& folder : LockFolders()) {
        const pid_t owner = LockOwner(folder + QLatin1Char('/') + name);
        if (owner != ::getpid() && Alive(owner))
            return true;
    }
    return false;
}

}  // namespace serial
