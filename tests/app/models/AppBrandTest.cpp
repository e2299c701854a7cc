#include "models/AppBrand.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

struct InformationCase
{
    const char *name;
    QVariantMap information;
    const char *version;
    const char *build;
    std::optional<QString> commit;
};

class AppBrandInformationTest : public ::testing::TestWithParam<InformationCase>
{
};

TEST_P(AppBrandInformationTest, TakesTextsOnly)
{
    const InformationCase &information = GetParam();
    EXPECT_EQ(AppBrand::version(information.information), QLatin1String(information.version));
    EXPECT_EQ(AppBrand::build(information.information), QLatin1String(information.build));
    EXPECT_EQ(AppBrand::sourceCommit(information.information), information.commit);
}

const QString kVersion = QLatin1String(AppBrand::kShortVersionKey);
const QString kBuild = QLatin1String(AppBrand::kBuildKey);
const QString kCommit = QLatin1String(AppBrand::kSourceCommitKey);

INSTANTIATE_TEST_SUITE_P(Cases, AppBrandInformationTest,
                         ::testing::Values(InformationCase{"nothingSet", {}, "development", "", std::nullopt},
                                           InformationCase{"everythingSet",
                                                           {{kVersion, QStringLiteral("1.4")},
                                                            {kBuild, QStringLiteral("212")},
                                                            {kCommit, QStringLiteral("0123456789abcdef0123")}},
                                                           "1.4",
                                                           "212",
                                                           QStringLiteral("0123456789abcdef0123")},
                                           InformationCase{"notTexts",
                                                           {{kVersion, 1.4}, {kBuild, 212}, {kCommit, true}},
                                                           "development",
                                                           "",
                                                           std::nullopt}),
                         CaseName());

TEST(AppBrandTest, ShowsTwelveCharactersOfACommit)
{
    EXPECT_EQ(AppBrand::shownCommit(QStringLiteral("0123456789abcdef0123")), QStringLiteral("0123456789ab"));
    EXPECT_EQ(AppBrand::shownCommit(QStringLiteral("abc123")), QStringLiteral("abc123"));
}

TEST(AppBrandTest, PagesAreOnTheMakersSiteOnlyWhenTheBuildNamesARealOne)
{
    EXPECT_EQ(AppBrand::name(), QStringLiteral("Tessary"));
    // This build is configured with placeholder addresses: nothing offers to open them.
    EXPECT_FALSE(AppBrand::support().has_value());
    EXPECT_FALSE(AppBrand::privacy().has_value());
    EXPECT_FALSE(AppBrand::newerVersion().has_value());
    EXPECT_FALSE(AppBrand::supportEmail().has_value());
}

TEST(AppBrandTest, TakesOnlyRealSitesAndAddresses)
{
    const struct
    {
        const char *configured;
        bool site;
        bool address;
    } cases[] = {
        {"https://tessary.app", true, false},
        {"https://www.corbelan.co.uk", true, false},
        {"https://tessary.example", false, false},
        {"https://TESSARY.EXAMPLE", false, false},
        {"https://example.com", false, false},
        {"https://docs.example.org", false, false},
        {"https://tessary.test", false, false},
        {"https://localhost", false, false},
        {"http://tessary.app", false, false},
        {"", false, false},
        {"help@tessary.app", false, true},
        {"support@tessary.example", false, false},
        {"help@example.com", false, false},
        {"help@", false, false},
        {"@tessary.app", false, false},
        {"a@b@tessary.app", false, false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.configured);
        const QString configured = QString::fromLatin1(entry.configured);
        EXPECT_EQ(AppBrand::siteFrom(configured).has_value(), entry.site);
        EXPECT_EQ(AppBrand::addressFrom(configured).has_value(), entry.address);
    }
    EXPECT_EQ(AppBrand::siteFrom(QStringLiteral("https://tessary.app"))->host(), QStringLiteral("tessary.app"));
}

} // namespace
} // namespace corbelan
