#pragma once
// The text of an edit field made ready for the number reader.

#include <string>
#include <string_view>

namespace protocol {

// Returns the UTF-8 text with the full-width digits and signs that a Chinese
// input method types in full-width mode (U+FF10..U+FF19, U+FF0B, U+FF0D)
// replaced by their ASCII forms. Every other character, ASCII or not, is
// passed on unchanged, so ASCII text comes back as it went in.
std::string NormaliseFieldText(std::string_view utf8);

}  // namespace protocol
