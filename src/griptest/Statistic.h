#pragma once
// Mean, standard deviation, least and greatest of a stream of figures,
// taken one at a time without keeping them (Welford's method).

#include <cstdint>

namespace griptest {

class Statistic {
public:
    void Add(double value);

    std::int64_t count() const { return m_count; }
    double mean() const { return m_mean; }
    // The sample standard deviation; 0 below two figures.
    double sigma() const;
    double min() const { return m_min; }
    double max() const { return m_max; }

private:
    std::int64_t m_count = 0;
    double m_mean = 0;
    double m_m2 = 0;
    double m_min = 0;
    double m_max = 0;
};

}  // namespace griptest
