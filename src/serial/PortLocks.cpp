#include "serial/PortLocks.h"

#include <algorithm>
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
    // Four bytes that are not all digits and blanks are a native int, even
    // when they start like text ("8\n" and two zero bytes).
    const bool binary = content.size() == sizeof(qint32)
                        && !std::all_of(content.begin(), content.end(), [](char c) {
                               return IsBlank(c) || (c >= '0' && c <= '9');
                           });
    std::optional<qint64> pid;
    if (binary) {
        qint32 value = 0;
        std::memcpy(&value, content.constData(), sizeof value);
        pid = value;
    } else {
        pid = TextPid(content);
    }
    // A process id is a positive 32-bit number wherever lock files are kept.
    if (pid && *pid > 0 && *pid <= std::numeric_limits<qint32>::max())
        return pid;
    return std::nullopt;
}

}  // namespace serial
