#include "protocol/FieldText.h"

namespace protocol {

namespace {

// U+FF00..U+FF3F are EF BC 80..BF in UTF-8; the ones read here sit at the
// same offsets from U+FF00 as their ASCII forms from U+0020.
constexpr unsigned char kLead0 = 0xEF;
constexpr unsigned char kLead1 = 0xBC;
constexpr unsigned char kFullWidthBase = 0x80;  // U+FF00
constexpr char kAsciiBase = 0x20;               // U+0020

bool IsReadAsAscii(char ascii)
{
    return (ascii >= '0' && ascii <= '9') || ascii == '+' || ascii == '-';
}

}  // namespace

std::string NormaliseFieldText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if (at + 2 < utf8.size() && static_cast<unsigned char>(utf8[at]) == kLead0
            && static_cast<unsigned char>(utf8[at + 1]) == kLead1) {
            const auto third = static_cast<unsigned char>(utf8[at + 2]);
            const char ascii = static_cast<char>(kAsciiBase + (third - kFullWidthBase));
            if (third >= kFullWidthBase && IsReadAsAscii(ascii)) {
                out.push_back(ascii);
                at += 2;
                continue;
            }
        }
        out.push_back(utf8[at]);
    }
    return out;
}

}  // namespace protocol
