/*
 * Checks how a processor brand string and a few hardware facts become a thermal profile, and how
 * that profile, the health levels and the confidence values are stored and read back. For Intel
 * the brand is searched for a processor number, the number is looked up in a table of junction
 * limits, and a general limit of 100 °C steps in when no row exists. Apple Silicon skips the
 * lookup and has no limit. Unknown stored values are refused and not replaced by a default.
 */
#include "health/ThermalProfile.h"

#include "core/TestPrinters.h"
#include "foundation/JsonCoding.h"
#include "health/HealthJson.h"
#include "health/HealthLevel.h"
#include "health/IntelThermalSpecs.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

const QString kGenericSentence =
    QStringLiteral("Intel processors are typically rated for a maximum junction temperature around 100 °C");

// One brand string and what the profile must make of it. The junction limit is set only when the
// table has the processor number, while the working limit falls back to 100 on Intel and stays
// empty on Apple Silicon.
struct BrandCase
{
    const char *name;
    std::optional<QString> brand;
    bool appleSilicon;
    std::optional<QString> cpuName;
    std::optional<double> junctionLimit;
    std::optional<double> workingLimit;
    std::optional<QString> limitSentence;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of BrandCase;
// failures then show the case name.
void PrintTo(const BrandCase &brandCase, std::ostream *out)
{
    *out << brandCase.name;
}

class BrandTable : public testing::TestWithParam<BrandCase>
{
};

TEST_P(BrandTable, GivesNameLimitAndSentence)
{
    const BrandCase &expected = GetParam();
    const ThermalProfile profile =
        ThermalProfile::from(expected.brand, expected.appleSilicon, true, std::nullopt, qint64{2});
    EXPECT_EQ(profile.architecture,
              expected.appleSilicon ? ThermalProfile::Architecture::AppleSilicon : ThermalProfile::Architecture::Intel);
    EXPECT_EQ(profile.cpuName, expected.cpuName);
    EXPECT_EQ(profile.junctionLimitCelsius, expected.junctionLimit);
    EXPECT_EQ(profile.workingLimitCelsius(), expected.workingLimit);
    EXPECT_EQ(profile.limitSentence(), expected.limitSentence);
    // The three facts pass through untouched.
    EXPECT_EQ(profile.hasBattery, true);
    // Unknown must stay unknown here; turning it into false would claim that the Mac has no fans.
    EXPECT_EQ(profile.hasFans, std::nullopt);
    EXPECT_EQ(profile.displayCount, 2);
}

// A found number is put after a fixed “Intel Core”, which is why the Xeon becomes “Intel Core
// W-2140B”. When no pattern matches, as with m3-6Y30, the whole brand is kept with (R) and (TM)
// removed and the ends trimmed, so “CPU” remains. A number without a row, such as i7-1185G7,
// leaves the junction limit empty but still works with 100. GoogleTest builds test names from the
// last argument, so case names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ThermalProfile, BrandTable,
    testing::Values(
        BrandCase{"core_i7_rated_100", QStringLiteral("Intel(R) Core(TM) i7-8850H CPU @ 2.60GHz"), false,
                  QStringLiteral("Intel Core i7-8850H"), 100.0, 100.0,
                  QStringLiteral("Intel specifies a maximum junction temperature of 100 °C for the Core i7-8850H")},
        BrandCase{"core_i5_rated_105", QStringLiteral("Intel(R) Core(TM) i5-5257U CPU @ 2.70GHz"), false,
                  QStringLiteral("Intel Core i5-5257U"), 105.0, 105.0,
                  QStringLiteral("Intel specifies a maximum junction temperature of 105 °C for the Core i5-5257U")},
        BrandCase{"core_number_without_row", QStringLiteral("11th Gen Intel(R) Core(TM) i7-1185G7 @ 3.00GHz"), false,
                  QStringLiteral("Intel Core i7-1185G7"), std::nullopt, 100.0, kGenericSentence},
        BrandCase{"xeon_w_second_pattern", QStringLiteral("Intel(R) Xeon(R) W-2140B CPU @ 3.20GHz"), false,
                  QStringLiteral("Intel Core W-2140B"), std::nullopt, 100.0, kGenericSentence},
        BrandCase{"core_m_third_pattern", QStringLiteral("Intel(R) Core(TM) m3-8100Y CPU @ 1.10GHz"), false,
                  QStringLiteral("Intel Core m3-8100Y"), std::nullopt, 100.0, kGenericSentence},
        BrandCase{"core_m_outside_the_pattern", QStringLiteral("Intel(R) Core(TM) m3-6Y30 CPU"), false,
                  QStringLiteral("Intel Core m3-6Y30 CPU"), std::nullopt, 100.0, kGenericSentence},
        // Five blanks become three: one pass over pairs of spaces.
        BrandCase{"core2_duo_cleaned", QStringLiteral("Intel(R) Core(TM)2 Duo CPU     P8600  @ 2.40GHz\t"), false,
                  QStringLiteral("Intel Core2 Duo CPU   P8600 @ 2.40GHz"), std::nullopt, 100.0, kGenericSentence},
        BrandCase{"intel_without_brand", std::nullopt, false, std::nullopt, std::nullopt, 100.0, kGenericSentence},
        BrandCase{"apple_silicon", QStringLiteral("Apple M1"), true, QStringLiteral("Apple M1"), std::nullopt,
                  std::nullopt, std::nullopt},
        // A processor number in an Apple brand is never looked up.
        BrandCase{"apple_silicon_never_rated", QStringLiteral(" Apple(R) i7-8850H "), true,
                  QStringLiteral("Apple i7-8850H"), std::nullopt, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<BrandCase> &row) { return std::string(row.param.name); });

TEST(IntelThermalSpecsTest, FindsTheFirstPatternBeforeLaterOnesAndTheLeftmostMatch)
{
    using IntelThermalSpecs::processorNumber;
    // The i9 stands last in the text and still wins, because its pattern is tried on the whole
    // string before the W and m patterns. Position decides only between matches of the same
    // pattern, as in the next check.
    EXPECT_EQ(processorNumber(QStringLiteral("m5-6Y54 and W-3245 and i9-9980HK")), QStringLiteral("i9-9980HK"));
    EXPECT_EQ(processorNumber(QStringLiteral("i5-8259U i7-8559U")), QStringLiteral("i5-8259U"));
    EXPECT_EQ(processorNumber(QStringLiteral("m3-8100Y W-3245M")), QStringLiteral("W-3245M"));
    EXPECT_EQ(processorNumber(QStringLiteral("Core m3-8100Y")), QStringLiteral("m3-8100Y"));
    // Older Core m numbers put a letter among the digits and match nothing.
    EXPECT_EQ(processorNumber(QStringLiteral("Core m7-6Y75")), std::nullopt);
    // Case-sensitive, and four digits at least.
    EXPECT_EQ(processorNumber(QStringLiteral("I7-8850H i7-885")), std::nullopt);
}

TEST(IntelThermalSpecsTest, HoldsSeventySevenRowsOfOneHundredOrOneHundredFive)
{
    const auto &table = IntelThermalSpecs::junctionCelsius();
    // Adding or removing a row means changing this count too, so a row can’t get lost unnoticed.
    EXPECT_EQ(table.size(), 77);
    EXPECT_EQ(table.value(QStringLiteral("i7-3615QM")), 105.0);
    EXPECT_EQ(table.value(QStringLiteral("i9-9980HK")), 100.0);
    EXPECT_FALSE(table.contains(QStringLiteral("i7-8850h")));
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        EXPECT_TRUE(*it == 100.0 || *it == 105.0) << it.key().toStdString();
}

TEST(ThermalProfileJsonTest, StoresOnlyWhatIsKnown)
{
    // Unset values are left out of the object, not written as null; the check below shows that a
    // null is read as unset too.
    EXPECT_EQ(toJson(ThermalProfile::unknownIntel()), (QJsonObject{{QStringLiteral("architecture"), "intel"}}));
    const ThermalProfile onlyArchitecture = thermalProfileFromJson(
        QJsonObject{{QStringLiteral("architecture"), "appleSilicon"}, {QStringLiteral("cpuName"), QJsonValue::Null}});
    ThermalProfile expected;
    expected.architecture = ThermalProfile::Architecture::AppleSilicon;
    EXPECT_EQ(onlyArchitecture, expected);

    // This profile has a value in each optional field the brand test looks at, including a false
    // for the fans, which must come back as false and not as unset.
    const ThermalProfile full =
        ThermalProfile::from(QStringLiteral("Intel(R) Core(TM) i5-5257U CPU @ 2.70GHz"), false, true, false, qint64{3});
    EXPECT_EQ(thermalProfileFromJson(toJson(full)), full);
}

TEST(ThermalProfileJsonTest, NeedsAKnownArchitecture)
{
    EXPECT_THROW((void)thermalProfileFromJson(QJsonObject{{QStringLiteral("cpuName"), "Apple M1"}}), JsonDecodeError);
    EXPECT_THROW((void)thermalProfileFromJson(QJsonObject{{QStringLiteral("architecture"), "arm64"}}), JsonDecodeError);
}

TEST(HealthLevelTest, OrdersLabelsAndTones)
{
    EXPECT_LT(HealthLevel::Info, HealthLevel::Investigate);
    EXPECT_LT(HealthLevel::Investigate, HealthLevel::Limited);
    EXPECT_LT(HealthLevel::Limited, HealthLevel::Urgent);
    // Investigate and Limited share the Caution tone, so a level can’t be recovered from its tone;
    // only the raw value leads back to it.
    const std::array<std::tuple<HealthLevel, const char *, Tone>, 4> table{{
        {HealthLevel::Info, "For your information", Tone::Info},
        {HealthLevel::Investigate, "Worth a look", Tone::Caution},
        {HealthLevel::Limited, "Performance limited", Tone::Caution},
        {HealthLevel::Urgent, "Urgent", Tone::Critical},
    }};
    for (const auto &[level, text, levelTone] : table) {
        EXPECT_EQ(label(level), QString::fromUtf8(text));
        EXPECT_EQ(tone(level), levelTone);
        EXPECT_EQ(healthLevelFromRaw(rawValue(level)), level);
    }
    EXPECT_EQ(healthLevelFromRaw(4), std::nullopt);
    EXPECT_EQ(healthLevelFromRaw(-1), std::nullopt);
}

TEST(HealthLevelTest, DecodesFromTheBareInteger)
{
    // The level is stored as a plain number, 2 for Limited. The 4 lies one past the highest level
    // and must throw.
    const JsonReader reader(QJsonObject{{QStringLiteral("level"), 2}, {QStringLiteral("bad"), 4}});
    EXPECT_EQ(healthLevelFromJson(reader, QStringLiteral("level")), HealthLevel::Limited);
    EXPECT_THROW((void)healthLevelFromJson(reader, QStringLiteral("bad")), JsonDecodeError);
}

TEST(ConfidenceTest, RawStringsAndLabels)
{
    const std::array<std::tuple<Confidence, const char *, const char *>, 4> table{{
        {Confidence::ReportedByMacOS, "reportedByMacOS", "Reported by macOS"},
        {Confidence::Measured, "measured", "Measured on this Mac"},
        {Confidence::Likely, "likely", "Likely explanation"},
        {Confidence::Possible, "possible", "Possible explanation, not confirmed"},
    }};
    for (const auto &[confidence, raw, text] : table) {
        EXPECT_EQ(confidenceTable().fromRaw(QString::fromUtf8(raw)), confidence);
        EXPECT_EQ(label(confidence), QString::fromUtf8(text));
    }
    // Raw strings are matched by case, so “Measured” is not “measured”.
    EXPECT_EQ(confidenceTable().fromRaw(QStringLiteral("Measured")), std::nullopt);
}

} // namespace
