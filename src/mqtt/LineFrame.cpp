/*
 * Checks raw bytes as one command frame for a bridged line, step by step: length and header, then
 * checksum, command table and field ranges, and last the board list. It returns a LineFrame whose
 * error names the first check that failed.
 */
#include "mqtt/LineFrame.h"

#include "protocol/Commands.h"
#include "protocol/FrameCodec.h"

#include <algorithm>

namespace mqtt {

namespace {

QString ReadChecked(const QByteArray& bytes, const std::vector<int>& boards, LineFrame& frame)
{
    const auto* entries = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto size = static_cast<std::size_t>(bytes.size());
    if (size < protocol::kFrameOverhead + 1)
        return QStringLiteral("%1 bytes are no whole command frame").arg(size);
    if (entries[0] != protocol::kCommandHeader.first || entries[1] != protocol::kCommandHeader.second)
        return QStringLiteral("no command frame: it does not start EB 90");
    // Byte 3 is read as LEN: the frame must be exactly the overhead plus LEN bytes long, with
    // nothing missing or trailing.
    if (size != protocol::kFrameOverhead + entries[3])
        return QStringLiteral("LEN %1 does not fit the frame's %2 bytes").arg(entries[3]).arg(size);
    // The checksum computed over the frame must equal its last byte.
    if (protocol::FrameChecksum(entries, size) != entries[size - 1])
        return QStringLiteral("wrong checksum");
    const protocol::DecodedFrame decoded = protocol::DecodeCommand(entries);
    if (!decoded.type)
        return QStringLiteral("no command has the code 0x%1").arg(decoded.code, 2, 16, QLatin1Char('0'));
    if (!decoded.Fits())
        return QStringLiteral("%1 takes LEN %2, not %3").arg(QLatin1String(decoded.type->name)).arg(decoded.type->Len()).arg(decoded.len);
    for (int i = 0; i < decoded.type->fieldCount; ++i) {
        const protocol::PayloadField& field = decoded.type->fields[i];
        if (!field.range.Contains(decoded.values[i]))
            return QStringLiteral("%1 %2 is outside %3..%4")
                .arg(QLatin1String(field.name))
                .arg(decoded.values[i])
                .arg(field.range.low)
                .arg(field.range.high);
    }
    // For CMD_SET_OPENING the second value must be below the first, so 80 then 20 passes while 20
    // then 80, or 50 then 50, is refused.
    if (decoded.code == protocol::CMD_SET_OPENING && decoded.values[1] >= decoded.values[0])
        return QStringLiteral("min must be below max");
    if (std::find(boards.begin(), boards.end(), decoded.address) == boards.end())
        return QStringLiteral("board %1 is not on this line").arg(decoded.address);
    // The frame's fields are filled only once every check has passed; a refused frame keeps its
    // defaults and empty values.
    frame.address = decoded.address;
    frame.code = decoded.code;
    frame.values = decoded.values;
    return {};
}

}  // namespace

LineFrame ReadLineFrame(const QByteArray& bytes, const std::vector<int>& boards)
{
    LineFrame frame;
    frame.error = ReadChecked(bytes, boards, frame);
    return frame;
}

}  // namespace mqtt
