#pragma once

#include <QList>

#include <optional>

namespace corbelan {

// What one graphics accelerator's driver publishes; each figure absent when the driver gives none.
struct AcceleratorStatistics
{
    // Busy share, percent.
    std::optional<double> utilizationPercent;
    std::optional<double> celsius;
    std::optional<double> watts;

    bool operator==(const AcceleratorStatistics &) const = default;
};

// The graphics accelerators of this computer. Stateless.
class GraphicsAccelerators
{
public:
    virtual ~GraphicsAccelerators() = default;

    // One entry per accelerator, in a stable order; empty when there is none.
    [[nodiscard]] virtual QList<AcceleratorStatistics> statistics() const = 0;
};

} // namespace corbelan
