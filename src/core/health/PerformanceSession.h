#pragma once

#include "foundation/EnumTable.h"
#include "health/ProcessSnapshot.h"
#include "health/ThermalProfile.h"
#include "health/VitalsSample.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace corbelan {

struct VitalsSample;

// The Mac and macOS a recording was made on; an absent field was not known.
struct SessionContext
{
    std::optional<QString> modelIdentifier;
    std::optional<QString> modelName;
    std::optional<QString> osVersion;
    std::optional<QString> osBuild;
    std::optional<bool> unsupportedOS;
    std::optional<QString> openCoreVersion;
    std::optional<bool> rootPatchesMatch;
    qint64 logicalCores = 0;
    quint64 memoryBytes = 0;
    std::optional<ThermalProfile> profile;
    // Where the recording's thermal states came from; absent before the first one, and in
    // recordings made before it was kept (their states were macOS's own).
    std::optional<ThermalSource> thermalSource = std::nullopt;

    bool operator==(const SessionContext &) const = default;
};

// The vitals of one moment. `t` is seconds since the session started; every reading may be
// absent. Levels are the raw integers of MemoryPressure and ThermalLevel.
struct SessionPoint
{
    double t = 0;
    std::optional<double> cpu;
    std::optional<quint64> memoryUsed;
    std::optional<qint64> pressure;
    std::optional<quint64> swap;
    std::optional<double> cpuCelsius;
    std::optional<double> gpuCelsius;
    std::optional<double> fanRPM;
    std::optional<double> fanFraction;
    std::optional<qint64> speedLimit;
    std::optional<qint64> thermal;
    std::optional<double> gpu;
    std::optional<double> gpuWatts;
    std::optional<double> diskRead;
    std::optional<double> diskWrite;
    std::optional<double> networkIn;
    std::optional<double> networkOut;

    bool operator==(const SessionPoint &) const = default;

    // The point of `sample` at `t`: the fastest fan (the first of equal speeds) with its own
    // range only, graphics power at one decimal, nothing else rounded.
    [[nodiscard]] static SessionPoint from(double t, const VitalsSample &sample);
};

// The busiest processes of one moment; CPU figures in percent of one logical processor.
struct SessionProcessFrame
{
    double t = 0;
    QList<ProcessActivity> top;
    // Work no measured process accounts for (JSON "other").
    double unattributedCPUPercent = 0;
    // Work of measured processes outside `top` (JSON "rest").
    std::optional<double> otherMeasuredCPUPercent;
    // Running processes whose figures could not be read (JSON "unmeasured"); absent in
    // recordings made before it was kept.
    std::optional<qint64> unmeasuredCount = std::nullopt;

    bool operator==(const SessionProcessFrame &) const = default;
};

struct SessionEvent
{
    enum class Kind { Marker, Thermal, Pressure, SpeedLimit, Power, Sleep, Wake, Note };

    double t = 0;
    Kind kind = Kind::Note;
    QString detail;

    bool operator==(const SessionEvent &) const = default;

    // "<kind>-<t>", t in its shortest exact decimal form with at least one fraction digit:
    // "marker-12.5", "marker-30.0". The detail plays no part.
    [[nodiscard]] QString id() const;
};

[[nodiscard]] const EnumTable<SessionEvent::Kind> &sessionEventKindTable();

// The index entry of one session: a snapshot taken when the session was saved.
struct PerformanceSessionSummary;

// One recording. Identified by `id`, which also names its file; equality compares every field.
struct PerformanceSession
{
    enum class EndReason { Recording, Stopped, TimeLimit, Interrupted };

    qint64 version = 1;
    QUuid id;
    QString title;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    EndReason end = EndReason::Recording;
    double sampleInterval = 0;
    SessionContext context;
    QList<SessionPoint> points;
    QList<SessionProcessFrame> processes;
    QList<SessionEvent> events;

    bool operator==(const PerformanceSession &) const = default;

    // A new recording: version 1, no end date, `Recording`, no points, frames or events.
    [[nodiscard]] static PerformanceSession create(const QUuid &id, const QString &title, const QDateTime &startedAt,
                                                   double sampleInterval, const SessionContext &context);

    // endedAt − startedAt once ended (unclamped); otherwise the t of the last point in array
    // order; 0 without points.
    [[nodiscard]] double duration() const;
    [[nodiscard]] PerformanceSessionSummary summary() const;
};

[[nodiscard]] const EnumTable<PerformanceSession::EndReason> &sessionEndReasonTable();

struct PerformanceSessionSummary
{
    QUuid id;
    QString title;
    QDateTime startedAt;
    double duration = 0;
    PerformanceSession::EndReason end = PerformanceSession::EndReason::Recording;
    qint64 markers = 0;
    // Each taken only over the points that have the reading; absent when none has it.
    std::optional<double> peakCPU;
    std::optional<double> peakCPUCelsius;
    std::optional<qint64> minSpeedLimit;
    std::optional<qint64> maxPressure;

    bool operator==(const PerformanceSessionSummary &) const = default;
};

// Seconds rounded to one decimal, halves away from zero: 7.25 gives 7.3.
[[nodiscard]] double roundToTenth(double seconds);

// The shortest decimal text that reads back as `value`, in plain notation with at least one
// digit after the point: 30 gives "30.0", -18 gives "-18.0".
[[nodiscard]] QString shortestDecimal(double value);

} // namespace corbelan
