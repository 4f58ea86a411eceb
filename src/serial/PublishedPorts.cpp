/*
 * A simulator publishes its pseudo-terminal under a name by taking an open-file-description write
 * lock on a record file in the .locks subfolder, writing its pid there, and then making a symbolic
 * link of that name to the device. Listing keeps links whose target exists and whose record is
 * either absent (a link made by hand) or held by a running publisher; a record nobody holds marks
 * a stale link. PortPublication's destructor undoes this in reverse order: the link, the record,
 * and the lock last by closing the descriptor. Every path is built from PublishedPortsFolder,
 * which reads the environment on each call.
 */
#include "serial/PublishedPorts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

namespace fs = std::filesystem;

namespace {

constexpr char kLockFolder[] = ".locks";

// lstat means a link to a folder counts as not ours, and the owner must be the real user id.
bool IsOurFolder(const std::string& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

std::string LockPath(const std::string& name)
{
    return PublishedPortsFolder() + "/" + kLockFolder + "/" + name;
}

// l_start and l_len stay zero, which in fcntl locking covers the whole file however long it grows.
flock WholeFile(short type)
{
    flock range{};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return range;
}

enum class Publisher {
    None,  // no lock record: a link made by hand
    Live,  // a running publisher holds the record
    Dead,  // the record is there and nobody holds it
};

// F_OFD_GETLK asks whether a write lock could be placed; F_UNLCK back means nobody holds the
// record. A failed query counts as Live. Open-file-description locks conflict even within one
// process, so this process's own record also reads as Live.
Publisher PublisherOf(const std::string& name)
{
    const int fd = ::open(LockPath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Publisher::None;
    flock query = WholeFile(F_WRLCK);
    const bool dead = ::fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type == F_UNLCK;
    ::close(fd);
    return dead ? Publisher::Dead : Publisher::Live;
}

// Only for the error message: up to 31 bytes from the start, trailing newlines and spaces trimmed,
// so "4711\n" gives "4711" and an empty or unreadable record gives "unknown".
std::string RecordedPid(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
        pid.pop_back();
    return pid.empty() ? "unknown" : pid;
}

// False when the path was unlinked or replaced after the descriptor was opened, or when either
// stat fails.
bool SameFile(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// Keeps the name a single path component: "sim-1.a_b" passes, while "a/b", "" and ".." do not.
bool IsPublishableName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        if (!IsAsciiLetterOrDigit(c) && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

std::string PublishedPortsFolder()
{
    // Only an absolute XDG_RUNTIME_DIR is used; otherwise uid 1000 gives /tmp/varnex-ports-1000,
    // which another user could create first, hence the ownership checks.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::string(runtime) + "/varnex-ports";
    return "/tmp/varnex-ports-" + std::to_string(::getuid());
}

bool EnsurePublishedPortsFolder(std::string* error)
{
    const std::string folder = PublishedPortsFolder();
    // EEXIST passes, so an existing folder is accepted whatever its mode; only its owner and kind
    // are checked next.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!IsOurFolder(folder)) {
        *error = folder + ": not a folder of this user";
        return false;
    }
    return true;
}

std::vector<PublishedPort> ListPublishedPorts()
{
    std::vector<PublishedPort> ports;
    const std::string folder = PublishedPortsFolder();
    // A folder that another user made (in /tmp) is not trusted.
    if (!IsOurFolder(folder))
        return ports;

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code linkEc;
        // fs::exists follows the link, so a link whose target has gone is skipped; an error also
        // reads as absent.
        if (!entry.is_symlink(linkEc) || !fs::exists(entry.path(), linkEc))
            continue;
        const std::string name = entry.path().filename().string();
        if (!IsPublishableName(name))
            continue;
        // Its target may be a pty number reused by someone else since.
        const Publisher publisher = PublisherOf(name);
        if (publisher == Publisher::Dead)
            continue;
        // The last value records whether a running publisher holds the record.
        ports.push_back({name, entry.path().string(), publisher == Publisher::Live});
    }
    return ports;
}

PortPublication::~PortPublication()
{
    // A negative m_lock means nothing was published, so nothing is removed.
    if (m_lock < 0)
        return;
    // The link goes first, then the record, and the lock only with the
    // record gone: no one sees a live link without a held record.
    char target[4096] = {};
    const ssize_t n = ::readlink(m_linkPath.c_str(), target, sizeof target - 1);
    // The link is removed only while it still points at this device, so a link another publisher
    // has put in its place is left alone.
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == m_device)
        ::unlink(m_linkPath.c_str());
    ::unlink(m_lockPath.c_str());
    ::close(m_lock);
}

bool PortPublication::Publish(const std::string& name, const std::string& device, std::string* error)
{
    if (!IsPublishableName(name)) {
        *error = "a port name is made of letters, digits, '-', '_' and '.'";
        return false;
    }
    if (!EnsurePublishedPortsFolder(error))
        return false;
    const std::string lockFolder = PublishedPortsFolder() + "/" + kLockFolder;
    if (::mkdir(lockFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = lockFolder + ": " + std::strerror(errno);
        return false;
    }
    if (!IsOurFolder(lockFolder)) {
        *error = lockFolder + ": not a folder of this user";
        return false;
    }

    const std::string lockPath = LockPath(name);
    const std::string linkPath = PublishedPortsFolder() + "/" + name;
    // A publisher that ends removes its record before it lets go of the
    // lock, so a record taken just then is no longer the named one: try
    // again with the new one.
    int fd = -1;
    // Each attempt opens or creates the record, locks it without waiting, and then checks that the
    // path still names the locked file.
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            *error = lockPath + ": " + std::strerror(errno);
            return false;
        }
        flock take = WholeFile(F_WRLCK);
        // Another holder makes this fail at once with EAGAIN or EACCES, and that holder's recorded
        // pid goes into the message.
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
        // The lock landed on a record that a departing publisher had just unlinked; the next open
        // creates the new one.
        if (!SameFile(fd, lockPath)) {
            ::close(fd);
            fd = -1;
        }
    }
    // All ten attempts found the record replaced.
    if (fd < 0) {
        *error = lockPath + ": changes under us; try again";
        return false;
    }

    const std::string pid = std::to_string(::getpid()) + "\n";
    // Truncating first keeps a longer old pid from showing through: writing "123\n" over "98765\n"
    // alone would leave "123\n5\n".
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        *error = lockPath + ": " + std::strerror(errno);
        ::unlink(lockPath.c_str());
        ::close(fd);
        return false;
    }

    // A link left by a publisher that died is replaced; anything else of
    // that name is left alone.
    struct stat info {};
    // Holding the record, a link of that name can only be stale or made by hand, so it is
    // replaced; a non-link makes symlink fail below.
    if (::lstat(linkPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        ::unlink(linkPath.c_str());
    if (::symlink(device.c_str(), linkPath.c_str()) != 0) {
        *error = linkPath + ": " + std::strerror(errno);
        ::unlink(lockPath.c_str());
        ::close(fd);
        return false;
    }
    // The descriptor stays open for the object's life, because closing it releases the lock.
    m_lock = fd;
    m_lockPath = lockPath;
    m_linkPath = linkPath;
    m_device = device;
    return true;
}

}  // namespace serial
