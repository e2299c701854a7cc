#pragma once

#include "health/SessionFindings.h"

#include <functional>

namespace corbelan::SessionAnalyzer {

// Explains one recorded session: mark findings first, then every other finding from the most to
// the least severe, each severity in time order; never an empty list. Pure: the same session
// always gives the same analysis, on any thread.
[[nodiscard]] SessionAnalysis analyze(const PerformanceSession &session);

// Runs of points meeting `condition`, in time order. A qualifying point up to 4 s after the run's
// end extends it; points that do not qualify are skipped. Runs shorter than `minimum` are dropped.
[[nodiscard]] QList<TimeWindow> windows(const QList<SessionPoint> &points, double minimum,
                                        const std::function<bool(const SessionPoint &)> &condition);

} // namespace corbelan::SessionAnalyzer
