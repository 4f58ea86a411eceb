#pragma once
// How a received byte reads in the traffic log: two hexadecimal digits and a
// blank, or the character it stands for (read as Chinese text, a character
// that arrives in pieces shown once it is whole).

#include "console/ChineseByteDecoder.h"

#include <cstdint>

namespace console {

class LogText;

class ReceivedByteFormatter {
public:
    void AppendHex(LogText& log, std::uint8_t b);
    // A zero byte adds nothing.
    void AppendCharacter(LogText& log, std::uint8_t b);
    // Forgets a character left half-decoded.
    void Reset();

private:
    ChineseByteDecoder m_decoder;
    bool m_midCharacter = false;  // the decoder holds the first bytes of a character
};

}  // namespace console
