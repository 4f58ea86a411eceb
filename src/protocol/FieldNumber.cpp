/*
 * Reads an edit field's number the way atoi does, but saturates at the 32-bit limits instead of
 * overflowing.
 */
#include "protocol/FieldNumber.h"

#include <limits>

namespace protocol {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::int32_t ReadFieldNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at]))
        ++at;

    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }

    // Accumulate the magnitude, stopping the growth one past the largest
    // magnitude (2^31) so that any longer run of digits saturates.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        // Capping keeps the 64-bit sum from overflowing on any length of digits.
        if (magnitude > kLimit)
            magnitude = kLimit;
    }

    // A capped magnitude of 2^31 negates to exactly the smallest int32, so "-99999999999" reads as
    // -2147483648.
    if (negative)
        return static_cast<std::int32_t>(-magnitude);
    // "3000000000" caps at 2^31 and reads as 2147483647; "" or "abc" reads as 0.
    return magnitude >= kLimit ? std::numeric_limits<std::int32_t>::max()
                               : static_cast<std::int32_t>(magnitude);
}

}  // namespace protocol
