#include "serial/posix/UucpLock.h"

#include "serial/PortLocks.h"
#include "serial/posix/LockFiles.h"
#include "sys/ErrorText.h"
#include "sys/ProcessRuns.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

namespace {

using Kind = PortProblem::Kind;

// A lock that changes under us this often is somebody else's to have.
constexpr int kAttempts = 8;
// An empty lock may be one whose maker has created it and not written it
// yet: it is read again for a while before it is called empty.
constexpr int kEmptyRereads = 5;
constexpr auto kEmptyRereadPause = std::chrono::milliseconds(10);

// The locks this process holds. A lock naming this process that is not
// among them was left by an earlier process that had the same id.
std::mutex g_heldMutex;
std::set<QByteArray> g_held;

bool HeldHere(const QByteArray& path)
{
    const std::lock_guard<std::mutex> guard(g_heldMutex);
    return g_held.count(path) > 0;
}

void NoteHeld(const QByteArray& path, bool held)
{
    const std::lock_guard<std::mutex> guard(g_heldMutex);
    if (held)
        g_held.insert(path);
    else
        g_held.erase(path);
}

// A name in the lock folder for a file of this process alone.
QByteArray TemporaryPath(const QByteArray& folder)
{
    static std::atomic<unsigned> counter{0};
    return folder + "/LTMP." + QByteArray::number(qint64(::getpid())) + '.' + QByteArray::number(counter++);
}

// Writes this process's lock whole under `path`; false when the folder
// does not take it.
bool WriteTemporary(const QByteArray& path)
{
    const QByteArray content = QByteArray::number(qint64(::getpid())).rightJustified(10, ' ') + '\n';
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        // Left by an earlier process that had this id.
        ::unlink(path.constData());
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        return false;
    // Readable by every user whatever the umask: others must see who holds
    // the port.
    const bool written = ::fchmod(fd, 0644) == 0 && ::write(fd, content.constData(), content.size()) == content.size();
    if (::close(fd) != 0 || !written) {
        ::unlink(path.constData());
        return false;
    }
    return true;
}

LockFile ReadSettled(const QByteArray& path)
{
    LockFile lock = ReadLockFile(QFile::decodeName(path));
    for (int i = 0; i < kEmptyRereads && lock.kind == LockFile::Kind::Plain && lock.content.isEmpty(); ++i) {
        std::this_thread::sleep_for(kEmptyRereadPause);
        lock = ReadLockFile(QFile::decodeName(path));
    }
    return lock;
}

bool SameFile(const QByteArray& path, dev_t dev, ino_t ino)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && info.st_dev == dev && info.st_ino == ino;
}

// Puts our lock (at `temporary`) in the place of the `stale` one at `path`
// in one step. What comes out must be the very file judged stale; when
// another program's lock had taken its place meanwhile, that goes back.
bool TakeOver(const QByteArray& temporary, const QByteArray& path, const LockFile& stale)
{
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, path.constData(), RENAME_EXCHANGE) == 0) {
        if (SameFile(temporary, stale.dev, stale.ino))
            return true;
        ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, path.constData(), RENAME_EXCHANGE);
        return false;
    }
    // A file system that cannot exchange: replaced, once it is seen to be
    // still the stale file.
    if ((errno == EINVAL || errno == ENOSYS) && SameFile(path, stale.dev, stale.ino))
        return ::rename(temporary.constData(), path.constData()) == 0;
    return false;
}

PortProblem Refusal(Kind kind, const QString& device, const QString& target)
{
    PortProblem problem{kind, device, QString(), QString(), target};
    if (kind == Kind::Busy)
        problem.reason = sys::ErrorText(EBUSY);
    return problem;
}

}  // namespace

UucpLock::~UucpLock()
{
    Release();
}

std::optional<PortProblem> UucpLock::Take(const QString& device, const QString& target)
{
    Release();
    const QByteArray folder = QFile::encodeName(UucpLockFolder());
    const QByteArray path = folder + '/' + QFile::encodeName(LockName(target));
    const QByteArray temporary = TemporaryPath(folder);
    // A folder this user may not write: the locks of others have been
    // honoured, and the device's exclusive mode still keeps it to one.
    if (!WriteTemporary(temporary))
        return std::nullopt;

    std::optional<PortProblem> refusal = Refusal(Kind::Busy, device, target);
    bool taken = false;
    for (int attempt = 0; attempt < kAttempts && !taken; ++attempt) {
        if (::link(temporary.constData(), path.constData()) == 0) {
            taken = true;
            break;
        }
        // A file system without links has no locks of this kind either.
        if (errno != EEXIST) {
            refusal.reset();
            break;
        }
        const LockFile found = ReadSettled(path);
        if (found.kind == LockFile::Kind::Absent)
            continue;
        const std::optional<qint64> pid =
            found.kind == LockFile::Kind::Plain ? LockFilePid(found.content) : std::nullopt;
        if (!pid) {
            refusal = Refusal(Kind::UnreadableLock, device, target);
            refusal->lockFile = QFile::decodeName(path);
            break;
        }
        if (*pid == ::getpid() && HeldHere(path))
            break;  // this program has the port open already: busy
        if (*pid != ::getpid() && sys::ProcessRuns(*pid)) {
            refusal = Refusal(Kind::Held, device, target);
            refusal->holder = ProgramOfProcess(*pid);
            refusal->holderPid = *pid;
            break;
        }
        taken = TakeOver(temporary, path, found);
    }
    if (taken) {
        struct stat info {};
        ::lstat(path.constData(), &info);
        m_path = path;
        m_dev = info.st_dev;
        m_ino = info.st_ino;
        NoteHeld(m_path, true);
        refusal.reset();
    }
    // Our spare name, or the stale lock that was taken over.
    ::unlink(temporary.constData());
    return refusal;
}

void UucpLock::Release()
{
    if (m_path.isEmpty())
        return;
    // A lock that another program has put in its place is not ours to remove.
    if (SameFile(m_path, m_dev, m_ino))
        ::unlink(m_path.constData());
    NoteHeld(m_path, false);
    m_path.clear();
}

}  // namespace serial
