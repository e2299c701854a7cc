#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// One process's share of the machine over the measuring interval; identified by `pid`.
struct ProcessActivity
{
    qint32 pid = 0;
    QString name;
    // Percent of one core; above 100 when the process kept more than one core busy.
    double cpuPercent = 0;
    quint64 memoryBytes = 0;

    bool operator==(const ProcessActivity &) const = default;
};

// The busiest processes of one moment.
struct ProcessSnapshot
{
    // In the order the process sampler chose them.
    QList<ProcessActivity> top;
    qint64 measuredCount = 0;
    qint64 totalCount = 0;
    // All measured processes together, on the scale of `cpuPercent`.
    double measuredCPUPercent = 0;
    // The whole machine on the same scale; absent when it could not be read.
    std::optional<double> allCPUPercent;

    bool operator==(const ProcessSnapshot &) const = default;

    // Processor use no measured process accounts for, at least 0; absent without `allCPUPercent`.
    [[nodiscard]] std::optional<double> unmeasuredCPUPercent() const;
    // Use of the measured processes not listed in `top`, at least 0.
    [[nodiscard]] double otherMeasuredCPUPercent() const;
};

} // namespace corbelan
