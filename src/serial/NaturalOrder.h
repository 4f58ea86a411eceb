#pragma once
// Ordering of port names as a person reads them: runs of digits compare by
// their value, so ttyS2 comes before ttyS10.

#include <string_view>

namespace serial {

bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace serial
