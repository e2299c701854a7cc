#include "views/overview/MacOSOptionStatus.h"

#include <charconv>
#include <cmath>

namespace corbelan {

MacOSOptionStatus MacOSOptionStatus::forTile(const MacOSOption &option)
{
    if (option.installed)
        return {GlyphMark::Check, QStringLiteral("Installed")};
    const QString &route = option.route;
    if (route == QLatin1String("apple"))
        return {GlyphMark::Check, QStringLiteral("Apple")};
    if (route == QLatin1String("oclp-stable"))
        return {GlyphMark::Plus, QStringLiteral("OpenCore")};
    if (route == QLatin1String("oclp-prerelease"))
        return {GlyphMark::Exclamation, QStringLiteral("Prerelease")};
    if (route == QLatin1String("none"))
        return {GlyphMark::Cross, QStringLiteral("Not available")};
    return {GlyphMark::Question, QStringLiteral("Unconfirmed")};
}

GlyphMark routeMark(const QString &route)
{
    if (route == QLatin1String("apple"))
        return GlyphMark::Check;
    if (route == QLatin1String("oclp-stable"))
        return GlyphMark::Plus;
    if (route == QLatin1String("oclp-prerelease"))
        return GlyphMark::Exclamation;
    if (route == QLatin1String("none"))
        return GlyphMark::Cross;
    return GlyphMark::Question;
}

QString releaseNumberText(double major)
{
    const QString prefix = QStringLiteral("macOS ");
    // Whole majors within the exact range of a 64-bit integer are written without decimals.
    if (std::isfinite(major) && major == std::trunc(major) && std::fabs(major) < 9.0e15)
        return prefix + QString::number(static_cast<qint64>(major));
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, major);
    if (error != std::errc())
        return prefix + QString::number(major);
    return prefix + QString::fromLatin1(buffer, end - buffer);
}

QString optionAccessibleLabel(const MacOSOption &option, bool newestStable)
{
    QString label = QStringLiteral("macOS ") + option.name;
    if (option.installed)
        label += QStringLiteral(", installed");
    label += QStringLiteral(", ") + option.label;
    if (newestStable)
        label += QStringLiteral(", newest stable choice");
    return label;
}

} // namespace corbelan
