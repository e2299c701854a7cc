/*
 * Checks the HTML page that RecoveryKitGuide builds from a set of facts and an installation guide,
 * and the relative link it makes for a saved plan. The tests start from the same base facts,
 * change a few fields, and render against one shared fixture guide. Golden cases compare the whole
 * page with a stored file and then lint the markup. The other tests look for single phrases, so
 * they show which fact switches which part of the page.
 */
#include "kit/RecoveryKitGuide.h"

#include "TestPaths.h"
#include "compat/plan/InstallationGuide.h"
#include "foundation/AtomicFile.h"
#include "media/PatcherDownloadOffer.h"
#include "process/ProcessToolRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Facts = RecoveryKitGuide::Facts;

// The trailing slash matters, because the test appends the case name and ".html" directly.
const QString kGoldenFolder = (TestPaths::fixturesDir() + QStringLiteral("/kit-guide/"));

// The function-local static parses the fixture on the first call only. Later calls return the same
// object, which callers can share because it is const.
const InstallationGuide &fixtureGuide()
{
    static const InstallationGuide guide =
        InstallationGuide::fromFile((TestPaths::fixturesDir() + QStringLiteral("/installation-guide/complete.json")));
    return guide;
}

// Leaves the route, the patcher and the snapshot unset, so a test that needs one of them has to
// set it. A change to any value here can alter the golden pages.
Facts baseFacts()
{
    Facts facts;
    facts.modelName = QStringLiteral("MacBook Pro (15-inch, Mid 2015)");
    facts.modelId = QStringLiteral("MacBookPro11,4");
    facts.currentOS = QStringLiteral("12.7.6");
    facts.targetName = QStringLiteral("Sequoia");
    facts.routeLabel = QStringLiteral("Possible with OpenCore Legacy Patcher");
    facts.planFileName = QStringLiteral("Tessary Plan (MacBookPro11,4).html");
    facts.includesTessary = true;
    facts.appVersion = QStringLiteral("1.4.0");
    facts.knowledgeVersion = QStringLiteral("2025.06.1");
    // A fixed time in UTC keeps the page independent of the clock and of the time zone of the
    // machine that runs the test.
    facts.created = QDateTime(QDate(2026, 12, 15), QTime(4, 50, 47), Qt::UTC);
    return facts;
}

// With included false the patcher is still described, but without a package file name. That is how
// the tests express an offer whose package is not in the kit. The initialiser is positional, so it
// must follow the field order of Facts::Patcher.
Facts::Patcher patcher(bool included, bool prerelease)
{
    return Facts::Patcher{QStringLiteral("2.4.1"), prerelease,
                          included ? std::optional<QString>(QStringLiteral("OpenCore-Patcher-2.4.1.pkg"))
                                   : std::nullopt,
                          QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.4.1"),
                          QString(64, QLatin1Char('a'))};
}

struct GoldenCase
{
    // Serves twice: as the stem of the golden file and, without its hyphens, as the name of the
    // test.
    const char *name;
    std::function<Facts()> facts;
};

const GoldenCase kGoldenCases[] = {
    {"unknown",
     [] {
         Facts facts = baseFacts();
         facts.routeLabel = QStringLiteral("Not established");
         facts.appVersion.reset();
         return facts;
     }},
    {"patcher-with-package",
     [] {
         Facts facts = baseFacts();
         facts.patcher = patcher(true, false);
         facts.guideRoute = QStringLiteral("oclp");
         facts.snapshot = InstallationGuideSnapshot{true, USBEvidence::Found, USBEvidence::Missing, true};
         return facts;
     }},
    {"patcher-without-package",
     [] {
         Facts facts = baseFacts();
         facts.patcher = patcher(false, true);
         facts.includesTessary = false;
         return facts;
     }},
    // The route needs the patcher and this version reviewed no package of its release.
    {"patcher-not-reviewed",
     [] {
         Facts facts = baseFacts();
         facts.guideRoute = QStringLiteral("oclp");
         facts.packageUnreviewed = true;
         return facts;
     }},
    {"apple-upgrade",
     [] {
         Facts facts = baseFacts();
         facts.modelId = QStringLiteral("iMac20,2");
         facts.routeLabel = QStringLiteral("Supported by Apple");
         facts.guideRoute = QStringLiteral("appleUpgrade");
         return facts;
     }},
    {"hand-entered",
     [] {
         Facts facts = baseFacts();
         // Puts quotes, an ampersand, angle brackets and an apostrophe into the golden page, so
         // escaping of the model name is compared too.
         facts.modelName = QStringLiteral("Mac \"Studio\" & <friends>, Lou's");
         facts.routeLabel = QStringLiteral("Possible on Intel");
         facts.guideRoute = QStringLiteral("intel");
         facts.snapshot = InstallationGuideSnapshot{};
         facts.manual = true;
         return facts;
     }},
};

class RecoveryKitGuideGoldenTest : public ::testing::TestWithParam<GoldenCase>
{
};

// Set TESSARY_UPDATE_GOLDEN=1 to rewrite the golden pages after a deliberate change, then review
// the difference.
TEST_P(RecoveryKitGuideGoldenTest, PageEqualsItsGoldenAndIsWellFormedHtmlWithoutScripts)
{
    const QString page = RecoveryKitGuide::html(GetParam().facts(), fixtureGuide());
    const QString golden = kGoldenFolder + QString::fromLatin1(GetParam().name) + QStringLiteral(".html");
    // The rewrite comes before the read, so an update run compares the page with the file just
    // written. Only the presence of the variable counts; setting it to 0 also rewrites.
    if (qEnvironmentVariableIsSet("TESSARY_UPDATE_GOLDEN"))
        writeFileAtomically(golden, page.toUtf8());
    QFile file(golden);
    // A new case stops here until its golden file exists.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(page, QString::fromUtf8(file.readAll()));
    EXPECT_FALSE(page.contains(QStringLiteral("<script"), Qt::CaseInsensitive));

    // The skip leaves the test at once, so it stands after the comparisons, which then run on
    // machines without xmllint too.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/xmllint")))
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed; the markup was not checked";
    // The linter reads the golden file from disk, not the page in memory. Its findings apply to
    // the page because the two were compared above.
    const CommandResult lint = ProcessToolRunner().run(
        QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), golden}, 60);
    EXPECT_EQ(lint.status, 0) << lint.error.toStdString();
    // libxml2's HTML parser predates these HTML5 elements; any other complaint is a fault.
    static const QRegularExpression html5(
        QStringLiteral("HTML parser error : Tag (main|header|nav|section|details|summary|footer) invalid$"));
    // xmllint also prints source excerpts and marker lines, so only lines that carry a parser
    // message are judged. One ending in "Tag nav invalid" is accepted, while the same message
    // about an unlisted tag fails the test.
    for (const QString &line : lint.error.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("parser error")) || line.contains(QStringLiteral("parser warning"))) {
            EXPECT_TRUE(html5.match(line).hasMatch()) << line.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, RecoveryKitGuideGoldenTest, ::testing::ValuesIn(kGoldenCases), [](const auto &test) {
    // GoogleTest allows no hyphens in test names, so "patcher-with-package" becomes
    // "patcherwithpackage". Two names that differ only in hyphens would collide.
    QString name = QString::fromLatin1(test.param.name);
    return name.remove(QLatin1Char('-')).toStdString();
});

TEST(RecoveryKitGuideTest, EscapesValuesButNotApostrophes)
{
    Facts facts = baseFacts();
    facts.targetName = QStringLiteral("A&B <x> \"q\" it's");
    const QString page = RecoveryKitGuide::html(facts, fixtureGuide());
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>macOS A&amp;B &lt;x&gt; &quot;q&quot; it's</h1>")));
    // Looks through the whole page, so a second place that printed the target name unescaped would
    // be caught as well.
    EXPECT_FALSE(page.contains(QStringLiteral("<x>")));
}

TEST(RecoveryKitGuideTest, RouteFlagsFollowTheKeyAndThePatcher)
{
    struct Case
    {
        const char *name;
        std::optional<QString> route;
        bool withPatcher;
        bool openCoreBadges;
        bool badgeRow;
        bool rootPatches;
    };
    // A patcher without a route shows all three parts. A key the guide lacks gives the same result
    // as no route: the badge row alone. The root patches do not depend on the badges, as
    // "postInstall" has the former without the latter.
    const Case cases[] = {
        {"unknown", std::nullopt, false, false, true, false},
        {"patcher without route is oclp", std::nullopt, true, true, true, true},
        {"installed", QStringLiteral("installed"), false, false, false, false},
        {"postInstall is an OpenCore route", QStringLiteral("postInstall"), false, false, false, true},
        {"silicon", QStringLiteral("silicon"), false, false, true, false},
        {"a key the guide lacks", QStringLiteral("future"), false, false, true, false},
    };
    for (const Case &test : cases) {
        Facts facts = baseFacts();
        facts.guideRoute = test.route;
        if (test.withPatcher)
            facts.patcher = patcher(true, false);
        const QString page = RecoveryKitGuide::html(facts, fixtureGuide());
        // Comparing contains() with the flag checks absence as strictly as presence.
        EXPECT_EQ(page.contains(QStringLiteral("EFI not confirmed")), test.openCoreBadges) << test.name;
        EXPECT_EQ(page.contains(QStringLiteral("badge-row")), test.badgeRow) << test.name;
        EXPECT_EQ(page.contains(QStringLiteral("Root-patch downloads")), test.rootPatches) << test.name;
    }
}

// A kit without the package is told to get one only where a reviewed package could have been had;
// where this version reviewed none, it says so and links the releases.
TEST(RecoveryKitGuideTest, AKitWithoutThePackageSaysWhyItLacksIt)
{
    const QString getIt = QStringLiteral("Get and verify the official package before relying on offline recovery.");
    const QString notReviewed = QString::fromUtf8(kNoReviewedPatcherPackage);
    // Including both quotes makes the whole link address match, so a longer address that merely
    // begins the same way does not count.
    const QString releases = QStringLiteral("href=\"") + QString::fromLatin1(kPatcherReleasesPage) + QLatin1Char('"');
    const struct
    {
        const char *name;
        bool withPatcher;
        bool unreviewed;
        bool asksForIt;
        bool saysNoneReviewed;
    } cases[] = {
        {"no reviewed release covers the target", false, false, true, false},
        {"this version reviewed no package", false, true, false, true},
        {"an offer whose package was not saved", true, false, true, false},
    };
    for (const auto &test : cases) {
        Facts facts = baseFacts();
        facts.guideRoute = QStringLiteral("oclp");
        facts.packageUnreviewed = test.unreviewed;
        // The offer is present but names no package file, so the page must still report the kit as
        // incomplete.
        if (test.withPatcher)
            facts.patcher = patcher(false, false);
        const QString page = RecoveryKitGuide::html(facts, fixtureGuide());
        EXPECT_TRUE(page.contains(QStringLiteral("Offline kit incomplete — OCLP package missing."))) << test.name;
        // The closing tag in front ties the advice to the end of the bold text, so the same
        // sentence elsewhere on the page would not satisfy the check.
        EXPECT_EQ(page.contains(QStringLiteral("</strong> ") + getIt), test.asksForIt) << test.name;
        EXPECT_EQ(page.contains(notReviewed), test.saysNoneReviewed) << test.name;
        EXPECT_EQ(page.contains(releases), test.saysNoneReviewed) << test.name;
        // The hand-off points to a verified package only in a kit that holds one.
        EXPECT_FALSE(page.contains(QStringLiteral("install the verified OCLP package"))) << test.name;
        EXPECT_TRUE(page.contains(QStringLiteral("On the preparation Mac, install OpenCore Legacy Patcher if needed "
                                                 "(this kit holds no verified package of it).")))
            << test.name;
    }
    // The counterpart to the loop: once the package is included, the verified wording must appear.
    // Without this, a reworded page could pass the negative check above unnoticed.
    Facts included = baseFacts();
    included.guideRoute = QStringLiteral("oclp");
    included.patcher = patcher(true, false);
    EXPECT_TRUE(RecoveryKitGuide::html(included, fixtureGuide())
                    .contains(QStringLiteral("On the preparation Mac, install the verified OCLP package if needed.")));
}

TEST(RecoveryKitGuideTest, PlanLinkKeepsLettersAndEncodesTheRest)
{
    struct Case
    {
        QString name;
        std::optional<QString> link;
    };
    // Letters of any script, digits, hyphens, underscores and dots stay; other characters become
    // percent-encoded UTF-8 bytes, so a space gives %20 and the emoji gives four groups. The
    // extension must be .html in any letter case. Names with a slash, a backslash, a line feed or
    // leading double dots yield no link, and neither do the empty name and "START HERE.html".
    const Case cases[] = {
        {QStringLiteral("Plan (copy).html"), QStringLiteral("./Plan%20%28copy%29.html")},
        {QStringLiteral("PLAN.HTML"), QStringLiteral("./PLAN.HTML")},
        {QStringLiteral("Plan-für_Zoë 2.html"), QStringLiteral("./Plan-für_Zoë%202.html")},
        {QStringLiteral("計画.html"), QStringLiteral("./計画.html")},
        {QStringLiteral("a+b&c.html"), QStringLiteral("./a%2Bb%26c.html")},
        {QStringLiteral("😀.html"), QStringLiteral("./%F0%9F%98%80.html")},
        {QStringLiteral("START HERE.html"), std::nullopt},
        {QStringLiteral("plan.htm"), std::nullopt},
        {QStringLiteral("sub/plan.html"), std::nullopt},
        {QStringLiteral("..plan.html"), std::nullopt},
        {QStringLiteral("back\\slash.html"), std::nullopt},
        {QStringLiteral("line\nfeed.html"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &test : cases)
        EXPECT_EQ(RecoveryKitGuide::localPlanLink(test.name), test.link) << test.name.toStdString();

    // A refused name must reach the page as a plain notice that sends the reader to the folder.
    Facts facts = baseFacts();
    facts.planFileName = QStringLiteral("plan.htm");
    EXPECT_TRUE(
        RecoveryKitGuide::html(facts, fixtureGuide())
            .contains(QStringLiteral("<p>Saved-plan link unavailable. Open the HTML plan from this folder.</p>")));
}

} // namespace
} // namespace corbelan
