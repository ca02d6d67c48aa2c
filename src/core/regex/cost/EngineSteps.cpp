// The engine's own count of steps on a text, and on the witness at growing sizes: the steps of the engine's
// trace (see TraceRun), so that the figures shown here are the steps the debugger shows for the same text.
#include "core/regex/BacktrackCost.h"
#include "core/trace/TraceProgram.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace rw {

std::uint64_t BacktrackCost::engineSteps(QStringView pattern, const RegexOptions &options, QStringView text,
                                         std::uint64_t limit) {
    return TraceProgram(*PatternValue::of(pattern.toString(), options)).countSteps(text, limit);
}

std::vector<BacktrackCost::Sample> BacktrackCost::measure(QStringView pattern,
                                                          const RegexOptions &options) const {
    return measure(*PatternValue::of(pattern.toString(), options));
}

std::vector<BacktrackCost::Sample> BacktrackCost::measure(const PatternValue &value,
                                                          const std::function<bool()> &keepGoing) const {
    std::vector<Sample> out;
    // Compiled once for every size.
    const TraceProgram program(value);
    const std::function<bool()> *ask = keepGoing ? &keepGoing : nullptr;
    const auto steps = [&](int n) { return program.countSteps(witness(n), kSampleLimit, keepGoing); };
    if (growth == Growth::Exponential) {
        // Sizes one pump apart, up to where the count reaches a few hundred thousand steps.
        for (int n = 1; n <= 64; ++n) {
            out.push_back({n, steps(n)});
            if (out.size() > 3)
                out.erase(out.begin());
            if (out.back().steps >= kSampleLimit / 20 || (ask && !(*ask)()))
                break;
        }
        return out;
    }
    // Polynomial: the largest size still counted in about a million steps, its half and its quarter.
    const int top =
        growth == Growth::Polynomial ? std::clamp(int(std::pow(1'000'000.0, 1.0 / degree)), 16, 4096) : 4000;
    for (int n : {top / 4, top / 2, top})
        out.push_back({n, steps(n)});
    return out;
}

} // namespace rw
