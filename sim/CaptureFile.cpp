#include "sim/CaptureFile.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kTimeLength = 23;  // YYYY-MM-DDTHH:MM:SS.mmm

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

}  // namespace

std::vector<CaptureChunk> ReadCapture(std::istream& in, int* skipped)
{
    std::vector<CaptureChunk> chunks;
    *skipped = 0;
    std::optional<std::int64_t> first;
    std::int64_t last = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto time = ReadTime(line);
        const std::size_t direction = kTimeLength + 1;
        const bool shaped = time && line.size() > direction + 2 && line[kTimeLength] == ' '
                            && (line.compare(direction, 2, "TX") == 0 || line.compare(direction, 2, "RX") == 0);
        const auto bytes = shaped ? ReadBytes(line, direction + 2) : std::nullopt;
        if (!bytes) {
            ++*skipped;
            continue;
        }
        if (!first)
            first = *time;
        last = std::max(last, *time - *first);
        chunks.push_back({last, line.compare(direction, 2, "RX") == 0, *bytes});
    }
    return chunks;
}
