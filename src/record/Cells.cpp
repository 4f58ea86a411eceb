/*
 * Formats numbers and CSV text into a row with snprintf, so every record writes them alike.
 */
#include "record/Cells.h"

#include <cstdio>

namespace record {

void AppendInteger(std::string& row, long long value)
{
    // 24 bytes hold the longest long long, 20 characters with its sign, plus the terminator.
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%lld", value);
    row.append(digits, static_cast<std::size_t>(length));
}

void AppendDecimal(std::string& row, double value)
{
    char digits[352];  // room for the largest double in full
    const int length = std::snprintf(digits, sizeof digits, "%.3f", value);
    row.append(digits, static_cast<std::size_t>(length));
}

void AppendCsvText(std::string& row, std::string_view text)
{
    if (text.find_first_of(",\"\n\r") == std::string_view::npos) {
        row += text;
        return;
    }
    row += '"';
    for (const char c : text) {
        // Each quote is doubled: a"b becomes "a""b".
        if (c == '"')
            row += '"';
        row += c;
    }
    row += '"';
}

}  // namespace record
