#include "views/overview/MacOSBand.h"

namespace corbelan {

MacOSBand macOSBand(const QString &route)
{
    if (route == QLatin1String("apple"))
        return MacOSBand::Apple;
    if (route == QLatin1String("oclp-stable") || route == QLatin1String("oclp-prerelease"))
        return MacOSBand::OpenCore;
    if (route == QLatin1String("none"))
        return MacOSBand::Unavailable;
    return MacOSBand::Unknown;
}

Tone tone(MacOSBand band)
{
    switch (band) {
    case MacOSBand::Apple:
        return Tone::Positive;
    case MacOSBand::OpenCore:
        return Tone::Caution;
    case MacOSBand::Unavailable:
        return Tone::Critical;
    case MacOSBand::Unknown:
        return Tone::Neutral;
    }
    return Tone::Neutral;
}

QString title(MacOSBand band)
{
    switch (band) {
    case MacOSBand::Apple:
        return QStringLiteral("Supported by Apple");
    case MacOSBand::OpenCore:
        return QStringLiteral("With OpenCore Legacy Patcher");
    case MacOSBand::Unavailable:
        return QStringLiteral("Not available");
    case MacOSBand::Unknown:
        return QStringLiteral("Unconfirmed");
    }
    return {};
}

QString shortTitle(MacOSBand band)
{
    switch (band) {
    case MacOSBand::Apple:
        return QStringLiteral("Apple");
    case MacOSBand::OpenCore:
        return QStringLiteral("OpenCore");
    case MacOSBand::Unavailable:
        return QStringLiteral("Not available");
    case MacOSBand::Unknown:
        return QStringLiteral("Unconfirmed");
    }
    return {};
}

QString headerText(MacOSBand band, bool single)
{
    return (single ? shortTitle(band) : title(band)).toUpper();
}

QList<MacOSBandGroup> bandGroups(const QList<MacOSOption> &options)
{
    QList<MacOSBandGroup> groups;
    for (const MacOSOption &option : options) {
        const MacOSBand band = macOSBand(option.route);
        if (!groups.isEmpty() && groups.last().band == band)
            groups.last().options.append(option);
        else
            groups.append({band, {option}});
    }
    return groups;
}

} // namespace corbelan
