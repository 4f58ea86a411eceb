/*
 * Opens a recording's file with POSIX calls and refuses anything but a regular file. Text is
 * gathered in memory and written out on Flush, and each failing errno becomes operator words in
 * m_error. Open records the file's device and inode, and every Flush first checks that the path
 * still leads to that same file, so writing never goes on into a file that was removed or renamed.
 * Close flushes, syncs to disk and closes; Abandon closes, and removes the file only if Open made
 * it.
 */
#include "trend/RecordFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString ErrnoText(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
    case EFBIG:
        return QStringLiteral("文件超过了允许的大小");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一部分不是文件夹");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case EIO:
        return QStringLiteral("读写出错，存储设备可能已断开");
    default:
        return QStringLiteral("写入出错");
    }
}

// O_NONBLOCK: a pipe that appears under the name after it was looked at
// must not hold the console in open(); a regular file ignores the flag.
constexpr int kOpenFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

RecordFile::RecordFile(QString path) : m_path(std::move(path))
{
}

RecordFile::~RecordFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RecordFile::Open()
{
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st {};
    // Checking with stat before open refuses a directory, pipe or device by name; a path that does
    // not exist yet passes on to open.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return FailNotRegular(st.st_mode);
    // O_EXCL makes creating the file and checking for an existing one a single step, so m_created
    // is true only when this call made the file; on EEXIST the existing file is opened unchanged.
    int fd = ::open(name.constData(), kOpenFlags | O_CREAT | O_EXCL, 0666);
    m_created = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = ::open(name.constData(), kOpenFlags);
    if (fd < 0)
        return Fail(errno);
    // The second check, on the open descriptor, catches a non-regular file that took the name
    // between stat and open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FailNotRegular(st.st_mode);
    }
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

bool RecordFile::Truncate()
{
    // Either succeeds with true, or records the reason and returns Fail's false.
    return ::ftruncate(m_fd, 0) == 0 || Fail(errno);
}

void RecordFile::Abandon()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    if (m_created)
        ::unlink(QFile::encodeName(m_path).constData());
}

bool RecordFile::Flush()
{
    if (!StillThere())
        return false;
    qsizetype done = 0;
    // Loops because write may take only part of the buffer; EINTR retries, and a write of zero
    // bytes is reported as a full disk.
    while (done < m_pending.size()) {
        const ssize_t n = ::write(m_fd, m_pending.constData() + done, static_cast<size_t>(m_pending.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        done += n;
    }
    // Cleared only after every byte went out, so a failed flush keeps what was gathered.
    m_pending.clear();
    return true;
}

// Lines written into a file that no name leads to any more are lost.
bool RecordFile::StillThere()
{
    struct stat st {};
    // Both must hold: the open file still has a link, and the path still resolves to the device
    // and inode that Open recorded.
    if (::fstat(m_fd, &st) == 0 && st.st_nlink > 0 && ::stat(QFile::encodeName(m_path).constData(), &st) == 0
        && st.st_dev == m_device && st.st_ino == m_inode)
        return true;
    m_error = QStringLiteral("文件已不在原处（它或它所在的文件夹被删除、移走或改名）");
    return false;
}

bool RecordFile::Close()
{
    if (m_fd < 0)
        return true;
    bool ok = Flush();
    if (ok && ::fsync(m_fd) != 0 && errno != EINVAL)  // EINVAL: a file system that keeps nothing to sync
        ok = Fail(errno);
    // The descriptor is dropped even when close fails; a close error is kept only if nothing
    // failed before, so the first reason is the one reported.
    if (::close(m_fd) != 0 && ok)
        ok = Fail(errno);
    m_fd = -1;
    return ok;
}

bool RecordFile::Fail(int error)
{
    // Pairs the operator words with the system's message, e.g. 磁盘已满 followed by strerror(ENOSPC)
    // in full-width brackets.
    m_error = QStringLiteral("%1（%2）").arg(ErrnoText(error), QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

bool RecordFile::FailNotRegular(mode_t mode)
{
    // A directory reuses the errno words; the other kinds get words of their own and no system
    // reason.
    if (S_ISDIR(mode))
        return Fail(EISDIR);
    if (S_ISFIFO(mode))
        m_error = QStringLiteral("这是一个管道，不是普通文件");
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        m_error = QStringLiteral("这是一个设备，不是普通文件");
    else
        m_error = QStringLiteral("这不是普通文件");
    return false;
}
