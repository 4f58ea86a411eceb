#pragma once
// The byte machine that finds, collects and verifies frames on the line,
// together with everything it keeps between bytes.

#include "protocol/Protocol.h"

#include <cstdint>

namespace protocol {

enum class FeedResult {
    Pending,       // the byte was consumed; no frame is complete
    FrameGood,     // the byte completed a frame whose checksum matches
    FrameBad,      // the byte completed a frame whose checksum does not match
    Overlong,      // the LEN byte announced a frame longer than this machine takes; dropped
    OtherAddress,  // a header was followed by an address this machine does not take; dropped
    NotListening,  // a header came while no address is taken at all (no command sent yet); dropped
};

using FrameBuffer = int[kFrameBufferSize];

// Passed as the address to Feed, takes frames of every address (a line
// monitor): entry 2 of each frame then holds the address it carried, and
// OtherAddress is never reported. Any other value outside 0..255 takes no
// frame at all (no command sent yet): its frames end as NotListening, as no
// board's address was refused.
inline constexpr int kAnyAddress = -2;

class FrameAssembler {
public:
    // `longestLen` is the longest LEN taken; a frame announcing more is
    // refused at its LEN byte, so that a stray header cannot swallow the
    // frames behind it. It can be at most kMaxFrameLen (the buffer's size).
    explicit FrameAssembler(FrameHeader header, int longestLen = kMaxFrameLen);

    // Takes one received byte. `address` is the only address byte accepted
    // after the header (or kAnyAddress); it is read afresh for every byte.
    FeedResult Feed(int address, std::uint8_t b);

    // Forgets any frame in progress and everything collected: the state of a
    // machine that has seen no byte yet.
    void Reset();

    // The frame last collected, one byte (0..255) per entry, frame offset k in
    // entry k; complete when Feed has just reported FrameGood or FrameBad.
    const FrameBuffer& frame() const { return m_rxBuf; }
    std::uint32_t frameLength() const { return m_rxLen; }
    // True between frames, while looking for a header.
    bool searching() const { return s_rxState == RxState::Searching; }

private:
    // The machine's five states, 0 to 4 in this order.
    enum class RxState {
        Searching,        // for the first header byte
        FirstHeaderByte,  // seen
        Header,           // whole header seen; the next byte is the address
        Address,          // accepted; the next byte is LEN
        Body,             // collecting code, data and checksum
    };

    bool ChecksumMatches(std::uint8_t checksum);
    // After a byte that ends or refuses a frame: that byte may itself begin
    // the next one.
    RxState StartOver(std::uint8_t b) const
    {
        return b == m_header.first ? RxState::FirstHeaderByte : RxState::Searching;
    }

    FrameHeader m_header;
    int m_longestLen;

    RxState s_rxState = RxState::Searching;
    int s_rxIndex = 0;      // entry that receives the next body byte
    FrameBuffer m_rxBuf{};  // the frame, one byte per entry
    std::uint32_t m_rxLen = 0;  // total length of the frame being collected
    std::uint8_t m_rxSum = 0;   // checksum computed over the collected frame
};

}  // namespace protocol
