#include "sim/CaptureFile.h"

#include <string>
#include <utility>

namespace {

constexpr std::size_t kTimeLength = 23;  // YYYY-MM-DDTHH:MM:SS.mmm
constexpr char kHeaderStart[] = "# Varnex ";

std::optional<int> Digits(const std::string& text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

std::optional<std::int64_t> ReadTime(const std::string& line)
{
    if (line.size() < kTimeLength || line[4] != '-' || line[7] != '-' || line[10] != 'T' || line[13] != ':'
        || line[16] != ':' || line[19] != '.')
        return std::nullopt;
    const auto year = Digits(line, 0, 4), month = Digits(line, 5, 2), day = Digits(line, 8, 2);
    const auto hour = Digits(line, 11, 2), minute = Digits(line, 14, 2), second = Digits(line, 17, 2);
    const auto milli = Digits(line, 20, 3);
    if (!year || !month || !day || !hour || !minute || !second || !milli || *month < 1 || *month > 12 || *day < 1
        || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    const std::int64_t seconds =
        DaysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
    return seconds * 1000 + *milli;
}

// The UTC offset after the time, in minutes, and where the direction
// starts: "Z", "+HH:MM", "-HH:MM" or nothing, then a blank.
std::optional<std::pair<int, std::size_t>> ReadOffset(const std::string& line)
{
    std::size_t at = kTimeLength;
    int minutes = 0;
    if (at < line.size() && line[at] == 'Z') {
        ++at;
    } else if (at < line.size() && (line[at] == '+' || line[at] == '-')) {
        if (line.size() < at + 6 || line[at + 3] != ':')
            return std::nullopt;
        const auto hours = Digits(line, at + 1, 2), mins = Digits(line, at + 4, 2);
        if (!hours || !mins || *hours > 23 || *mins > 59)
            return std::nullopt;
        minutes = (line[at] == '-' ? -1 : 1) * (*hours * 60 + *mins);
        at += 6;
    }
    if (at >= line.size() || line[at] != ' ')
        return std::nullopt;
    return std::make_pair(minutes, at + 1);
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
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& line, std::size_t at)
{
    std::vector<std::uint8_t> bytes;
    while (at < line.size()) {
        if (at + 3 > line.size() || line[at] != ' ')
            return std::nullopt;
        const int high = HexDigit(line[at + 1]);
        const int low = HexDigit(line[at + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        at += 3;
    }
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

std::optional<CaptureChunk> ReadChunk(const std::string& line)
{
    const auto time = ReadTime(line);
    const auto offset = time ? ReadOffset(line) : std::nullopt;
    if (!offset)
        return std::nullopt;
    const std::size_t direction = offset->second;
    if (line.size() <= direction + 2
        || (line.compare(direction, 2, "TX") != 0 && line.compare(direction, 2, "RX") != 0))
        return std::nullopt;
    auto bytes = ReadBytes(line, direction + 2);
    if (!bytes)
        return std::nullopt;
    return CaptureChunk{*time - std::int64_t{offset->first} * 60000, line.compare(direction, 2, "RX") == 0,
                        std::move(*bytes), 0};
}

}  // namespace

CaptureReader::CaptureReader(std::istream& in) : m_in(in)
{
}

std::optional<CaptureChunk> CaptureReader::Next()
{
    std::string line;
    while (std::getline(m_in, line)) {
        ++m_line;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto chunk = ReadChunk(line);
        if (chunk) {
            chunk->line = m_line;
            return chunk;
        }
        if (m_line > 1 || line.rfind(kHeaderStart, 0) != 0)
            ++m_skipped;
    }
    return std::nullopt;
}

void CaptureReader::Rewind()
{
    m_in.clear();
    m_in.seekg(0);
    m_line = 0;
    m_skipped = 0;
}
