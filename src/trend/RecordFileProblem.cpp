/*
 * Maps each kind of record-file problem to fixed operator words, and appends the system's own
 * reason when one was given. This way every platform reports a failure in the same words.
 */
#include "trend/RecordFileProblem.h"

namespace trend {

namespace {

QString Words(RecordFileProblem problem)
{
    switch (problem) {
    case RecordFileProblem::DiskFull:
        return QStringLiteral("磁盘已满");
    case RecordFileProblem::OverQuota:
        return QStringLiteral("超出磁盘配额");
    case RecordFileProblem::TooLarge:
        return QStringLiteral("文件超过了允许的大小");
    case RecordFileProblem::NoPermission:
        return QStringLiteral("没有写入权限");
    case RecordFileProblem::NoFolder:
        return QStringLiteral("文件夹不存在");
    case RecordFileProblem::PathNotFolder:
        return QStringLiteral("路径中有一部分不是文件夹");
    case RecordFileProblem::IsFolder:
        return QStringLiteral("这是一个文件夹");
    case RecordFileProblem::ReadOnly:
        return QStringLiteral("文件系统是只读的");
    case RecordFileProblem::DeviceFailed:
        return QStringLiteral("读写出错，存储设备可能已断开");
    case RecordFileProblem::IsPipe:
        return QStringLiteral("这是一个管道，不是普通文件");
    case RecordFileProblem::IsDevice:
        return QStringLiteral("这是一个设备，不是普通文件");
    case RecordFileProblem::NotRegular:
        return QStringLiteral("这不是普通文件");
    case RecordFileProblem::Moved:
        return QStringLiteral("文件已不在原处（它或它所在的文件夹被删除、移走或改名）");
    // Other has no words of its own: it shares the fallback after the switch, which also catches
    // any value outside the listed ones.
    case RecordFileProblem::Other:
        break;
    }
    return QStringLiteral("写入出错");
}

}  // namespace

QString RecordFileFailure::Text() const
{
    const QString words = Words(problem);
    // E.g. DiskFull with an empty reason gives just 磁盘已满; with a reason it becomes 磁盘已满（reason）,
    // full-width brackets included.
    return systemReason.isEmpty() ? words : QStringLiteral("%1（%2）").arg(words, systemReason);
}

}  // namespace trend
