/*
 * Runs the byte machine declared in the header. Step moves through searching, header, address, LEN
 * and body, and returns a fate when a frame ends or is refused. SearchAgainInside queues a dropped
 * frame's bytes for Feed to replay before new input, and Reset clears everything, the replay queue
 * included.
 */
#include "protocol/FrameAssembler.h"

#include "protocol/FrameCodec.h"

#include <algorithm>
#include <iterator>

namespace protocol {

FrameAssembler::FrameAssembler(FrameHeader header, int longestLen, FrameCheck check)
    : m_header(header), m_longestLen(std::clamp(longestLen, 0, kMaxFrameLen)), m_check(check)
{
}

void FrameAssembler::Reset()
{
    s_rxState = RxState::Searching;
    s_rxIndex = 0;
    std::fill(std::begin(m_rxBuf), std::end(m_rxBuf), 0);
    m_rxLen = 0;
    m_rxSum = 0;
    m_addressByte = 0;
    m_lenByte = 0;
    m_replayCount = 0;
    m_replayAt = 0;
}

std::size_t FrameAssembler::inProgress() const
{
    switch (s_rxState) {
    case RxState::Searching:
        return 0;
    case RxState::FirstHeaderByte:
        return 1;
    case RxState::Header:
        return 2;
    case RxState::Address:
        return 3;
    case RxState::Body:
        break;
    }
    // In the body the next entry's index equals the bytes collected so far: 4 right after LEN
    // (header, address, LEN).
    return static_cast<std::size_t>(s_rxIndex);
}

bool FrameAssembler::ChecksumMatches(std::uint8_t checksum)
{
    m_rxSum = FrameChecksum(m_rxBuf, m_rxLen);
    return checksum == m_rxSum;
}

void FrameAssembler::SearchAgainInside(FeedResult fate)
{
    std::uint8_t again[kFrameBufferSize];
    std::size_t count = 0;
    if (fate == FeedResult::Overlong) {
        // Never collected: the second header byte starts nothing.
        again[count++] = m_addressByte;
        again[count++] = m_lenByte;
    } else {
        if (m_rxLen < kFrameOverhead)
            return;  // forgotten (Reset) while its end was reported
        // Starting at entry 1 skips the first header byte, so the same header is not found again
        // at the same place.
        for (std::uint32_t i = 1; i < m_rxLen; ++i)
            again[count++] = static_cast<std::uint8_t>(i == 2 ? m_addressByte : m_rxBuf[i]);
    }
    // Replay bytes not yet taken go behind, keeping line order, up to one buffer.
    for (std::size_t i = m_replayAt; i < m_replayCount && count < kFrameBufferSize; ++i)
        again[count++] = m_replay[i];
    std::copy(again, again + count, m_replay);
    m_replayCount = count;
    m_replayAt = 0;
}

FeedResult FrameAssembler::Step(int address, std::uint8_t b)
{
    switch (s_rxState) {
    case RxState::FirstHeaderByte:
        // A repeated first header byte keeps waiting for the second.
        if (b == m_header.second)
            s_rxState = RxState::Header;
        else if (b != m_header.first)
            s_rxState = RxState::Searching;
        return FeedResult::Pending;
    case RxState::Header:
        if (address == kAnyAddress || b == address) {
            m_addressByte = b;
            if (address == kAnyAddress)
                m_rxBuf[2] = b;
            s_rxState = RxState::Address;
            return FeedResult::Pending;
        }
        s_rxState = StartOver(b);
        // OtherAddress only when a real address was asked for; other values outside 0..255 mean
        // NotListening.
        return (address >= 0 && address <= 0xFF) ? FeedResult::OtherAddress : FeedResult::NotListening;
    case RxState::Address:
        // Refused before any body is collected, so a stray header cannot swallow the frames behind
        // it.
        if (b > m_longestLen) {
            m_lenByte = b;
            s_rxState = RxState::Searching;
            return FeedResult::Overlong;
        }
        m_rxBuf[0] = m_header.first;
        m_rxBuf[1] = m_header.second;
        if (address != kAnyAddress)
            m_rxBuf[2] = address & 0xFF;
        m_rxBuf[3] = b;
        s_rxIndex = 4;
        // LEN counts code and data; a LEN of 3 gives 3 + kFrameOverhead bytes in all.
        m_rxLen = std::uint32_t{b} + kFrameOverhead;
        s_rxState = RxState::Body;
        return FeedResult::Pending;
    case RxState::Body:
        m_rxBuf[s_rxIndex] = b;
        // The byte at m_rxLen - 1 is the checksum and ends the frame.
        if (static_cast<std::uint32_t>(s_rxIndex) + 1 != m_rxLen) {
            ++s_rxIndex;
            return FeedResult::Pending;
        }
        s_rxState = RxState::Searching;
        if (!ChecksumMatches(b))
            return FeedResult::FrameBad;
        // The check runs only on frames whose checksum matched.
        return (m_check && !m_check(m_rxBuf)) ? FeedResult::ImpossibleValue : FeedResult::FrameGood;
    case RxState::Searching:
        break;
    }
    s_rxState = StartOver(b);
    return FeedResult::Pending;
}

}  // namespace protocol
