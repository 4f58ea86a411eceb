/*
 * Builds the CSV recording rows. Every row starts with RowStart's time, seconds, address and hex
 * code, and the value columns are then filled by reply kind or command code. Empty cells keep the
 * later columns aligned under RecordingHeader's twelve names. A status reply fills opening, strain
 * and strain_threshold, and opening limits fill max and min. A command frame is checked for its
 * header and length before its values are placed.
 */
#include "record/RecordingRows.h"

#include "protocol/Protocol.h"
#include "record/Cells.h"
#include "record/StatusColumns.h"
#include "record/UtcTime.h"

#include <cstdio>
#include <variant>

namespace record {

namespace {

// The time, seconds, address and code, then a comma before the values.
std::string RowStart(std::int64_t wallMs, double seconds, int address, int code)
{
    std::string row = UtcStamp(wallMs);
    row += ',';
    AppendDecimal(row, seconds);
    row += ',';
    AppendInteger(row, address);
    char hex[16];
    // Code 0x14 gives ",0x14,", so the row ends ready for the first value cell.
    const int length = std::snprintf(hex, sizeof hex, ",0x%02X,", static_cast<unsigned>(code));
    row.append(hex, static_cast<std::size_t>(length));
    return row;
}

}  // namespace

std::string RecordingHeader()
{
    std::string header = "time,seconds,address,code,";
    for (const StatusCell& cell : StatusCells({}))
        header.append(cell.column).append(",");
    return header + "max,min,direction,speed,force\n";
}

std::string ReplyRow(std::int64_t wallMs, double seconds, int address, int code,
                     const protocol::DecodedResponse& values)
{
    std::string row;
    if (const auto* status = std::get_if<protocol::GripperStatus>(&values)) {
        row = RowStart(wallMs, seconds, address, code);
        for (const StatusCell& cell : StatusCells(*status)) {
            AppendInteger(row, cell.value);
            row += ',';
        }
        // After the three values, each followed by a comma, this adds the empty max cell; the
        // empty min cell comes with ",RX".
        row += ',';
    } else if (const auto* limits = std::get_if<protocol::OpeningLimits>(&values)) {
        row = RowStart(wallMs, seconds, address, code) + ",,,";
        AppendInteger(row, limits->max);
        row += ',';
        AppendInteger(row, limits->min);
    } else {
        // A std::monostate response gives no row.
        return {};
    }
    return row + ",RX,,\n";
}

std::string CommandRow(std::int64_t wallMs, double seconds, std::string_view frame)
{
    const auto at = [&frame](std::size_t i) { return static_cast<std::uint8_t>(frame[i]); };
    // At least header, address, LEN, code and checksum, and a size of exactly LEN + 5, so every
    // index read below lies inside the frame.
    if (frame.size() < protocol::kFrameOverhead + 1 || at(0) != protocol::kCommandHeader.first
        || at(1) != protocol::kCommandHeader.second || frame.size() != at(3) + protocol::kFrameOverhead)
        return {};
    const std::uint8_t code = at(4);
    // The value at `index` of the payload, empty where the frame has none.
    const auto value = [&](std::string& row, std::size_t index, bool isSigned) {
        const std::size_t low = 5 + 2 * index;
        // The high byte must lie before the checksum entry. In a 10-byte frame, index 1 reads
        // entries 7 and 8, while index 2 would start at 9, the checksum, and is skipped.
        if (low + 1 < frame.size() - 1)
            AppendInteger(row, isSigned ? protocol::ReadSigned16(at(low), at(low + 1))
                                        : protocol::ReadUnsigned16(at(low), at(low + 1)));
    };
    std::string row = RowStart(wallMs, seconds, at(2), code) + ",,,";
    // Set-opening's two signed values go under max and min.
    if (code == protocol::CMD_SET_OPENING) {
        value(row, 0, true);
        row += ',';
        value(row, 1, true);
    } else {
        row += ',';
    }
    row += ",TX,";
    // Grab, grab-hold and release put their two unsigned values under speed and force.
    if (code == protocol::CMD_GRAB || code == protocol::CMD_GRAB_HOLD || code == protocol::CMD_RELEASE) {
        value(row, 0, false);
        row += ',';
        value(row, 1, false);
    } else {
        row += ',';
    }
    return row + '\n';
}

}  // namespace record
