/*
 * Appends received bytes to the log as hex or as decoded characters, using one decoder whose
 * half-built character a hex byte discards.
 */
#include "console/ReceivedByteFormatter.h"

#include "console/LogText.h"

namespace console {

void ReceivedByteFormatter::AppendHex(LogText& log, std::uint8_t b)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // A hexadecimal byte ends any character that was being put together.
    if (m_midCharacter)
        Reset();
    // High nibble first: 0x3C gives 3, C and a blank.
    log.Append(QChar(QLatin1Char(kDigits[b >> 4])));
    log.Append(QChar(QLatin1Char(kDigits[b & 0x0F])));
    log.Append(QChar(QLatin1Char(' ')));
}

void ReceivedByteFormatter::AppendCharacter(LogText& log, std::uint8_t b)
{
    const QString decoded = m_decoder.Decode(b);
    // An empty result means the decoder holds part of a character.
    m_midCharacter = decoded.isEmpty();
    for (QChar c : decoded) {
        if (c.unicode() != 0)
            log.Append(c);
    }
}

void ReceivedByteFormatter::Reset()
{
    m_decoder.Reset();
    m_midCharacter = false;
}

}  // namespace console
