/*
 * Builds the thermal profile of a Mac from its brand string and a few known facts, and derives
 * from it the temperature limit used to judge heat and the sentence that explains it. from()
 * settles the architecture and, for Intel, looks up the rated limit; workingLimitCelsius() and
 * limitSentence() then read only those stored fields.
 */
#include "health/ThermalProfile.h"

#include "health/IntelThermalSpecs.h"
#include "health/SessionAnalyzerWording.h"

namespace corbelan {
namespace {

// Used for Intel processors without a rated limit. limitSentence() writes the same 100 °C into its
// text, so change both together.
constexpr double kTypicalIntelLimit = 100.0;

// "Intel(R) Core(TM)2 Duo CPU     P8600" becomes "Intel Core2 Duo CPU   P8600": the one pass
// over double spaces shortens a run of blanks without collapsing it. Trims spaces and tabs only.
QString cleanedBrand(QString brand)
{
    brand.remove(QStringLiteral("(R)"));
    brand.remove(QStringLiteral("(TM)"));
    brand.replace(QStringLiteral("  "), QStringLiteral(" "));
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = brand.size();
    // The bounds are tested before the character is read, so a string of blanks ends as an empty
    // one.
    while (start < end && isBlank(brand.at(start)))
        ++start;
    while (end > start && isBlank(brand.at(end - 1)))
        --end;
    return brand.mid(start, end - start);
}

} // namespace

const ThermalProfile &ThermalProfile::unknownIntel()
{
    static const ThermalProfile profile;
    return profile;
}

ThermalProfile ThermalProfile::from(const std::optional<QString> &brand, bool appleSilicon,
                                    std::optional<bool> hasBattery, std::optional<bool> hasFans,
                                    std::optional<qint64> displayCount)
{
    ThermalProfile profile;
    profile.hasBattery = hasBattery;
    profile.hasFans = hasFans;
    profile.displayCount = displayCount;
    if (appleSilicon) {
        profile.architecture = Architecture::AppleSilicon;
        if (brand)
            profile.cpuName = cleanedBrand(*brand);
        // Returns before the Intel lookup, so the junction limit stays absent.
        return profile;
    }
    profile.architecture = Architecture::Intel;
    if (!brand)
        return profile;
    if (const auto number = IntelThermalSpecs::processorNumber(*brand)) {
        profile.cpuName = QStringLiteral("Intel Core ") + *number;
        const auto &limits = IntelThermalSpecs::junctionCelsius();
        // A processor number missing from the table still gives a name; the limit stays empty and
        // workingLimitCelsius() falls back to the typical one.
        if (const auto it = limits.constFind(*number); it != limits.constEnd())
            profile.junctionLimitCelsius = *it;
    } else {
        profile.cpuName = cleanedBrand(*brand);
    }
    return profile;
}

std::optional<double> ThermalProfile::workingLimitCelsius() const
{
    if (architecture != Architecture::Intel)
        return std::nullopt;
    return junctionLimitCelsius.value_or(kTypicalIntelLimit);
}

std::optional<QString> ThermalProfile::limitSentence() const
{
    if (architecture != Architecture::Intel)
        return std::nullopt;
    // A rated limit is quoted only when there is a processor name to go with it.
    if (junctionLimitCelsius && cpuName) {
        QString processor = *cpuName;
        // The sentence already opens with "Intel", so "Intel Core" followed by a number is
        // shortened to "Core" and that number.
        processor.remove(QStringLiteral("Intel "));
        return QStringLiteral("Intel specifies a maximum junction temperature of %1 for the %2")
            .arg(SessionAnalyzer::celsius(*junctionLimitCelsius), processor);
    }
    return QStringLiteral("Intel processors are typically rated for a maximum junction temperature around 100 °C");
}

const EnumTable<ThermalProfile::Architecture> &thermalArchitectureTable()
{
    static const EnumTable<ThermalProfile::Architecture> table{
        {ThermalProfile::Architecture::Intel, "intel"},
        {ThermalProfile::Architecture::AppleSilicon, "appleSilicon"},
    };
    return table;
}

} // namespace corbelan
