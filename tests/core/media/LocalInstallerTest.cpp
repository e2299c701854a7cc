#include "media/LocalInstaller.h"

#include "foundation/JsonCoding.h"
#include "media/AppleFullInstaller.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corbelan {
namespace {

struct MajorCase
{
    std::optional<QString> version;
    std::optional<double> major;
};

void PrintTo(const MajorCase &entry, std::ostream *out)
{
    *out << '"' << entry.version.value_or(QStringLiteral("<absent>")).left(24).toStdString() << '"';
}

class LocalInstallerMajorTest : public ::testing::TestWithParam<MajorCase>
{
};

TEST_P(LocalInstallerMajorTest, FollowsTheOneMajorRule)
{
    const MajorCase &entry = GetParam();
    const LocalInstaller installer{QStringLiteral("/Applications/x.app"), QStringLiteral("x"), entry.version,
                                   std::nullopt};
    const auto major = installer.major();
    EXPECT_EQ(major, entry.major) << entry.version.value_or(QStringLiteral("<absent>")).toStdString();
    if (major) {
        EXPECT_TRUE(std::isfinite(*major));
    }
    if (entry.version) {
        const AppleFullInstaller catalogEntry{QStringLiteral("macOS"), *entry.version, QStringLiteral("23E224"), 1};
        EXPECT_EQ(catalogEntry.major(), entry.major);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, LocalInstallerMajorTest,
    ::testing::Values(MajorCase{QStringLiteral("14.4.1"), 14.0}, MajorCase{QStringLiteral("11"), 11.0},
                      MajorCase{QStringLiteral("10"), 10.0}, MajorCase{QStringLiteral("10.15.7"), 10.15},
                      MajorCase{QStringLiteral("10.13.6"), 10.13}, MajorCase{QStringLiteral("10.10.5"), 10.1},
                      MajorCase{QStringLiteral("10.015"), 10.15}, MajorCase{QStringLiteral("14..2"), 14.0},
                      MajorCase{QStringLiteral(".15"), 15.0}, MajorCase{QStringLiteral("Sonoma"), std::nullopt},
                      MajorCase{QStringLiteral(""), std::nullopt}, MajorCase{std::nullopt, std::nullopt},
                      // Only whole digit pieces are numbers.
                      MajorCase{QStringLiteral("nan"), std::nullopt}, MajorCase{QStringLiteral("inf"), std::nullopt},
                      MajorCase{QStringLiteral("inf.5"), 5.0}, MajorCase{QStringLiteral("1e3"), std::nullopt},
                      MajorCase{QStringLiteral(" 14"), std::nullopt}, MajorCase{QStringLiteral("14 "), std::nullopt},
                      MajorCase{QStringLiteral("+14"), std::nullopt}, MajorCase{QStringLiteral("-14"), std::nullopt},
                      MajorCase{QStringLiteral("0x1p3"), std::nullopt}, MajorCase{QStringLiteral("10.nan.15"), 10.15},
                      MajorCase{QStringLiteral("10.inf"), 10.0},
                      // A number too long to be finite, and a 10.x fraction beyond the 64-bit range.
                      MajorCase{QString(400, QLatin1Char('9')), std::nullopt},
                      MajorCase{QString(400, QLatin1Char('9')) + QStringLiteral(".12"), 12.0},
                      MajorCase{QStringLiteral("10.99999999999999999999"), std::nullopt}));

TEST(LocalInstallerTest, JsonLeavesAbsentFieldsOutAndRoundTrips)
{
    const LocalInstaller full{QStringLiteral("/Applications/Install macOS Sonoma.app"),
                              QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.4.1"), 13'454'147'584};
    EXPECT_EQ(localInstallerFromJson(JsonReader(toJson(full))), full);

    const LocalInstaller bare{full.path, full.name, std::nullopt, std::nullopt};
    const QJsonObject json = toJson(bare);
    EXPECT_EQ(json.keys(), (QStringList{"name", "path"}));
    EXPECT_EQ(localInstallerFromJson(JsonReader(json)), bare);
    EXPECT_THROW((void)localInstallerFromJson(JsonReader(QJsonObject{{"path", "/x"}})), JsonDecodeError);
}

TEST(LocalInstallerTest, AppleFullInstallerRequiresEveryField)
{
    const AppleFullInstaller entry{QStringLiteral("macOS Sonoma"), QStringLiteral("14.4.1"), QStringLiteral("23E224"),
                                   13'454'147'584};
    const QJsonObject json = toJson(entry);
    EXPECT_EQ(appleFullInstallerFromJson(JsonReader(json)), entry);
    for (const QString &key : json.keys()) {
        QJsonObject missing = json;
        missing.remove(key);
        EXPECT_THROW((void)appleFullInstallerFromJson(JsonReader(missing)), JsonDecodeError) << key.toStdString();
    }
}

TEST(LocalInstallerTest, InstallersOfAMajorComeNewestFirst)
{
    const auto entry = [](const char *version, const char *build) {
        return AppleFullInstaller{QStringLiteral("macOS"), QString::fromLatin1(version), QString::fromLatin1(build), 1};
    };
    const QList<AppleFullInstaller> catalog = {entry("14.9", "A"),  entry("13.6", "B"),   entry("14.10", "C"),
                                               entry("14.10", "D"), entry("14.2.1", "E"), entry("14.09", "F")};
    QStringList builds;
    for (const AppleFullInstaller &installer : installersOfMajor(catalog, 14))
        builds << installer.build;
    // Digit runs compare as numbers: 14.10 comes after 14.9, and 14.09 ranks with 14.9, after it
    // as in the catalog.
    EXPECT_EQ(builds, QStringList({"C", "D", "A", "F", "E"}));
    EXPECT_TRUE(installersOfMajor(catalog, 15).isEmpty());
    EXPECT_TRUE(installersOfMajor(catalog, std::nullopt).isEmpty());
}

} // namespace
} // namespace corbelan
