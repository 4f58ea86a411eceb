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
    s_rxState = 0;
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
    case 1:
        if (b == m_header.second)
            s_rxState = 2;
        else if (b != m_header.first)
            s_rxState = 0;
        return FeedResult::Pending;
    case 2:
        if (address == kAnyAddress) {
            m_rxBuf[2] = b;
            s_rxState = 3;
            return FeedResult::Pending;
        }
        if (b == address) {
            s_rxState = 3;
            return FeedResult::Pending;
        }
        s_rxState = (b == m_header.first) ? 1 : 0;
        return FeedResult::OtherAddress;
    case 3:
        if (b > m_longestLen) {
            // Like a refused address, a refused LEN byte may itself begin
            // the next frame.
            s_rxState = (b == m_header.first) ? 1 : 0;
            return FeedResult::Overlong;
        }
        m_rxBuf[0] = m_header.first;
        m_rxBuf[1] = m_header.second;
        if (address != kAnyAddress)
            m_rxBuf[2] = address & 0xFF;
        m_rxBuf[3] = b;
        s_rxIndex = 4;
        m_rxLen = std::uint32_t{b} + kFrameOverhead;
        s_rxState = 4;
        return FeedResult::Pending;
    case 4:
        m_rxBuf[s_rxIndex] = b;
        if (static_cast<std::uint32_t>(s_rxIndex) + 1 != m_rxLen) {
            ++s_rxIndex;
            return FeedResult::Pending;
        }
        s_rxState = 0;
        return ChecksumMatches(b) ? FeedResult::FrameGood : FeedResult::FrameBad;
    default:
        s_rxState = (b == m_header.first) ? 1 : 0;
        return FeedResult::Pending;
    }
}

}  // namespace protocol
