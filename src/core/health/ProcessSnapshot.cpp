/*
 * Works out the processor use left over beside the measured processes and beside the listed ones.
 */
#include "health/ProcessSnapshot.h"

namespace corbelan {

std::optional<double> ProcessSnapshot::unmeasuredCPUPercent() const
{
    if (!allCPUPercent)
        return std::nullopt;
    const double rest = *allCPUPercent - measuredCPUPercent;
    return rest <= 0 ? 0.0 : rest;
}

double ProcessSnapshot::otherMeasuredCPUPercent() const
{
    double shown = 0;
    for (const ProcessActivity &process : top)
        shown += process.cpuPercent;
    // The sampler rounds listed rows to tenths, so 0.06 measured can show as 0.1; the negative
    // rest becomes 0.
    const double rest = measuredCPUPercent - shown;
    return rest <= 0 ? 0.0 : rest;
}

} // namespace corbelan
