/*
 * Derives battery, storage and sleep-blocker values from readings that are already taken.
 */
#include "health/SlowVitals.h"

namespace corbelan {

bool BatteryReading::needsService() const
{
    if (!condition)
        return false;
    // "service" and "check" may appear anywhere in the text, but "poor" has to be all of it.
    const QString lowered = condition->toLower();
    return lowered.contains(QStringLiteral("service")) || lowered.contains(QStringLiteral("check"))
           || lowered == QStringLiteral("poor");
}

double StorageReading::usedFraction() const
{
    if (totalBytes <= 0)
        return 0;
    // With 25 of 100 bytes available this is 0.75; more available than total would go below 0 and
    // is clamped.
    const double fraction = 1.0 - static_cast<double>(availableBytes) / static_cast<double>(totalBytes);
    if (fraction <= 0)
        return 0;
    return fraction > 1 ? 1.0 : fraction;
}

QString SleepBlocker::id() const
{
    // The multi-argument arg() substitutes in one pass, so a "%1" inside the reason stays as it
    // is.
    return QStringLiteral("%1-%2-%3").arg(QString::number(pid), sleepBlockerKindTable().toRaw(kind), reason);
}

const EnumTable<SleepBlocker::Kind> &sleepBlockerKindTable()
{
    static const EnumTable<SleepBlocker::Kind> table{
        {SleepBlocker::Kind::System, "system"},
        {SleepBlocker::Kind::Display, "display"},
    };
    return table;
}

} // namespace corbelan
