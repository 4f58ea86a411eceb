#pragma once
// Received bytes read as Chinese text (GB18030, the superset of code page
// 936), one byte at a time, with the state carried from byte to byte: a
// character whose bytes arrive apart shows once its last byte is in. Each
// system decodes with its own converter.

#include <QString>

#include <cstdint>
#include <memory>

namespace console {

class ChineseByteDecoder {
public:
    ChineseByteDecoder();
    ~ChineseByteDecoder();
    ChineseByteDecoder(const ChineseByteDecoder&) = delete;
    ChineseByteDecoder& operator=(const ChineseByteDecoder&) = delete;

    // The characters that `b` completes; empty while a character still
    // waits for its further bytes.
    QString Decode(std::uint8_t b);
    // Forgets a character left half-decoded.
    void Reset();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace console
