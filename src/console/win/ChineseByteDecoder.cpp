#include "console/ChineseByteDecoder.h"

#include <QByteArray>

#include <windows.h>

namespace console {

namespace {

// GB18030 where the system has it (code page 54936); else code page 936,
// whose characters GB18030 includes.
constexpr UINT kGb18030 = 54936;
constexpr UINT kGbk = 936;

bool InRange(char c, unsigned low, unsigned high)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= low && b <= high;
}

enum class Sequence { Incomplete, Complete, Broken };

// Where the bytes gathered so far stand: a lead byte 81..FE takes a trail
// byte 40..7E or 80..FE; in GB18030 it may instead begin a four-byte
// sequence (lead, 30..39, 81..FE, 30..39). Any other byte stands alone.
Sequence Classify(const QByteArray& bytes, UINT codePage)
{
    const char last = bytes.back();
    switch (bytes.size()) {
    case 1:
        return InRange(last, 0x81, 0xFE) ? Sequence::Incomplete : Sequence::Complete;
    case 2:
        if (InRange(last, 0x40, 0x7E) || InRange(last, 0x80, 0xFE))
            return Sequence::Complete;
        return codePage == kGb18030 && InRange(last, 0x30, 0x39) ? Sequence::Incomplete : Sequence::Broken;
    case 3:
        return InRange(last, 0x81, 0xFE) ? Sequence::Incomplete : Sequence::Broken;
    default:
        return InRange(last, 0x30, 0x39) ? Sequence::Complete : Sequence::Broken;
    }
}

QString Convert(const QByteArray& bytes, UINT codePage)
{
    wchar_t text[4];
    const int length = MultiByteToWideChar(codePage, 0, bytes.constData(), int(bytes.size()), text, 4);
    if (length <= 0)
        return QString(QChar::ReplacementCharacter);
    return QString::fromWCharArray(text, length);
}

}  // namespace

struct ChineseByteDecoder::State {
    UINT codePage = IsValidCodePage(kGb18030) ? kGb18030 : kGbk;
    QByteArray pending;  // the first bytes of a character
};

ChineseByteDecoder::ChineseByteDecoder() : m_state(std::make_unique<State>()) {}

ChineseByteDecoder::~ChineseByteDecoder() = default;

QString ChineseByteDecoder::Decode(std::uint8_t b)
{
    QByteArray& pending = m_state->pending;
    pending.append(static_cast<char>(b));
    switch (Classify(pending, m_state->codePage)) {
    case Sequence::Incomplete:
        return {};
    case Sequence::Complete: {
        const QString text = Convert(pending, m_state->codePage);
        pending.clear();
        return text;
    }
    case Sequence::Broken:
        break;
    }
    // The bytes before this one begin no character: they read as one
    // replacement character, and this byte is read anew.
    pending.clear();
    return QString(QChar::ReplacementCharacter) + Decode(b);
}

void ChineseByteDecoder::Reset()
{
    m_state->pending.clear();
}

}  // namespace console
