#include "sim/port/PortPublication.h"

#include "portdir/PublishedPorts.h"
#include "sys/UserFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace simport {

namespace {

std::string RecordedPid(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
        pid.pop_back();
    return pid.empty() ? "unknown" : pid;
}

bool SameFile(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

}  // namespace

PortPublication::~PortPublication()
{
    if (m_lock < 0)
        return;
    // The link goes first, then the record, and the lock only with the
    // record gone: no one sees a live link without a held record.
    char target[4096] = {};
    const ssize_t n = ::readlink(m_linkPath.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == m_device)
        ::unlink(m_linkPath.c_str());
    ::unlink(m_lockPath.c_str());
    ::close(m_lock);
}

bool PortPublication::Publish(const std::string& name, const std::string& device, std::string* error)
{
    if (!portdir::IsPublishableName(name)) {
        *error = "a port name is made of letters, digits, '-', '_' and '.'";
        return false;
    }
    if (!portdir::EnsurePublishedPortsFolder(error)
        || !sys::EnsureFolderOfThisUser(portdir::PublishedPortLockFolder(), error))
        return false;

    const std::string lockPath = portdir::PublishedPortLockPath(name);
    const std::string linkPath = portdir::PublishedPortsFolder() + "/" + name;
    // A publisher that ends removes its record before it lets go of the
    // lock, so a record taken just then is no longer the named one: try
    // again with the new one.
    int fd = -1;
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            *error = lockPath + ": " + std::strerror(errno);
            return false;
        }
        flock take{};
        take.l_type = F_WRLCK;
        take.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &take) != 0) {
            const int reason = errno;
            const std::string pid = RecordedPid(fd);
            ::close(fd);
            if (reason == EAGAIN || reason == EACCES)
                *error = "the port name " + name + " is published by a running simulator (process " + pid +
                         "); stop it or choose another name";
            else
                *error = lockPath + ": " + std::strerror(reason);
            return false;
        }
        if (!SameFile(fd, lockPath)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        *error = lockPath + ": changes under us; try again";
        return false;
    }

    // The record names its holder only once the link is in place: until
    // then a lister sees a record being taken over, not a live publication
    // of whatever the old link leads to.
    const auto fail = [&](const std::string& path) {
        *error = path + ": " + std::strerror(errno);
        ::unlink(lockPath.c_str());
        ::close(fd);
        return false;
    };
    if (::ftruncate(fd, 0) != 0)
        return fail(lockPath);

    // A link left by a publisher that died is replaced; anything else of
    // that name is left alone.
    struct stat info {};
    if (::lstat(linkPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        ::unlink(linkPath.c_str());
    if (::symlink(device.c_str(), linkPath.c_str()) != 0)
        return fail(linkPath);

    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        const int reason = errno;
        ::unlink(linkPath.c_str());
        errno = reason;
        return fail(lockPath);
    }
    m_lock = fd;
    m_lockPath = lockPath;
    m_linkPath = linkPath;
    m_device = device;
    return true;
}

}  // namespace simport
