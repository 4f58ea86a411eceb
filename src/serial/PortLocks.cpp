#include "serial/PortLocks.h"

#include <cstring>
#include <limits>

namespace serial {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Digits after optional blanks, ending the content or followed by a blank.
std::optional<qint64> TextPid(const QByteArray& content)
{
    qsizetype i = 0;
    while (i < content.size() && IsBlank(content[i]))
        ++i;
    const qsizetype start = i;
    while (i < content.size() && content[i] >= '0' && content[i] <= '9' && i - start < 10)
        ++i;
    if (i == start || (i < content.size() && !IsBlank(content[i])))
        return std::nullopt;
    return content.mid(start, i - start).toLongLong();
}

}  // namespace

std::optional<qint64> LockFilePid(const QByteArray& content)
{
    std::optional<qint64> pid = TextPid(content);
    if (!pid && content.size() == sizeof(int)) {
        int binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        pid = binary;
    }
    // A process id is a positive 32-bit number wherever lock files are kept.
    if (pid && *pid > 0 && *pid <= std::numeric_limits<qint32>::max())
        return pid;
    return std::nullopt;
}

}  // namespace serial
