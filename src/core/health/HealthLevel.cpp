/*
 * Turns severities and confidences into the forms that are stored or shown: raw integers or
 * strings, display texts and tones. The two enums take different routes: a level is its own
 * integer, range-checked on the way in, while a confidence maps to its raw string through a table
 * built on first use.
 */
#include "health/HealthLevel.h"

namespace corbelan {

std::optional<HealthLevel> healthLevelFromRaw(qint64 raw)
{
    // Relies on Info and Urgent being the lowest and highest values with no gap between them: 3
    // gives Urgent, while 4 and -1 give nullopt. The cast below has no check of its own.
    if (raw < rawValue(HealthLevel::Info) || raw > rawValue(HealthLevel::Urgent))
        return std::nullopt;
    return static_cast<HealthLevel>(raw);
}

int rawValue(HealthLevel level)
{
    return static_cast<int>(level);
}

QString label(HealthLevel level)
{
    switch (level) {
    case HealthLevel::Info:
        return QStringLiteral("For your information");
    case HealthLevel::Investigate:
        return QStringLiteral("Worth a look");
    case HealthLevel::Limited:
        return QStringLiteral("Performance limited");
    case HealthLevel::Urgent:
        return QStringLiteral("Urgent");
    }
    // Reached only by a value outside the enum. Without a default case, the compiler can warn when
    // a new level has no text.
    return {};
}

Tone tone(HealthLevel level)
{
    switch (level) {
    case HealthLevel::Info:
        return Tone::Info;
    case HealthLevel::Investigate:
    case HealthLevel::Limited:
        return Tone::Caution;
    case HealthLevel::Urgent:
        return Tone::Critical;
    }
    return Tone::Info;
}

const EnumTable<Confidence> &confidenceTable()
{
    static const EnumTable<Confidence> table{
        {Confidence::ReportedByMacOS, "reportedByMacOS"},
        {Confidence::Measured, "measured"},
        {Confidence::Likely, "likely"},
        {Confidence::Possible, "possible"},
        {Confidence::ReportedByKernel, "reportedByKernel"},
    };
    return table;
}

QString label(Confidence confidence)
{
    switch (confidence) {
    case Confidence::ReportedByMacOS:
        return QStringLiteral("Reported by macOS");
    case Confidence::Measured:
        return QStringLiteral("Measured on this Mac");
    case Confidence::Likely:
        return QStringLiteral("Likely explanation");
    case Confidence::Possible:
        return QStringLiteral("Possible explanation, not confirmed");
    case Confidence::ReportedByKernel:
        return QStringLiteral("Reported by the kernel’s thermal zones");
    }
    return {};
}

} // namespace corbelan
