#pragma once

#include "foundation/EnumTable.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

struct BatteryReading
{
    // State of charge, percent.
    std::optional<qint64> percent;
    bool isCharging = false;
    bool onExternalPower = false;
    std::optional<qint64> cycleCount;
    // Maximum capacity in percent of the design capacity.
    std::optional<qint64> maximumCapacityPercent;
    std::optional<qint64> designCycleCount;
    // The health condition as macOS words it.
    std::optional<QString> condition;
    std::optional<double> celsius;

    bool operator==(const BatteryReading &) const = default;

    // The condition asks for service ("Service Recommended", "Check Battery", or just "Poor").
    [[nodiscard]] bool needsService() const;
};

struct StorageReading
{
    QString volumeName;
    qint64 totalBytes = 0;
    qint64 availableBytes = 0;

    bool operator==(const StorageReading &) const = default;

    // 1 − available ÷ total, kept within 0 to 1; 0 for a total of 0 or less.
    [[nodiscard]] double usedFraction() const;
};

// One process that keeps the Mac or its display awake.
struct SleepBlocker
{
    enum class Kind { System, Display };

    qint32 pid = 0;
    // The process's display name, already cleaned.
    QString process;
    Kind kind = Kind::System;
    // The assertion's stated purpose; may be empty.
    QString reason;

    bool operator==(const SleepBlocker &) const = default;

    // "<pid>-<kind>-<reason>", for example "412-display-Playing video".
    [[nodiscard]] QString id() const;
};

[[nodiscard]] const EnumTable<SleepBlocker::Kind> &sleepBlockerKindTable();

// The readings taken every few ticks.
struct SlowVitals
{
    QDateTime time;
    // Absent when the Mac reports no battery or it could not be read.
    std::optional<BatteryReading> battery;
    // The startup volume; absent when unreadable.
    std::optional<StorageReading> startupDisk;
    // The system vitals source always fills this, perhaps with an empty list.
    std::optional<QList<SleepBlocker>> sleepBlockers;
    std::optional<qint64> displayCount;

    bool operator==(const SlowVitals &) const = default;
};

} // namespace corbelan
