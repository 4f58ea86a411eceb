/*
 * Decodes GB18030 text one byte at a time through Qt's string decoder, which keeps a partly
 * received character between calls until Reset drops it.
 */
#include "console/ChineseByteDecoder.h"

#include <QStringDecoder>

namespace console {

struct ChineseByteDecoder::State {
    QStringDecoder decoder{"GB18030"};
};

ChineseByteDecoder::ChineseByteDecoder() : m_state(std::make_unique<State>()) {}

ChineseByteDecoder::~ChineseByteDecoder() = default;

QString ChineseByteDecoder::Decode(std::uint8_t b)
{
    const char byte = static_cast<char>(b);
    return m_state->decoder.decode(QByteArrayView(&byte, 1));
}

void ChineseByteDecoder::Reset()
{
    m_state->decoder.resetState();
}

}  // namespace console
