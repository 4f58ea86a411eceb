#pragma once
// A small seeded source of scatter that gives the same figures for the same
// seed on every platform (the standard distributions do not promise that).

#include <cstdint>

namespace sim {

class Scatter {
public:
    explicit Scatter(std::uint64_t seed) : m_state(seed) {}

    // A figure spread evenly over [-1, 1].
    double Next()
    {
        // SplitMix64.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    }

private:
    std::uint64_t m_state;
};

}  // namespace sim
