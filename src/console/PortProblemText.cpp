/*
 * Turns a port problem or a comm error into the text of the stop box: the device and reason, then
 * for most kinds a paragraph on what to do, built from the problem's own facts.
 */
#include "console/PortProblemText.h"

#include "console/MissingPortHint.h"

#include <QFileInfo>

namespace console {

using Kind = serial::PortProblem::Kind;

QString PortProblemText(const serial::PortProblem& problem)
{
    const QString head = problem.DeviceAndReason();
    switch (problem.kind) {
    // Gone and Lost read the same.
    case Kind::Gone:
    case Kind::Lost:
        return head + QStringLiteral("\n\n串口设备已不在了：USB 转串口适配器已拔出，或串口的另一端已关闭。");
    case Kind::Busy:
        return head + QStringLiteral("\n\n串口可能正被其他程序占用。");
    case Kind::Held: {
        // An unknown holder name falls back to a general word; the pid is shown either way.
        const QString holder = problem.holder.isEmpty() ? QStringLiteral("其他程序") : problem.holder;
        return head + QStringLiteral("\n\n串口正被 %1（进程 %2）占用。").arg(holder, QString::number(problem.holderPid));
    }
    case Kind::UnreadableLock:
        return head
               + QStringLiteral("\n\n锁文件 %1 没有写明占用串口的进程（文件为空、内容无法识别或不是普通文件），"
                                "串口可能正被其他程序使用。确认没有程序在使用该串口后，请删除该文件再打开串口。")
                     .arg(problem.lockFile);
    case Kind::NoPermission:
        return head
               + QStringLiteral("\n\n没有使用该串口的权限。请把当前用户加入用户组 %1"
                                "（sudo usermod -aG %1 $USER），重新登录后再打开串口。")
                     .arg(problem.group);
    // %2 is the bare file name of the target, as a udev KERNEL match takes it: /dev/ttyUSB0 gives
    // ttyUSB0.
    case Kind::NotAccessible:
        return head
               + QStringLiteral("\n\n当前用户不能使用该串口，加入用户组也无济于事：设备属于用户组 %1，"
                                "该组不能读写它，或它只供 root 使用。请管理员添加一条 udev 规则，"
                                "把该设备交给一个普通用户组并允许该组读写，例如：\n"
                                "SUBSYSTEM==\"tty\", KERNEL==\"%2\", GROUP=\"dialout\", MODE=\"0660\"\n"
                                "再把当前用户加入该组，重新登录后再打开串口。")
                     .arg(problem.group, QFileInfo(problem.target).fileName());
    case Kind::Missing: {
        const QString hint = MissingPortHint();
        // A system whose hint is empty gets the head alone.
        return hint.isEmpty() ? head : head + QStringLiteral("\n\n") + hint;
    }
    case Kind::Other:
        break;
    }
    return head;
}

QString CommErrorText(const serial::CommError& error)
{
    // An error that carries a port problem gets the full text; any other gets its own description.
    if (const auto& problem = error.problem())
        return PortProblemText(*problem);
    return error.description();
}

}  // namespace console
