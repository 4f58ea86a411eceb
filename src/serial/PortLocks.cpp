#include "serial/PortLocks.h"

#include "serial/DevicePath.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Digits after optional blanks, ending the content or followed by a blank.
std::optional<qint64> TextPid(const QByteArray& content)
{
    qsizetype i = 0;
    while (i < content.size() && IsBlank(content[i]))
        ++i;
    const qsizetype start = i;
    while (i < content.size() && content[i] >= '0' && content[i] <= '9' && i - start < 10)
        ++i;
    if (i == start || (i < content.size() && !IsBlank(content[i])))
        return std::nullopt;
    return content.mid(start, i - start).toLongLong();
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

bool Alive(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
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

std::optional<qint64> LockFilePid(const QByteArray& content)
{
    std::optional<qint64> pid = TextPid(content);
    if (!pid && content.size() == sizeof(int)) {
        int binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        pid = binary;
    }
    if (pid && *pid > 0 && *pid <= std::numeric_limits<pid_t>::max())
        return pid;
    return std::nullopt;
}

std::optional<LockHolder> LockFileHolder(const QString& lockPath)
{
    const std::optional<qint64> pid = LockFilePid(LockFileContent(lockPath));
    if (!pid || !Alive(*pid))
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
