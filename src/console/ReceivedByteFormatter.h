#pragma once
// How a received byte reads in the traffic log: two hexadecimal digits and a
// blank, or the character it stands for. Characters are decoded as GB18030
// (a superset of code page 936) with the state carried from byte to byte,
// so a two-byte character that arrives in two pieces still shows as one.

#include <QStringDecoder>

#include <cstdint>

namespace console {

class LogText;

class ReceivedByteFormatter {
public:
    ReceivedByteFormatter();

    void AppendHex(LogText& log, std::uint8_t b);
    // A zero byte adds nothing.
    void AppendCharacter(LogText& log, std::uint8_t b);
    // Forgets a character left half-decoded.
    void Reset();

private:
    QStringDecoder m_decoder;
    bool m_midCharacter = false;  // the decoder holds the first bytes of a character
};

}  // namespace console
