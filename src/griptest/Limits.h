#pragma once
// A measurement's limits, as a test bench states them: an optional lowest
// and highest value it may take, and an optional marginal band inside them
// (a value past a marginal bound still passes, but is told as marginal).

#include <optional>
#include <string>

namespace griptest {

enum class Judgement { Unset, Pass, Marginal, Fail };

struct Limits {
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> marginalMin;
    std::optional<double> marginalMax;

    bool any() const { return min || max; }
};

Judgement Judge(const Limits& limits, double value);

// The limits in a bench's words: "280 <= x <= 320", "x <= 2000", "" for none.
std::string Validator(const Limits& limits);

// Process capability against the limits: the distance from the mean to the
// nearer limit in units of three standard deviations. None without limits
// or without scatter.
std::optional<double> Cpk(const Limits& limits, double mean, double sigma);

// "PASS", "MARGINAL", "FAIL", "UNSET".
const char* JudgementName(Judgement judgement);

}  // namespace griptest
