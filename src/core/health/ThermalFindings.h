#pragma once

#include "health/SessionFindings.h"

namespace corbelan {

struct ThermalProfile;

// The largest rise of the fastest fan's speed: from the slowest speed of the 30 s before to the
// current one.
struct FanSurge
{
    double start = 0;
    double end = 0;
    double from = 0;
    double to = 0;

    bool operator==(const FanSurge &) const = default;
};

} // namespace corbelan

namespace corbelan::SessionAnalyzer {

// " The graphics processor reached …, drew about … W and averaged … utilization." when the GPU
// was hot (80 °C), drew 30 W or was half busy; otherwise empty.
[[nodiscard]] QString gpuEvidence(const QList<const SessionPoint *> &points);
[[nodiscard]] QString gpuEvidence(const QList<SessionPoint> &points);
// A rise of 1,000 rpm or half the fan's range within 30 s; of equal rises the earlier one.
[[nodiscard]] std::optional<FanSurge> fanSurge(const QList<SessionPoint> &points);

// The speed-limit, thermal-state, heat and fan findings of `session`, appended in that order.
void appendThermalFindings(const PerformanceSession &session, const ThermalProfile &profile,
                           QList<SessionFinding> &findings);

} // namespace corbelan::SessionAnalyzer
