/*
 * Keeps a running mean and sum of squared deviations, updated per figure, along with min and max.
 * Sigma divides by count minus one.
 */
#include "griptest/Statistic.h"

#include <algorithm>
#include <cmath>

namespace griptest {

void Statistic::Add(double value)
{
    ++m_count;
    const double delta = value - m_mean;
    m_mean += delta / static_cast<double>(m_count);
    // The deviation from the old mean times the deviation from the new one. Adding 1 then 3 gives
    // m2 = 2 and sigma √2.
    m_m2 += delta * (value - m_mean);
    m_min = m_count == 1 ? value : std::min(m_min, value);
    m_max = m_count == 1 ? value : std::max(m_max, value);
}

double Statistic::sigma() const
{
    return m_count < 2 ? 0 : std::sqrt(m_m2 / static_cast<double>(m_count - 1));
}

}  // namespace griptest
