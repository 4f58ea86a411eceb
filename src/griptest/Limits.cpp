/*
 * Judges a value against its limits, words the limits as a bench states them, and works out Cpk
 * from a mean and a sigma.
 */
#include "griptest/Limits.h"

#include <algorithm>
#include <cstdio>

namespace griptest {

namespace {

std::string BoundText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

// The hard bounds are checked first, so a value past both max and marginalMax fails. With limits
// 280 to 320 and a marginal band of 290 to 310, the value 300 passes, 285 is marginal and 275
// fails.
Judgement Judge(const Limits& limits, double value)
{
    if ((limits.min && value < *limits.min) || (limits.max && value > *limits.max))
        return Judgement::Fail;
    if ((limits.marginalMin && value < *limits.marginalMin) || (limits.marginalMax && value > *limits.marginalMax))
        return Judgement::Marginal;
    return Judgement::Pass;
}

std::string Validator(const Limits& limits)
{
    if (limits.min && limits.max)
        return BoundText(*limits.min) + " <= x <= " + BoundText(*limits.max);
    if (limits.min)
        return "x >= " + BoundText(*limits.min);
    if (limits.max)
        return "x <= " + BoundText(*limits.max);
    return {};
}

std::optional<double> Cpk(const Limits& limits, double mean, double sigma)
{
    // The negated comparison also turns away a NaN sigma. With limits 280 to 320, a mean of 305
    // and a sigma of 2, the two sides give 15/6 = 2.5 and 25/6 ≈ 4.17, and the smaller, 2.5, is
    // the result.
    if (!limits.any() || !(sigma > 0))
        return std::nullopt;
    std::optional<double> cpk;
    if (limits.max)
        cpk = (*limits.max - mean) / (3 * sigma);
    if (limits.min) {
        const double lower = (mean - *limits.min) / (3 * sigma);
        cpk = cpk ? std::min(*cpk, lower) : lower;
    }
    return cpk;
}

const char* JudgementName(Judgement judgement)
{
    switch (judgement) {
    case Judgement::Pass:
        return "PASS";
    case Judgement::Marginal:
        return "MARGINAL";
    case Judgement::Fail:
        return "FAIL";
    case Judgement::Unset:
        break;
    }
    return "UNSET";
}

}  // namespace griptest
