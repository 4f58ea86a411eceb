#include "trend/RecordFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    m_fd = ::open(m_path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    m_error = m_fd < 0 ? errno : 0;
    return m_fd >= 0;
}

bool RecordFile::Flush()
{
    qsizetype done = 0;
    while (done < m_pending.size()) {
        const ssize_t n = ::write(m_fd, m_pending.constData() + done, static_cast<size_t>(m_pending.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    m_pending.clear();
    return true;
}

bool RecordFile::Close()
{
    if (m_fd < 0)
        return true;
    bool ok = Flush();
    if (ok && ::fsync(m_fd) != 0 && errno != EINVAL) {  // EINVAL: a device that keeps nothing to sync
        m_error = errno;
        ok = false;
    }
    if (::close(m_fd) != 0 && ok) {
        m_error = errno;
        ok = false;
    }
    m_fd = -1;
    return ok;
}

QString RecordFile::ErrorText() const
{
    return QStringLiteral("%1（%2）").arg(ErrnoText(m_error), QString::fromLocal8Bit(std::strerror(m_error)));
}
