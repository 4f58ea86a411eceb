#pragma once
// How values are written into a row: numbers the same way in every record,
// text quoted for CSV where it would otherwise break the row.

#include <string>
#include <string_view>

namespace record {

void AppendInteger(std::string& row, long long value);
// With three decimals ("0.205", "100.367").
void AppendDecimal(std::string& row, double value);
// As it is, or in double quotes (quotes inside doubled) when it holds a
// comma, a quote or a line break.
void AppendCsvText(std::string& row, std::string_view text);

}  // namespace record
