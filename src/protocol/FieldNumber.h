#pragma once
// Reading a number from the text of an edit field.

#include <cstdint>
#include <string_view>

namespace protocol {

// Reads the text the way the standard atoi routine does: leading white
// space skipped, one optional sign, then decimal digits up to the first
// other character; no leading digits reads as 0. Digits beyond the 32-bit
// range read as the nearest 32-bit limit rather than wrapping around.
std::int32_t ReadFieldNumber(std::string_view text);

}  // namespace protocol
