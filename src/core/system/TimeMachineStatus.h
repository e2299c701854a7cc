#pragma once

#include "foundation/EnumTable.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// One Time Machine destination as tmutil lists it, with what the preferences add about it.
struct TimeMachineDestination
{
    enum class Kind { Local, Network, Unknown };

    QString id;
    std::optional<QString> name;
    Kind kind = Kind::Unknown;
    std::optional<QString> mountPoint;
    // Host part of a network destination's URL.
    std::optional<QString> networkHost;
    std::optional<QDateTime> lastBackup;
    std::optional<bool> encrypted;
    std::optional<qint64> bytesAvailable;
    // True for the destination Time Machine used last.
    bool isCurrent = false;

    bool operator==(const TimeMachineDestination &) const = default;
};

// What Time Machine knows about this Mac at one moment. Facts that could not be read are absent;
// `limitation` says what was not readable and `source` which source the reading rests on.
struct TimeMachineStatus
{
    enum class State { NotConfigured, Configured, Running, Unavailable };
    enum class Freshness { Recent, Aging, Stale, Never, Unknown };

    // Source names.
    static constexpr const char *kSourcePreferences = "preferences";
    static constexpr const char *kSourceTmutil = "tmutil";
    static constexpr const char *kSourceNone = "none";

    QDateTime checkedAt;
    State state = State::Unavailable;
    // In tmutil's order.
    QList<TimeMachineDestination> destinations;
    std::optional<QDateTime> lastBackup;
    std::optional<QDateTime> lastAttempt;
    std::optional<bool> lastAttemptFailed;
    std::optional<bool> automaticBackups;
    std::optional<QString> runningPhase;
    // Progress as the tool reports it; never negative.
    std::optional<double> runningPercent;
    std::optional<int> localSnapshotCount;
    std::optional<QDateTime> latestLocalSnapshot;
    QString source = QString::fromLatin1(kSourceNone);
    std::optional<QString> limitation;

    // How old the last backup is at `now`: up to 36 hours recent, up to 7 days aging, older
    // stale; never when nothing was backed up, unknown when the history could not be read.
    [[nodiscard]] Freshness freshness(const QDateTime &now) const;

    // The destination to present: the current one, else the first; none for an empty list.
    [[nodiscard]] std::optional<TimeMachineDestination> currentDestination() const;

    bool operator==(const TimeMachineStatus &) const = default;
};

[[nodiscard]] const EnumTable<TimeMachineStatus::State> &timeMachineStateTable();
[[nodiscard]] const EnumTable<TimeMachineStatus::Freshness> &timeMachineFreshnessTable();
[[nodiscard]] const EnumTable<TimeMachineDestination::Kind> &timeMachineDestinationKindTable();

} // namespace corbelan
