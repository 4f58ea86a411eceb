#include "serial/PortLocks.h"

#include "serial/DevicePath.h"
#include "serial/posix/ProcessRuns.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

namespace {

// Where serial programs keep their locks, QSerialPort's own folders among
// them (it takes the first one it can write).
QStringList LockFolders()
{
    return {QStringLiteral("/run/lock"),        QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),       QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),  QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/var/tmp"),         QDir::tempPath()};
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

// The start of the lock file, when it is a plain file: the lock folders
// are open to every user, and a FIFO or a device put there in a lock's name
// must not hold up the reading.
QByteArray LockFileContent(const QString& lockPath)
{
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QByteArray();
    QByteArray content;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        content.resize(256);
        const ssize_t n = ::read(fd, content.data(), content.size());
        content.resize(n > 0 ? n : 0);
    }
    ::close(fd);
    return content;
}

// The program's name as the system gives it, with anything unprintable in
// it (a process may name itself as it likes) shown as '?'.
QString ProgramName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    QString name = QString::fromUtf8(comm.read(64)).trimmed();
    for (QChar& c : name) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return name;
}

}  // namespace

std::optional<LockHolder> LockFileHolder(const QString& lockPath)
{
    const std::optional<qint64> pid = LockFilePid(LockFileContent(lockPath));
    if (!pid || !ProcessRuns(*pid))
        return std::nullopt;
    return LockHolder{*pid, ProgramName(*pid)};
}

std::optional<LockHolder> FindLockHolder(const QString& location)
{
    const QString name = LockName(RealDevicePath(location));
    for (const QString& folder : LockFolders()) {
        const auto holder = LockFileHolder(folder + QLatin1Char('/') + name);
        if (holder && holder->pid != ::getpid())
            return holder;
    }
    return std::nullopt;
}

}  // namespace serial
