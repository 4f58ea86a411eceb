/*
 * Finds which live process holds a UUCP lock on a serial device. The device's real path gives a
 * lock name, each lock folder is tried in order, and a lock counts only when it is a plain file
 * whose content names a running process. ReadLockFile guards the read against links and FIFOs
 * placed in shared folders, and ProgramOfProcess adds the holder's name from /proc.
 */
#include "serial/PortLocks.h"

#include "serial/DevicePath.h"
#include "serial/posix/LockFiles.h"
#include "sys/ProcessRuns.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

QString UucpLockFolder()
{
    return QStringLiteral("/run/lock");
}

// QSerialPort's own folders are among them: Qt programs lock in the first
// one they can write.
QStringList LockFolders()
{
    return {UucpLockFolder(),                  QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),       QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),  QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/var/tmp"),         QDir::tempPath()};
}

QString LockName(const QString& devicePath)
{
    QString name = devicePath;
    // For example "/dev/pts/4" becomes "pts/4", then "pts_4", then "LCK..pts_4"; a path outside
    // /dev keeps its leading slash, which becomes '_'.
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

LockFile ReadLockFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    LockFile lock;
    struct stat before {};
    if (::lstat(name.constData(), &before) != 0)
        return lock;
    lock.kind = LockFile::Kind::NotPlain;
    if (!S_ISREG(before.st_mode))
        return lock;
    // Not blocking and not following a link: what was a plain file a moment
    // ago may have been replaced by a FIFO or a link since.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT means the file vanished between lstat and open; any other failure, such as a link
        // swapped in, counts as NotPlain.
        lock.kind = errno == ENOENT ? LockFile::Kind::Absent : LockFile::Kind::NotPlain;
        return lock;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        lock.kind = LockFile::Kind::Plain;
        lock.dev = info.st_dev;
        lock.ino = info.st_ino;
        // Only the first 256 bytes are kept; a failed read leaves the content empty.
        lock.content.resize(256);
        const ssize_t n = ::read(fd, lock.content.data(), lock.content.size());
        lock.content.resize(n > 0 ? n : 0);
    }
    ::close(fd);
    return lock;
}

// A process may name itself as it likes.
QString ProgramOfProcess(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    QString name = QString::fromUtf8(comm.read(64)).trimmed();
    for (QChar& c : name) {
        // Unprintable characters become '?', so a process name cannot carry control characters
        // into messages.
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return name;
}

std::optional<LockHolder> LockFileHolder(const QString& lockPath)
{
    const LockFile lock = ReadLockFile(lockPath);
    if (lock.kind != LockFile::Kind::Plain)
        return std::nullopt;
    const std::optional<qint64> pid = LockFilePid(lock.content);
    if (!pid || !sys::ProcessRuns(*pid))
        return std::nullopt;
    return LockHolder{*pid, ProgramOfProcess(*pid)};
}

std::optional<LockHolder> FindLockHolder(const QString& location)
{
    const QString name = LockName(RealDevicePath(location));
    for (const QString& folder : LockFolders()) {
        const auto holder = LockFileHolder(folder + QLatin1Char('/') + name);
        // This process's own lock is skipped, and the first other live holder in LockFolders order
        // wins.
        if (holder && holder->pid != ::getpid())
            return holder;
    }
    return std::nullopt;
}

}  // namespace serial
