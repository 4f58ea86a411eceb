#include "record/TrafficLine.h"

#include "record/UtcTime.h"

namespace record {

namespace {

constexpr std::string_view kHeaderStart = "# Varnex ";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The length of the white space character at the start of `text` (UTF-8),
// 0 when it starts with none: ASCII's blanks and breaks and Unicode's
// spaces and line and paragraph separators.
std::size_t SpaceLength(std::string_view text)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first == ' ' || (first >= '\t' && first <= '\r'))
        return 1;
    if (first == 0xC2 && text.size() >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0))
        return 2;  // NEL, no-break space
    if (text.size() < 3)
        return 0;
    const unsigned codePoint = (first & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    if ((first & 0xF0) != 0xE0)
        return 0;
    const bool space = codePoint == 0x1680 || (codePoint >= 0x2000 && codePoint <= 0x200A) || codePoint == 0x2028
                       || codePoint == 0x2029 || codePoint == 0x202F || codePoint == 0x205F || codePoint == 0x3000;
    return space ? 3 : 0;
}

// `text` without white space at its ends and with each run inside made one
// blank, so that a field typed by the operator cannot break the line.
std::string OneLine(std::string_view text)
{
    std::string out;
    bool pendingBlank = false;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t space = SpaceLength(text.substr(at))) {
            pendingBlank = !out.empty();
            at += space;
            continue;
        }
        if (pendingBlank)
            out += ' ';
        pendingBlank = false;
        out += text[at++];
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// " XX XX ..." after the direction: at least one byte, nothing else.
std::optional<std::vector<std::uint8_t>> ReadBytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at < text.size(); at += 3) {
        if (at + 3 > text.size() || text[at] != ' ')
            return std::nullopt;
        const int high = HexDigit(text[at + 1]);
        const int low = HexDigit(text[at + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

}  // namespace

std::string TrafficHeader(std::string_view version, std::string_view port, std::string_view board)
{
    return std::string(kHeaderStart) + OneLine(version) + ", port " + OneLine(port) + ", board " + OneLine(board)
           + '\n';
}

bool IsTrafficHeader(std::string_view line)
{
    return line.substr(0, kHeaderStart.size()) == kHeaderStart;
}

std::string TrafficLine(std::int64_t wallMs, Direction direction, std::string_view bytes)
{
    std::string line = UtcStamp(wallMs);
    line.reserve(line.size() + 4 + 3 * bytes.size());
    line += direction == Direction::Sent ? " TX" : " RX";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        line += ' ';
        line += kHexDigits[byte >> 4];
        line += kHexDigits[byte & 0x0F];
    }
    line += '\n';
    return line;
}

std::optional<TrafficChunk> ReadTrafficLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const auto time = ReadUtcStamp(line);
    if (!time || time->length >= line.size() || line[time->length] != ' ')
        return std::nullopt;
    const std::string_view rest = line.substr(time->length + 1);
    if (rest.size() <= 2 || (rest.substr(0, 2) != "TX" && rest.substr(0, 2) != "RX"))
        return std::nullopt;
    auto bytes = ReadBytes(rest.substr(2));
    if (!bytes)
        return std::nullopt;
    return TrafficChunk{time->msSinceEpoch, rest[0] == 'R' ? Direction::Received : Direction::Sent,
                        std::move(*bytes)};
}

}  // namespace record
