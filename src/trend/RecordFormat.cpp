/*
 * Builds the text lines of a recording: CSV rows for decoded replies and sent command frames,
 * which share twelve columns, and hex-dump lines for the traffic file. Each row starts with the
 * four columns from RowStart. Replies and commands then fill only the value columns that apply and
 * leave the others empty. Input that does not fit yields an empty row for the caller to skip.
 */
#include "trend/RecordFormat.h"

#include "protocol/Protocol.h"

#include <variant>

namespace record {

namespace {

// The columns after the time: seconds, address, code; then the values.
QByteArray RowStart(const QByteArray& stamp, double seconds, int address, int code)
{
    QByteArray row = stamp;
    row.append(',').append(QByteArray::number(seconds, 'f', 3)).append(',').append(QByteArray::number(address));
    // The code is upper-case hex padded to two digits: code 5 becomes 0x05, and code 0x14 stays
    // 0x14.
    row.append(",0x").append(QByteArray::number(code, 16).rightJustified(2, '0').toUpper());
    return row;
}

QByteArray Number(int value)
{
    return QByteArray::number(value);
}

// One line of text: a field typed by the operator may hold anything.
QByteArray OneLine(const QString& text)
{
    // simplified() turns newlines and runs of whitespace into single spaces, so the header stays
    // on one line.
    return text.simplified().toUtf8();
}

}  // namespace

QByteArray CsvHeader()
{
    return "time,seconds,address,code,opening,strain,strain_threshold,max,min,direction,speed,force\n";
}

QByteArray ReplyRow(const QByteArray& stamp, double seconds, int address, int code,
                    const protocol::DecodedResponse& values)
{
    QByteArray fields;
    if (const auto* status = std::get_if<protocol::GripperStatus>(&values))
        fields = Number(status->opening) + ',' + Number(status->strain) + ',' + Number(status->strainThreshold) + ",,";
    else if (const auto* limits = std::get_if<protocol::OpeningLimits>(&values))
        fields = ",,," + Number(limits->max) + ',' + Number(limits->min);
    else
        return {};
    // Five value fields follow the four from RowStart, then direction, speed and force; speed and
    // force stay empty for a reply.
    return RowStart(stamp, seconds, address, code) + ',' + fields + ",RX,,\n";
}

QByteArray CommandRow(const QByteArray& stamp, double seconds, const QByteArray& frame)
{
    const auto at = [&frame](int i) { return static_cast<std::uint8_t>(frame[i]); };
    // The frame must carry the command header, and its size must equal the length byte at index 3
    // plus the fixed overhead; otherwise no row is made.
    if (frame.size() < int(protocol::kFrameOverhead) + 1 || at(0) != protocol::kCommandHeader.first
        || at(1) != protocol::kCommandHeader.second || frame.size() != at(3) + int(protocol::kFrameOverhead))
        return {};
    const std::uint8_t code = at(4);
    const auto value = [&](int index, bool isSigned) -> QByteArray {
        const int low = 5 + 2 * index;
        // The last byte is never read as a value: value 0 (bytes 5 and 6) needs at least 8 bytes,
        // and value 1 (bytes 7 and 8) needs at least 10; a shorter frame leaves the field empty.
        if (low + 1 >= frame.size() - 1)
            return {};
        return Number(isSigned ? protocol::ReadSigned16(at(low), at(low + 1))
                               : protocol::ReadUnsigned16(at(low), at(low + 1)));
    };
    QByteArray limits = ",";
    QByteArray motion = ",";
    if (code == protocol::CMD_SET_OPENING)
        limits = value(0, true) + ',' + value(1, true);
    else if (code == protocol::CMD_GRAB || code == protocol::CMD_GRAB_HOLD || code == protocol::CMD_RELEASE)
        motion = value(0, false) + ',' + value(1, false);
    // The address comes from byte 2 of the frame. Three empty reply fields follow, then max and
    // min, TX, and speed and force.
    return RowStart(stamp, seconds, at(2), code) + ",,,," + limits + ",TX," + motion + '\n';
}

QByteArray TrafficHeader(const QString& version, const QString& port, const QString& board)
{
    return "# Varnex " + OneLine(version) + ", port " + OneLine(port) + ", board " + OneLine(board) + '\n';
}

QByteArray TrafficLine(const QByteArray& stamp, const char* direction, const QByteArray& bytes)
{
    // Each byte is written as two upper-case hex digits, separated by spaces.
    return stamp + ' ' + direction + ' ' + bytes.toHex(' ').toUpper() + '\n';
}

}  // namespace record
