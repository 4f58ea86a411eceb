/*
 * Compares names character by character, but compares whole digit runs by their value.
 */
#include "serial/NaturalOrder.h"

namespace serial {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view TakeDigits(std::string_view s, std::size_t& at)
{
    const std::size_t start = at;
    while (at < s.size() && IsDigit(s[at]))
        ++at;
    std::string_view run = s.substr(start, at - start);
    // Leading zeros are dropped, so "007" and "7" compare equal here.
    while (run.size() > 1 && run.front() == '0')
        run.remove_prefix(1);
    return run;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::string_view x = TakeDigits(a, i);
            const std::string_view y = TakeDigits(b, j);
            // With no leading zeros, a longer run has the larger value: 10 beats 2.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (x != y)
                return x < y;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one name runs out first, the one with fewer characters left comes first.
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    // Names equal up to leading zeros still get a strict order: "a07" comes before "a7".
    return a < b;
}

}  // namespace serial
