#pragma once
// The byte machine that finds, collects and verifies frames on the line,
// together with everything it keeps between bytes.

#include "protocol/Protocol.h"

#include <cstddef>
#include <cstdint>

namespace protocol {

enum class FeedResult {
    Pending,         // the byte was consumed; no frame is complete
    FrameGood,       // the byte completed a frame whose checksum matches
    FrameBad,        // the byte completed a frame whose checksum does not match
    ImpossibleValue, // the checksum matches, but a value is one no board sends: the bytes of two frames; dropped
    Overlong,        // the LEN byte announced a frame longer than this machine takes; dropped
    OtherAddress,    // a header was followed by an address this machine does not take; dropped
    NotListening,    // a header came while no address is taken at all (no command sent yet); dropped
};

// One frame's end: its fate (never Pending) and where it ended, `behind`
// bytes before the byte just fed. Frames found again inside the bytes of a
// dropped frame end before the byte that ended that one.
struct FrameEnd {
    FeedResult fate;
    std::size_t behind;
};

using FrameBuffer = int[kFrameBufferSize];

// Passed as the address to Feed, takes frames of every address (a line
// monitor): entry 2 of each frame then holds the address it carried, and
// OtherAddress is never reported. Any other value outside 0..255 takes no
// frame at all (no command sent yet): its frames end as NotListening, as no
// board's address was refused.
inline constexpr int kAnyAddress = -2;

// Says whether a frame whose checksum matches carries values a sender can
// send; a frame it refuses ends as ImpossibleValue.
using FrameCheck = bool (*)(const FrameBuffer& frame);

class FrameAssembler {
public:
    // `longestLen` is the longest LEN taken; a frame announcing more is
    // refused at its LEN byte, so that a stray header cannot swallow the
    // frames behind it. It can be at most kMaxFrameLen (the buffer's size).
    // `check`, when given, judges every frame whose checksum matches.
    explicit FrameAssembler(FrameHeader header, int longestLen = kMaxFrameLen, FrameCheck check = nullptr);

    // Takes one received byte. `address` is the only address byte accepted
    // after the header (or kAnyAddress); it is read afresh for every byte.
    // Calls `ended(const FrameEnd&)` for every frame the byte ends, in line
    // order; frame() holds that frame during the call.
    //
    // A frame that fails its checksum (or its check) may be a frame cut
    // short on the line that ran into the next one: its bytes after its
    // first header byte are searched again as if they came anew, so the
    // next frame is still found. So are the address and LEN bytes of a
    // frame refused for its length.
    template <typename Ended>
    void Feed(int address, std::uint8_t b, Ended&& ended)
    {
        Take(address, b, ended);
        while (m_replayAt < m_replayCount)
            Take(address, m_replay[m_replayAt++], ended);
    }

    // Forgets any frame in progress and everything collected: the state of a
    // machine that has seen no byte yet.
    void Reset();

    // The frame last collected, one byte (0..255) per entry, frame offset k in
    // entry k; complete while a frame's end is reported.
    const FrameBuffer& frame() const { return m_rxBuf; }
    std::uint32_t frameLength() const { return m_rxLen; }
    // True between frames, while looking for a header.
    bool searching() const { return s_rxState == RxState::Searching; }
    // How many of the last bytes fed belong to the frame in progress (its
    // header so far included); 0 while searching.
    std::size_t inProgress() const;

private:
    // The machine's five states, 0 to 4 in this order.
    enum class RxState {
        Searching,        // for the first header byte
        FirstHeaderByte,  // seen
        Header,           // whole header seen; the next byte is the address
        Address,          // accepted; the next byte is LEN
        Body,             // collecting code, data and checksum
    };

    template <typename Ended>
    void Take(int address, std::uint8_t b, Ended& ended)
    {
        const FeedResult fate = Step(address, b);
        if (fate == FeedResult::Pending)
            return;
        ended(FrameEnd{fate, m_replayCount - m_replayAt});
        if (fate == FeedResult::FrameBad || fate == FeedResult::ImpossibleValue || fate == FeedResult::Overlong)
            SearchAgainInside(fate);
    }

    FeedResult Step(int address, std::uint8_t b);
    bool ChecksumMatches(std::uint8_t checksum);
    // The dropped frame's bytes after its first header byte, then what was
    // still to be searched again behind it, go through the machine before
    // the next byte received.
    void SearchAgainInside(FeedResult fate);
    // After a byte that refuses a frame's address: that byte may itself
    // begin the next one.
    RxState StartOver(std::uint8_t b) const
    {
        return b == m_header.first ? RxState::FirstHeaderByte : RxState::Searching;
    }

    FrameHeader m_header;
    int m_longestLen;
    FrameCheck m_check;

    RxState s_rxState = RxState::Searching;
    int s_rxIndex = 0;      // entry that receives the next body byte
    FrameBuffer m_rxBuf{};  // the frame, one byte per entry
    std::uint32_t m_rxLen = 0;  // total length of the frame being collected
    std::uint8_t m_rxSum = 0;   // checksum computed over the collected frame
    std::uint8_t m_addressByte = 0;  // as it came on the line
    std::uint8_t m_lenByte = 0;

    // Bytes of dropped frames to be searched again, and the next one to take.
    // A dropped frame found among them started among them, so they never
    // grow past one buffer.
    std::uint8_t m_replay[kFrameBufferSize]{};
    std::size_t m_replayCount = 0;
    std::size_t m_replayAt = 0;
};

}  // namespace protocol
