#pragma once
// When each chunk of a capture is played: as long after the one before it
// as its time stamp says, so that each chunk's place counts from the first
// one. A stamp that jumps far (a clock set years ahead, or set back) can
// tell no true gap: the wait it asks for is taken as it is, up to a
// longest wait, and backwards as forwards; it is never skipped, so that
// the chunks behind it keep their spacing.

#include <cstdint>
#include <optional>

class CaptureTiming {
public:
    static constexpr std::int64_t kLongestGapMs = 60000;

    struct Step {
        std::int64_t atMs;    // when the chunk is played, in ms after the first one
        std::int64_t waitMs;  // how long after the chunk before it
        std::int64_t gapMs;   // its stamp minus the stamp before it, as read

        // Played otherwise than its stamp says.
        bool adjusted() const { return waitMs != gapMs; }
    };

    // The place of the chunk stamped `stampMs`, the chunks before it taken.
    Step Next(std::int64_t stampMs);

private:
    std::optional<std::int64_t> m_lastStamp;
    std::int64_t m_atMs = 0;
};
