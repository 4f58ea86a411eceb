#include "serial/PortDiagnosis.h"

#include "serial/PortLocks.h"

#include <QFile>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

namespace {

using Kind = PortProblem::Kind;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool Exists(const QString& path)
{
    struct stat info {};
    return ::stat(Native(path).constData(), &info) == 0;
}

// A link that is still there while what it pointed at is not.
bool IsDanglingLink(const QString& path)
{
    struct stat info {};
    return ::lstat(Native(path).constData(), &info) == 0 && S_ISLNK(info.st_mode) && !Exists(path);
}

QString GroupName(gid_t gid)
{
    if (const group* g = ::getgrgid(gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

// This user may not read and write the device: a group is worth joining only
// when it can do both and is not root's.
bool DeniedToThisUser(const QString& target, PortProblem& problem)
{
    if (::access(Native(target).constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return false;
    struct stat info {};
    if (::stat(Native(target).constData(), &info) != 0)
        return false;
    constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
    const bool groupCanUse = (info.st_mode & kGroupReadWrite) == kGroupReadWrite && info.st_gid != 0;
    problem.kind = groupCanUse ? Kind::NoPermission : Kind::NotAccessible;
    problem.group = GroupName(info.st_gid);
    return true;
}

}  // namespace

PortProblem DiagnoseOpenFailure(const QString& device, const QString& target, QSerialPort::SerialPortError error,
                                const QString& reason)
{
    PortProblem problem{Kind::Other, device, reason, QString(), target};
    if (!Exists(target)) {
        problem.kind = IsDanglingLink(device) ? Kind::Gone : Kind::Missing;
        if (problem.kind == Kind::Gone)
            problem.reason.clear();
        return problem;
    }
    if (error == QSerialPort::PermissionError && !DeniedToThisUser(target, problem))
        problem.kind = Kind::Busy;
    return problem;
}

std::optional<PortProblem> DiagnoseLock(const QString& device, const QString& target)
{
    const std::optional<LockHolder> holder = FindLockHolder(target);
    if (!holder)
        return std::nullopt;
    PortProblem problem{Kind::Held, device, QString(), QString(), target};
    problem.holder = holder->program;
    problem.holderPid = holder->pid;
    return problem;
}

PortProblem DiagnoseLoss(const QString& device, const QString& target, const QString& reason)
{
    // When the node itself has gone, whatever the last failed call left
    // behind ("Inappropriate ioctl for device" on a hung-up pseudo-terminal)
    // says nothing true about it.
    return {Kind::Lost, device, Exists(target) ? reason : QString(), QString(), target};
}

}  // namespace serial
