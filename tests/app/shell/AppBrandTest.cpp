/*
 * Checks how the program's version, build and source commit are read from a map of build
 * information, and the fixed name and page addresses. The parameterized test runs the three
 * readers on the same map, so each row states all their results together. Shortening a commit is a
 * separate step with its own test.
 */
#include "shell/AppBrand.h"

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
    // Empty when no commit is expected, unlike the version, which falls back to a text.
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

// The keys are taken from AppBrand itself and made into QString once, as QVariantMap needs, so the
// rows keep matching if a key is renamed.
const QString kVersion = QLatin1String(AppBrand::kShortVersionKey);
const QString kBuild = QLatin1String(AppBrand::kBuildKey);
const QString kCommit = QLatin1String(AppBrand::kSourceCommitKey);

// The notTexts row holds a double, an int and a bool. QVariant could turn each into a string, such
// as 212 into "212", so the row fails if a reader converts instead of checking the type. In
// everythingSet the commit comes back with all twenty characters.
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
    // Twenty characters are cut to the first twelve, while six are returned unchanged.
    EXPECT_EQ(AppBrand::shownCommit(QStringLiteral("0123456789abcdef0123")), QStringLiteral("0123456789ab"));
    EXPECT_EQ(AppBrand::shownCommit(QStringLiteral("abc123")), QStringLiteral("abc123"));
}

TEST(AppBrandTest, PagesAreOnTheMakersSite)
{
    EXPECT_EQ(AppBrand::name(), QStringLiteral("Tessary"));
    EXPECT_EQ(AppBrand::support().path(), QStringLiteral("/support/"));
    EXPECT_EQ(AppBrand::privacy().path(), QStringLiteral("/privacy/"));
    EXPECT_EQ(AppBrand::newerVersion().path(), QStringLiteral("/download/"));
    // The hosts are compared with each other, not with a written name, so moving both pages
    // together passes.
    EXPECT_EQ(AppBrand::support().host(), AppBrand::newerVersion().host());
    EXPECT_EQ(AppBrand::support().scheme(), QStringLiteral("https"));
}

} // namespace
} // namespace corbelan
