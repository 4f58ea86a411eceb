#include "serial/PortDiagnosis.h"

#include "serial/DevicePermission.h"
#include "serial/PortLocks.h"
#include "sys/ErrorText.h"

#include <QFileInfo>

#include <cerrno>

namespace serial {

namespace {

using Kind = PortProblem::Kind;

// The path, with every link followed, leads to something.
bool Exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// A link that is still there while what it pointed at is not.
bool IsDanglingLink(const QString& path)
{
    return QFileInfo(path).isSymLink() && !Exists(path);
}

}  // namespace

PortProblem DiagnoseOpenFailure(const QString& device, const QString& target, int error)
{
    PortProblem problem{Kind::Other, device, sys::ErrorText(error), QString(), target};
    if (!Exists(target)) {
        problem.kind = IsDanglingLink(device) ? Kind::Gone : Kind::Missing;
        if (problem.kind == Kind::Gone)
            problem.reason.clear();
        return problem;
    }
    if (error != EACCES && error != EPERM && error != EBUSY)
        return problem;
    if (const auto denial = DiagnosePermission(target)) {
        problem.kind = denial->kind;
        problem.group = denial->group;
    } else {
        problem.kind = Kind::Busy;
    }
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
