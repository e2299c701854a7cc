#include "system/TimeMachineStatus.h"

namespace corbelan {
namespace {

constexpr qint64 kRecentSeconds = 129600; // 36 hours
constexpr qint64 kAgingSeconds = 604800;  // 7 days

} // namespace

TimeMachineStatus::Freshness TimeMachineStatus::freshness(const QDateTime &now) const
{
    if (state == State::NotConfigured)
        return Freshness::Never;
    if (lastBackup) {
        // Milliseconds, so one second past a boundary already counts as past it.
        const qint64 ageMilliseconds = lastBackup->msecsTo(now);
        if (ageMilliseconds <= kRecentSeconds * 1000)
            return Freshness::Recent;
        if (ageMilliseconds <= kAgingSeconds * 1000)
            return Freshness::Aging;
        return Freshness::Stale;
    }
    // A readable history without any backup means there never was one.
    return source == QLatin1String(kSourcePreferences) ? Freshness::Never : Freshness::Unknown;
}

std::optional<TimeMachineDestination> TimeMachineStatus::currentDestination() const
{
    for (const TimeMachineDestination &destination : destinations) {
        if (destination.isCurrent)
            return destination;
    }
    if (destinations.isEmpty())
        return std::nullopt;
    return destinations.first();
}

const EnumTable<TimeMachineStatus::State> &timeMachineStateTable()
{
    static const EnumTable<TimeMachineStatus::State> table{
        {TimeMachineStatus::State::NotConfigured, "notConfigured"},
        {TimeMachineStatus::State::Configured, "configured"},
        {TimeMachineStatus::State::Running, "running"},
        {TimeMachineStatus::State::Unavailable, "unavailable"},
    };
    return table;
}

const EnumTable<TimeMachineStatus::Freshness> &timeMachineFreshnessTable()
{
    static const EnumTable<TimeMachineStatus::Freshness> table{
        {TimeMachineStatus::Freshness::Recent, "recent"},   {TimeMachineStatus::Freshness::Aging, "aging"},
        {TimeMachineStatus::Freshness::Stale, "stale"},     {TimeMachineStatus::Freshness::Never, "never"},
        {TimeMachineStatus::Freshness::Unknown, "unknown"},
    };
    return table;
}

const EnumTable<TimeMachineDestination::Kind> &timeMachineDestinationKindTable()
{
    static const EnumTable<TimeMachineDestination::Kind> table{
        {TimeMachineDestination::Kind::Local, "local"},
        {TimeMachineDestination::Kind::Network, "network"},
        {TimeMachineDestination::Kind::Unknown, "unknown"},
    };
    return table;
}

} // namespace corbelan
