#include "protocol/FrameAssembler.h"

#include "protocol/FrameCodec.h"

#include <algorithm>
#include <iterator>

namespace protocol {

FrameAssembler::FrameAssembler(FrameHeader header, int longestLen)
    : m_header(header), m_longestLen(std::clamp(longestLen, 0, kMaxFrameLen))
{
}

void FrameAssembler::Reset()
{
    s_rxState = RxState::Searching;
    s_rxIndex = 0;
    std::fill(std::begin(m_rxBuf), std::end(m_rxBuf), 0);
    m_rxLen = 0;
    m_rxSum = 0;
}

bool FrameAssembler::ChecksumMatches(std::uint8_t checksum)
{
    m_rxSum = FrameChecksum(m_rxBuf, m_rxLen);
    return checksum == m_rxSum;
}

FeedResult FrameAssembler::Feed(int address, std::uint8_t b)
{
    switch (s_rxState) {
    case RxState::FirstHeaderByte:
        if (b == m_header.second)
            s_rxState = RxState::Header;
        else if (b != m_header.first)
            s_rxState = RxState::Searching;
        return FeedResult::Pending;
    case RxState::Header:
        if (address == kAnyAddress) {
            m_rxBuf[2] = b;
            s_rxState = RxState::Address;
            return FeedResult::Pending;
        }
        if (b == address) {
            s_rxState = RxState::Address;
            return FeedResult::Pending;
        }
        s_rxState = StartOver(b);
        return (address >= 0 && address <= 0xFF) ? FeedResult::OtherAddress : FeedResult::NotListening;
    case RxState::Address:
        if (b > m_longestLen) {
            // Like a refused address, a refused LEN byte may itself begin
            // the next frame.
            s_rxState = StartOver(b);
            return FeedResult::Overlong;
        }
        m_rxBuf[0] = m_header.first;
        m_rxBuf[1] = m_header.second;
        if (address != kAnyAddress)
            m_rxBuf[2] = address & 0xFF;
        m_rxBuf[3] = b;
        s_rxIndex = 4;
        m_rxLen = std::uint32_t{b} + kFrameOverhead;
        s_rxState = RxState::Body;
        return FeedResult::Pending;
    case RxState::Body:
        m_rxBuf[s_rxIndex] = b;
        if (static_cast<std::uint32_t>(s_rxIndex) + 1 != m_rxLen) {
            ++s_rxIndex;
            return FeedResult::Pending;
        }
        s_rxState = RxState::Searching;
        return ChecksumMatches(b) ? FeedResult::FrameGood : FeedResult::FrameBad;
    case RxState::Searching:
        break;
    }
    s_rxState = StartOver(b);
    return FeedResult::Pending;
}

}  // namespace protocol
