#pragma once

#include <QString>

#include <functional>
#include <vector>

// What every bench prints: each side's median over rounds that alternate which side goes first,
// the ratio of the medians, and the load average the figures were taken under.
namespace corbelan::bench {

// The figures of the two sides of a comparison, one per round, in the unit the bench measures
// (seconds of wall time or of processor time).
struct Sides
{
    std::vector<double> ours;
    std::vector<double> theirs;
    // How the rounds ran: "alternated" by `alternate`, or "side by side" when both sides ran at once.
    const char *arrangement = "alternated";
};

// The middle value, or the mean of the two middle values for an even count; 0 for none.
[[nodiscard]] double median(std::vector<double> values);

// "1.52 1.20 0.98 on 8 processors": the 1, 5 and 15 minute load averages.
[[nodiscard]] QString loadAverage();

// Runs each side `rounds` times, ours first in even rounds and theirs first in odd ones, so
// neither side always finds the caches and the disk the other left behind. Each call answers its
// figure for the round.
[[nodiscard]] Sides alternate(int rounds, const std::function<double()> &ours, const std::function<double()> &theirs);

// One line: `label`, each side's median in `unit` (with the throughput when `bytes` is set), the
// ratio of medians ours/theirs, the number of rounds and the load average. Flushed at once.
void printComparison(const char *label, const char *oursName, const char *theirsName, const Sides &sides,
                     const char *unit, double bytes = 0);

// One line for a figure with no second side: its median and fastest over the rounds, the
// number of rounds and the load average.
void printMedian(const char *label, const std::vector<double> &values, const char *unit);

// Wall-clock seconds `work` takes.
[[nodiscard]] double secondsOf(const std::function<void()> &work);

} // namespace corbelan::bench
