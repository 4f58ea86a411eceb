/*
 * Turns a serial port problem into one line for stderr: the problem's own device-and-reason text,
 * then a hint chosen by its kind, such as the group to join or the lock file to remove. The kind
 * Other gets that text alone. HolderWords names the program holding a port together with its pid,
 * and the ports listing uses it too.
 */
#include "ctl/PortProblemWords.h"

#include "ctl/SystemWords.h"

#include <QFileInfo>

namespace ctl {

using Kind = serial::PortProblem::Kind;

QString HolderWords(const QString& program, qint64 pid)
{
    // An empty program name reads "another program (pid 1234)".
    return QStringLiteral("%1 (pid %2)")
        .arg(program.isEmpty() ? QStringLiteral("another program") : program, QString::number(pid));
}

QString PortProblemWords(const serial::PortProblem& problem)
{
    const QString head = problem.DeviceAndReason();
    switch (problem.kind) {
    case Kind::Missing:
        return head + QStringLiteral(" (no such port; %1)").arg(MissingPortHint());
    case Kind::Gone:
    // A port that is gone and one lost while open get the same words.
    case Kind::Lost:
        return head + QStringLiteral(" (the port went away: the adapter was pulled or the far side closed)");
    case Kind::Busy:
        return head + QStringLiteral(" (busy: another program has the port open)");
    case Kind::Held:
        return head + QStringLiteral(": held by ") + HolderWords(problem.holder, problem.holderPid);
    case Kind::UnreadableLock:
        return head
               + QStringLiteral(": the lock file %1 does not name a process (it is empty, unreadable or not a "
                                "plain file), so another program may be using the port; nothing was sent. If no "
                                "program uses the port, remove %1")
                     .arg(problem.lockFile);
    case Kind::NoPermission:
        return head
               + QStringLiteral(" (no permission: join the group %1 with \"sudo usermod -aG %1 $USER\", "
                                "then log in again)")
                     .arg(problem.group);
    case Kind::NotAccessible:
        // The udev rule's KERNEL is the file name of problem.target: a target of /dev/ttyUSB0
        // gives KERNEL=="ttyUSB0".
        return head
               + QStringLiteral(" (not accessible to this user, and no group to join would help: the device "
                                "belongs to group %1, which may not read and write it. An administrator can add "
                                "a udev rule such as SUBSYSTEM==\"tty\", KERNEL==\"%2\", GROUP=\"dialout\", "
                                "MODE=\"0660\")")
                     .arg(problem.group, QFileInfo(problem.target).fileName());
    case Kind::Other:
        break;
    }
    return head;
}

}  // namespace ctl
