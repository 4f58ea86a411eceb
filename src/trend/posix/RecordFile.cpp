// RecordFile on POSIX systems: open(2) with the checks that keep pipes and
// devices out, fstat(2) to see that the file is still where it was opened,
// fsync(2) before closing.

#include "trend/RecordFile.h"

#include "sys/ErrorText.h"

#include <QFile>

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trend {

struct RecordFile::Handle {
    int fd;
    dev_t device;
    ino_t inode;
};

namespace {

RecordFileProblem ProblemOf(int error)
{
    switch (error) {
    case ENOSPC:
        return RecordFileProblem::DiskFull;
    case EDQUOT:
        return RecordFileProblem::OverQuota;
    case EFBIG:
        return RecordFileProblem::TooLarge;
    case EACCES:
    case EPERM:
        return RecordFileProblem::NoPermission;
    case ENOENT:
        return RecordFileProblem::NoFolder;
    case ENOTDIR:
        return RecordFileProblem::PathNotFolder;
    case EISDIR:
        return RecordFileProblem::IsFolder;
    case EROFS:
        return RecordFileProblem::ReadOnly;
    case EIO:
        return RecordFileProblem::DeviceFailed;
    default:
        return RecordFileProblem::Other;
    }
}

// The system's error number `error`, taken from errno before anything else
// can change it.
RecordFileFailure ErrorOf(int error)
{
    return {ProblemOf(error), sys::ErrorText(error)};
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
    if (m_handle)
        ::close(m_handle->fd);
}

bool RecordFile::Open()
{
    const auto failNotRegular = [this](mode_t mode) {
        if (S_ISDIR(mode))
            return Fail(ErrorOf(EISDIR));
        if (S_ISFIFO(mode))
            return Fail({RecordFileProblem::IsPipe, {}});
        if (S_ISCHR(mode) || S_ISBLK(mode))
            return Fail({RecordFileProblem::IsDevice, {}});
        return Fail({RecordFileProblem::NotRegular, {}});
    };
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return failNotRegular(st.st_mode);
    int fd = ::open(name.constData(), kOpenFlags | O_CREAT | O_EXCL, 0666);
    m_created = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = ::open(name.constData(), kOpenFlags);
    if (fd < 0)
        return Fail(ErrorOf(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failNotRegular(st.st_mode);
    }
    m_handle.reset(new Handle{fd, st.st_dev, st.st_ino});
    return true;
}

bool RecordFile::Truncate()
{
    return ::ftruncate(m_handle->fd, 0) == 0 || Fail(ErrorOf(errno));
}

void RecordFile::Abandon()
{
    if (!m_handle)
        return;
    ::close(m_handle->fd);
    m_handle.reset();
    if (m_created)
        ::unlink(QFile::encodeName(m_path).constData());
}

bool RecordFile::Flush()
{
    if (!StillThere())
        return false;
    qsizetype done = 0;
    while (done < m_pending.size()) {
        const ssize_t n =
            ::write(m_handle->fd, m_pending.constData() + done, static_cast<size_t>(m_pending.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            return Fail(ErrorOf(n < 0 ? errno : ENOSPC));
        }
        done += n;
    }
    m_pending.clear();
    return true;
}

// Lines written into a file that no name leads to any more are lost.
bool RecordFile::StillThere()
{
    struct stat st {};
    if (m_handle && ::fstat(m_handle->fd, &st) == 0 && st.st_nlink > 0
        && ::stat(QFile::encodeName(m_path).constData(), &st) == 0 && st.st_dev == m_handle->device
        && st.st_ino == m_handle->inode)
        return true;
    return Fail({RecordFileProblem::Moved, {}});
}

bool RecordFile::Close()
{
    if (!m_handle)
        return true;
    bool ok = Flush();
    // EINVAL: a file system that keeps nothing to sync
    if (ok && ::fsync(m_handle->fd) != 0 && errno != EINVAL)
        ok = Fail(ErrorOf(errno));
    if (::close(m_handle->fd) != 0 && ok)
        ok = Fail(ErrorOf(errno));
    m_handle.reset();
    return ok;
}

}  // namespace trend
