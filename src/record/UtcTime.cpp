/*
 * Writes milliseconds since the epoch as a UTC stamp ending in Z, and reads such stamps back with
 * a Z, a signed offset or nothing after them. Both directions go through day counts of the
 * proleptic Gregorian calendar (DaysFromCivil and CivilFromDays), so no system time zone is
 * consulted. Reading takes fixed character positions and then the offset straight after them.
 */
#include "record/UtcTime.h"

#include <cstdio>

namespace record {

namespace {

constexpr std::size_t kTimeLength = 23;  // YYYY-MM-DDTHH:MM:SS.mmm
constexpr std::int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and
// back.
std::int64_t DaysFromCivil(int year, int month, int day)
{
    // Years are counted from March, so a leap day is the last day of its year, and era is floored
    // for negative years. Example 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306,
    // dayOfEra 135080, and 4*146097+135080-719468 gives 0.
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

struct Date {
    std::int64_t year;
    int month;
    int day;
};

Date CivilFromDays(std::int64_t days)
{
    // Undoes DaysFromCivil with the same March-based years; the year is moved on by one for
    // January and February.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = static_cast<int>(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// The indexing is unchecked, so the caller must already know that text reaches at+count.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<std::int64_t> ReadLocalTime(std::string_view text)
{
    // The length is checked first so that every fixed position read below lies inside text.
    if (text.size() < kTimeLength || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':' || text[19] != '.')
        return std::nullopt;
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    const auto milli = Digits(text, 20, 3);
    if (!year || !month || !day || !hour || !minute || !second || !milli || *month < 1 || *month > 12 || *day < 1
        || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    // Example: 1970-01-02T00:00:01.500 gives 86400+1 seconds, so 86401500 ms.
    const std::int64_t seconds = DaysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
    return seconds * 1000 + *milli;
}

struct Offset {
    int minutes;
    std::size_t length;
};

// The UTC offset at `at`: "Z", "+HH:MM", "-HH:MM" or nothing.
std::optional<Offset> ReadOffset(std::string_view text, std::size_t at)
{
    // No sign at all gives a zero offset of zero length, so a stamp that simply ends reads as UTC.
    if (at < text.size() && text[at] == 'Z')
        return Offset{0, 1};
    if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
        return Offset{0, 0};
    if (text.size() < at + 6 || text[at + 3] != ':')
        return std::nullopt;
    const auto hours = Digits(text, at + 1, 2), minutes = Digits(text, at + 4, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    // Example: "-05:30" gives -330 minutes and length 6.
    return Offset{(text[at] == '-' ? -1 : 1) * (*hours * 60 + *minutes), 6};
}

}  // namespace

std::string UtcStamp(std::int64_t msSinceEpoch)
{
    // Division truncates toward zero, so a negative time leaves a negative remainder, which is
    // moved into the previous day. Example -1: days -1 and msOfDay 86399999, written
    // 1969-12-31T23:59:59.999Z.
    std::int64_t days = msSinceEpoch / kMsPerDay;
    std::int64_t msOfDay = msSinceEpoch % kMsPerDay;
    if (msOfDay < 0) {
        msOfDay += kMsPerDay;
        --days;
    }
    const Date date = CivilFromDays(days);
    const int ms = static_cast<int>(msOfDay);
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                                     static_cast<long long>(date.year), date.month, date.day, ms / 3600000,
                                     ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return std::string(text, static_cast<std::size_t>(length));
}

std::optional<ReadTime> ReadUtcStamp(std::string_view text)
{
    // Subtracting the offset turns local time into UTC: 04:11:12.345+02:00 loses 7200000 ms, with
    // length 29.
    const auto local = ReadLocalTime(text);
    const auto offset = local ? ReadOffset(text, kTimeLength) : std::nullopt;
    if (!offset)
        return std::nullopt;
    return ReadTime{*local - std::int64_t{offset->minutes} * 60000, kTimeLength + offset->length};
}

}  // namespace record
