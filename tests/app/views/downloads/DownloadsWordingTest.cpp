/*
 * Checks the titles, sentences and yes-or-no answers that the downloads view gets from a set of
 * free functions. Small builders make offered installers, installer apps and patcher releases in
 * memory; the tests pass these in and compare the returned text, flag or optional. Where several
 * inputs interact, a local table lists the combinations and one loop walks it, with the row's name
 * or inputs added to the failure message. Where age or "Today" matters, the current time is an
 * argument, and tests that compare written-out dates set the locale first. The last test turns to
 * the link constants and checks their schemes.
 */
#include "views/downloads/DownloadsWording.h"

#include "app/views/ViewTesting.h"
#include "compat/engine/Release.h"
#include "media/DownloadPolicy.h"
#include "views/common/OfficialLinks.h"

#include <QLocale>
#include <QUrl>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace DownloadsWording;

// Name and size are fixed, so two offers made here can differ by version and build alone, which is
// what the matching and identifier tests rely on.
AppleFullInstaller apple(const QString &version, const QString &build)
{
    // The size is in bytes and is shown in decimal units: 13'300'000'000 / 1'000'000'000 gives the
    // "13.3 GB" expected from appleInstallerLine.
    return AppleFullInstaller{QStringLiteral("macOS Sonoma"), version, build, 13'300'000'000};
}

// A version of std::nullopt stands for an app whose version is unknown. That differs from an empty
// string, and the tests below keep the two apart.
LocalInstaller local(const QString &name, std::optional<QString> version)
{
    // The path is built from the name, so "Install macOS Sonoma 2" gets a path of its own and can
    // sit beside "Install macOS Sonoma" with the same version.
    return LocalInstaller{QStringLiteral("/Applications/") + name + QStringLiteral(".app"), name, std::move(version),
                          std::nullopt};
}

TEST(DownloadsWording, AppleListHeaderFollowsTheListState)
{
    // The four rows are the full set of combinations of the two flags. A running check wins over
    // everything else: both rows with checking set give the same title, whether or not a list is
    // there.
    const struct
    {
        bool checking;
        bool hasList;
        const char *title;
    } cases[] = {{false, false, "Check Apple’s List"},
                 {false, true, "Check Again"},
                 {true, false, "Checking…"},
                 {true, true, "Checking…"}};
    // The titles hold a curly apostrophe and an ellipsis, so they are decoded as UTF-8 before the
    // comparison. The two flags in the message identify the failing row.
    for (const auto &c : cases)
        EXPECT_EQ(appleCheckTitle(c.checking, c.hasList), QString::fromUtf8(c.title)) << c.checking << c.hasList;
    EXPECT_EQ(appleCheckedLine(std::nullopt), QStringLiteral("Not checked"));
    // Nine is when a list arrived; ten is both the later request and the current time. Having the
    // request and the current time on one day is what makes the line say "Today".
    const QDateTime nine(QDate(2026, 3, 1), QTime(9, 0));
    const QDateTime ten(QDate(2026, 3, 1), QTime(10, 0));
    // Just the fixed start is compared, because the time after it is written by the locale and
    // this test does not set one.
    EXPECT_TRUE(appleCheckedLine(nine).startsWith("From Software Update, checked "));
    // Asked for and no list came: the line says when; a list got earlier still counts first.
    EXPECT_EQ(appleCheckedLine(std::nullopt, ten, ten), QStringLiteral("Checked Today, ")
                                                            + QLocale().toString(QTime(10, 0), QLocale::ShortFormat)
                                                            + QStringLiteral(" · no list"));
    // The request at ten brought nothing new, but the list from nine is still there, so the line
    // keeps naming its source instead of saying "no list".
    EXPECT_TRUE(appleCheckedLine(nine, ten, ten).startsWith("From Software Update, checked "));
}

TEST(DownloadsWording, AnOfferedInstallerIsInApplicationsOnlyForTheSameVersion)
{
    // The second app has no version on purpose: it is the one that an offer with an empty version
    // could wrongly match if unknown and empty were treated alike.
    const QList<LocalInstaller> installers{local(QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.6")),
                                           local(QStringLiteral("Install macOS Ventura"), std::nullopt)};
    EXPECT_TRUE(inApplications(apple(QStringLiteral("14.6"), QStringLiteral("23G80")), installers));
    // Versions are compared whole. "14.6" is a prefix of "14.6.1", and a prefix match would report
    // the newer offer as already present.
    EXPECT_FALSE(inApplications(apple(QStringLiteral("14.6.1"), QStringLiteral("23G93")), installers));
    // An app whose version is unknown never stands for an offer.
    EXPECT_FALSE(inApplications(apple(QString(), QStringLiteral("X")), installers));
    EXPECT_EQ(appleInstallerLine(apple(QStringLiteral("14.6"), QStringLiteral("23G80"))),
              QStringLiteral("macOS Sonoma 14.6 · build 23G80 · 13.3 GB"));
}

TEST(DownloadsWording, IdentifiersStayUniqueWhenAppleListsTwoBuildsOfOneVersion)
{
    // Version 14.6 appears twice with different builds and 13.6.9 once, with the single one in
    // between, so a repeat has to be found across the list and not just between neighbours.
    const QList<AppleFullInstaller> offered{apple(QStringLiteral("14.6"), QStringLiteral("23G80")),
                                            apple(QStringLiteral("13.6.9"), QStringLiteral("22G830")),
                                            apple(QStringLiteral("14.6"), QStringLiteral("23G81"))};
    // A suffix is the version alone until that version repeats; then both holders get their build,
    // not just the later one. The results keep the order of the offers. The extra parentheses stop
    // the preprocessor from splitting the braced list into several macro arguments at its commas.
    EXPECT_EQ(appleIdentifierSuffixes(offered), (QStringList{"14.6-23G80", "13.6.9", "14.6-23G81"}));

    // Installed apps are told apart by name instead of build. The two 14.6 apps become version
    // plus name, and the app without a version falls back to its name.
    const QList<LocalInstaller> installers{local(QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.6")),
                                           local(QStringLiteral("Install macOS Sonoma 2"), QStringLiteral("14.6")),
                                           local(QStringLiteral("Install macOS Ventura"), std::nullopt)};
    EXPECT_EQ(localIdentifierSuffixes(installers),
              (QStringList{"14.6-Install macOS Sonoma", "14.6-Install macOS Sonoma 2", "Install macOS Ventura"}));
    // An unknown version is left out with no trailing space or placeholder; a known one is
    // appended after the app's name.
    EXPECT_EQ(localInstallerLine(installers.at(2)), QStringLiteral("Install macOS Ventura"));
    EXPECT_EQ(localInstallerLine(installers.at(0)), QStringLiteral("Install macOS Sonoma 14.6"));
}

TEST(DownloadsWording, HostNoteNamesTheMacTheListIsFor)
{
    // This sentence is expected twice below. It speaks of "the Mac you entered" because there is
    // no model identifier to put in its place.
    const QString entered = QStringLiteral(
        "Apple’s list is for this Mac, not the Mac you entered. Overview shows which macOS suits that Mac.");
    // The second and fourth arguments differ between these two calls and the text does not:
    // without a model identifier, the first argument being true decides the sentence.
    EXPECT_EQ(hostNote(true, false, std::nullopt, false), entered);
    EXPECT_EQ(hostNote(true, true, std::nullopt, true), entered);
    // With a model identifier the sentence names it, and the rest of the wording stays the same.
    EXPECT_EQ(hostNote(true, true, QStringLiteral("iMac14,2"), true),
              QStringLiteral("Apple’s list is for this Mac, not iMac14,2. Overview shows which macOS suits that Mac."));
    // Once the first argument is false the identifier is no longer named, though it is still
    // passed in. The last argument then chooses between the "depends on this" wording and the
    // short sentence.
    EXPECT_TRUE(hostNote(false, true, QStringLiteral("iMac14,2"), true).startsWith("Apple’s list depends on this"));
    EXPECT_EQ(hostNote(false, true, QStringLiteral("iMac14,2"), false),
              QStringLiteral("Apple’s list is for this Mac."));
}

TEST(DownloadsWording, AppleProgressElapsedAndBar)
{
    using Phase = AppleInstallerDownloadStatus::Phase;
    // Line and bar are decided separately. The line asks whether there is a percentage; the bar
    // also looks at the phase, so the last row reports 70 percent and still expects no determinate
    // bar.
    const struct
    {
        Phase phase;
        // Zero and missing are different answers: 0 is a reported value and gets a determinate
        // bar, while std::nullopt says that nothing measurable was provided.
        std::optional<int> percent;
        // Whole seconds, split into minutes and seconds without padding: 125 is 2 * 60 + 5, so "2m
        // 5s". Minutes do not roll over into hours, so 3600 reads "60m 0s".
        int elapsed;
        const char *line;
        bool determinate;
    } cases[] = {
        {Phase::Downloading, 40, 125, "2m 5s elapsed · Progress reported by Apple for this stage.", true},
        {Phase::Downloading, 0, 59, "0m 59s elapsed · Progress reported by Apple for this stage.", true},
        {Phase::Connecting, std::nullopt, 0, "0m 0s elapsed · Apple has not provided a measurable percentage.", false},
        // A percentage while assembling is reported, but drawn as an indeterminate bar.
        {Phase::Processing, 70, 3600, "60m 0s elapsed · Progress reported by Apple for this stage.", false},
    };
    // A new status is made for each row, so a percentage from one row cannot leak into the next.
    // The elapsed values all differ, which lets them name the row in a failure.
    for (const auto &c : cases) {
        AppleInstallerDownloadStatus status;
        status.phase = c.phase;
        status.percent = c.percent;
        status.elapsed = c.elapsed;
        EXPECT_EQ(elapsedLine(status), QString::fromUtf8(c.line)) << c.elapsed;
        EXPECT_EQ(showsPercent(status), c.determinate) << c.elapsed;
    }
    // The title normally follows the phase. A text passed as the second argument replaces it, so a
    // stop request shows at once even though the phase still says Processing.
    AppleInstallerDownloadStatus status;
    status.phase = Phase::Processing;
    EXPECT_EQ(fetchTitle(status, std::nullopt), QStringLiteral("Assembling macOS installer…"));
    EXPECT_EQ(fetchTitle(status, QStringLiteral("Stopping Apple’s download request…")),
              QStringLiteral("Stopping Apple’s download request…"));
}

// The publication date is the same for each offer, so tests that compare release facts can share
// one expected opening.
PatcherDownloadOffer offer(const QString &version, const QString &channel)
{
    PatcherDownloadOffer offer;
    offer.version = version;
    offer.channel = channel;
    // The date is stored as year-month-day text. releaseFacts has to turn it into the reader's
    // form, here "Aug 1, 2025".
    offer.publishedAt = QStringLiteral("2025-08-01");
    return offer;
}

TEST(DownloadsWording, OnlyExactlyStableIsAStableChannel)
{
    // The channel must equal "stable" exactly. Anything unrecognised counts as a prerelease, so a
    // new or misspelt channel does not pass as stable.
    EXPECT_FALSE(isPrerelease(offer(QStringLiteral("2.4.1"), QStringLiteral("stable"))));
    // These values rule out case folding ("Stable", "STABLE") and trimming ("stable " with its
    // trailing space), and show that an empty channel is a prerelease too.
    for (const char *channel : {"Stable", "STABLE", "beta", "", "stable "})
        EXPECT_TRUE(isPrerelease(offer(QStringLiteral("2.4.1"), QString::fromUtf8(channel)))) << channel;
}

TEST(DownloadsWording, ReleaseFactsNameTheCoveredMajors)
{
    // The expected dates are in American English. The scope object needs a name: a temporary would
    // be destroyed at the end of this statement, before the first comparison.
    testing::LocaleScope locale(testing::americanEnglish());
    // Versions 10.15 and 13 are left out on purpose, so that the tests can reach the fallback from
    // name to number.
    const QList<Release> releases{
        {26, QStringLiteral("Tahoe")}, {15, QStringLiteral("Sequoia")}, {11, QStringLiteral("Big Sur")}};
    // Scope and review date can be missing independently, and each drives its own part of the
    // sentence. The scope holds doubles because 10.15 has to fit beside whole numbers.
    const auto reviewed = [](std::optional<QList<double>> scope, std::optional<QString> reviewedAt) {
        return ReviewedPatcherRelease{QStringLiteral("2.4.1"), QStringLiteral("stable"), QStringLiteral("2025-08-01"),
                                      std::move(scope), std::move(reviewedAt)};
    };
    const QString published = QStringLiteral("Published Aug 1, 2025 on Dortania’s GitHub");
    // The scope is reduced to its lowest and highest entry, whatever the order: {15, 11, 26} gives
    // 11 to 26, so "Big Sur–Tahoe" with 15 unnamed. Equal ends, as in {15, 15}, collapse to one
    // name, and an empty scope drops the part altogether. The review part needs a review date, so
    // a release without one ends after its scope.
    const struct
    {
        const char *name;
        std::optional<ReviewedPatcherRelease> release;
        QString facts;
    } cases[] = {
        {"range by names", reviewed(QList<double>{15, 11, 26}, QStringLiteral("2026-02-14")),
         published + " · covers macOS Big Sur–Tahoe · reviewed by Tessary Feb 14, 2026."},
        {"one entry", reviewed(QList<double>{15}, std::nullopt), published + " · covers macOS Sequoia."},
        {"equal ends", reviewed(QList<double>{15, 15}, std::nullopt), published + " · covers macOS Sequoia."},
        {"unknown major as a number", reviewed(QList<double>{10.15, 11}, std::nullopt),
         published + " · covers macOS 10.15–Big Sur."},
        {"empty scope", reviewed(QList<double>{}, std::nullopt), published + "."},
        {"not reviewed", std::nullopt, published + "."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(releaseFacts(offer(QStringLiteral("2.4.1"), QStringLiteral("stable")), c.release, releases), c.facts)
            << c.name;
    // An unlisted major is written as a plain whole number, "13" and not "13.0", although the
    // scope stores doubles.
    EXPECT_EQ(majorName(13, releases), QStringLiteral("13"));
}

TEST(DownloadsWording, ReleaseStatusIsFreshForUnderADay)
{
    testing::LocaleScope locale(testing::americanEnglish());
    // The current time is fixed and handed to releaseStatus, so the ages below are exact to the
    // second and do not depend on when the test runs.
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    const auto snapshotAt = [](const QDateTime &checkedAt) { return OfficialReleaseSnapshot{checkedAt, {}, {}}; };
    // One day is 86,400 seconds, and the limit itself is already stale: an age of 86,399 is
    // "Newest", 86,400 is "Last checked". A time 60 seconds ahead is not counted as fresh either.
    const struct
    {
        const char *name;
        std::optional<OfficialReleaseSnapshot> snapshot;
        bool error;
        // A missing value means that no status line is expected at all, which is the result when
        // the first check failed and there is no earlier snapshot. With an older snapshot, an
        // error still leaves the "Last checked" line.
        std::optional<QString> startsWith;
    } cases[] = {
        {"never checked", std::nullopt, false, QStringLiteral("Not checked · Reviewed releases shown")},
        {"failed first check", std::nullopt, true, std::nullopt},
        {"86,399 s", snapshotAt(now.addSecs(-86'399)), false, QStringLiteral("Newest releases, checked ")},
        {"86,400 s", snapshotAt(now.addSecs(-86'400)), false, QStringLiteral("Last checked ")},
        {"in the future", snapshotAt(now.addSecs(60)), false, QStringLiteral("Last checked ")},
        {"stale with an error", snapshotAt(now.addDays(-3)), true, QStringLiteral("Last checked ")},
    };
    for (const auto &c : cases) {
        const std::optional<QString> status = releaseStatus(c.snapshot, c.error, now);
        // Presence is asserted before the text is read. Past this point both optionals are filled
        // or both are empty, so checking status alone is enough to dereference the two.
        ASSERT_EQ(status.has_value(), c.startsWith.has_value()) << c.name;
        if (status) {
            EXPECT_TRUE(status->startsWith(*c.startsWith)) << c.name << " " << status->toStdString();
        }
    }
    EXPECT_TRUE(releaseStatus(snapshotAt(now.addDays(-2)), false, now)
                    ->endsWith(". This may be out of date; check again for the newest."));
    // While a check runs the title says so, even with a snapshot present; otherwise the snapshot
    // decides between the first check and a repeat.
    EXPECT_EQ(releaseCheckTitle(false, false), QStringLiteral("Check GitHub"));
    EXPECT_EQ(releaseCheckTitle(false, true), QStringLiteral("Check Again"));
    EXPECT_EQ(releaseCheckTitle(true, true), QStringLiteral("Checking…"));
}

TEST(DownloadsWording, ReleaseNotesOnlyForUnreviewedReleasesOnTheOfficialReleasePages)
{
    const QString tag = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/");
    const auto upstream = [](const QString &version, bool prerelease, const QString &page) {
        return UpstreamPatcherRelease{version, prerelease, QDateTime(QDate(2025, 9, 1), QTime(8, 0), Qt::UTC), page};
    };
    // The reviewed entry has another channel than the stable release in the first row below, so
    // the row passes only if releases are matched by version and the channel is ignored.
    const QList<ReviewedPatcherRelease> reviewed{{QStringLiteral("2.4.1"), QStringLiteral("prerelease"),
                                                  QStringLiteral("2025-08-01"), std::nullopt, std::nullopt}};
    // The refused pages each break one part of the address. "github.com.example" starts with the
    // right host name, and the dot segments start with the right path: four steps up from
    // ".../releases/tag/" lead to "/evil". Comparing the beginning of the text would let both
    // through.
    const struct
    {
        const char *name;
        UpstreamPatcherRelease release;
        bool reviewed;
        bool notes;
    } cases[] = {
        // Reviewed under another channel: still reviewed, so no link.
        {"reviewed", upstream("2.4.1", false, tag + "2.4.1"), true, false},
        {"official page", upstream("2.5.0", false, tag + "2.5.0"), false, true},
        {"plain http",
         upstream("2.5.0", false, "http://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.5.0"), false,
         false},
        {"another host",
         upstream("2.5.0", false, "https://github.com.example/dortania/OpenCore-Legacy-Patcher/releases/x"), false,
         false},
        {"outside the releases", upstream("2.5.0", false, "https://github.com/dortania/other/releases/tag/2.5.0"),
         false, false},
        {"dot segments", upstream("2.5.0", false, tag + "../../../../evil"), false, false},
        {"another scheme", upstream("2.5.0", false, "javascript:alert(1)"), false, false},
    };
    for (const auto &c : cases) {
        // Just the stable slot of the snapshot is filled, so exactly one line must come back. The
        // size is asserted first because first() needs a non-empty list.
        const QList<UpstreamLine> lines = upstreamLines(OfficialReleaseSnapshot{QDateTime(), c.release, std::nullopt},
                                                        reviewed, DownloadPolicy::official());
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_EQ(lines.first().reviewed, c.reviewed) << c.name;
        // The mark follows the review and not the link: the unreviewed rows with a refused page
        // still expect Info.
        EXPECT_EQ(lines.first().mark, c.reviewed ? GlyphMark::Check : GlyphMark::Info) << c.name;
        EXPECT_EQ(lines.first().releaseNotes.has_value(), c.notes) << c.name;
    }
    testing::LocaleScope locale(testing::americanEnglish());
    // With both slots filled, the stable line comes before the prerelease line, and each gets its
    // own review wording: 2.4.1 is in the reviewed list and 2.5.0b1 is not.
    const QList<UpstreamLine> both =
        upstreamLines(OfficialReleaseSnapshot{QDateTime(), upstream("2.4.1", false, tag + "2.4.1"),
                                              upstream("2.5.0b1", true, tag + "2.5.0b1")},
                      reviewed, DownloadPolicy::official());
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(0).text, QStringLiteral("Stable: 2.4.1, published Sep 1, 2025 · reviewed by Tessary"));
    EXPECT_EQ(both.at(1).text,
              QStringLiteral("Prerelease: 2.5.0b1, published Sep 1, 2025 · not reviewed by Tessary yet, "
                             "so it isn’t offered for download here"));
}

TEST(DownloadsWording, PackageDownloadLinesAndTheInstalledPatcher)
{
    // A total of 0 means the size is not known. It becomes 1.0, so the bar's range is not zero; a
    // real total such as 2000 passes through unchanged.
    EXPECT_EQ(downloadBarTotal(PatcherDownloader::State::downloading(10, 0)), 1.0);
    EXPECT_EQ(downloadBarTotal(PatcherDownloader::State::downloading(10, 2000)), 2000.0);
    // Verifying still counts as downloading, although the bytes have arrived; a failure ends it.
    EXPECT_TRUE(isDownloading(PatcherDownloader::State::verifying()));
    EXPECT_FALSE(isDownloading(PatcherDownloader::State::failed(QStringLiteral("x"))));

    // The app's own version is the fallback: 2.3.0 is shown until installedVersion is set, and
    // from then on 2.4.1 wins. The line disappears when the first argument is true or when neither
    // version is known.
    PatcherStatus patcher;
    patcher.appVersion = QStringLiteral("2.3.0");
    EXPECT_EQ(installedPatcherLine(false, patcher), QStringLiteral("Installed: OCLP 2.3.0 · Offline package separate"));
    patcher.installedVersion = QStringLiteral("2.4.1");
    EXPECT_EQ(installedPatcherLine(false, patcher), QStringLiteral("Installed: OCLP 2.4.1 · Offline package separate"));
    EXPECT_EQ(installedPatcherLine(true, patcher), std::nullopt);
    EXPECT_EQ(installedPatcherLine(false, PatcherStatus{}), std::nullopt);
}

TEST(OfficialLinks, EveryDocumentationLinkIsHttps)
{
    for (const char *address : {OfficialLinks::oclpBoot, OfficialLinks::oclpBuild, OfficialLinks::oclpPostInstall,
                                OfficialLinks::oclpInstaller, OfficialLinks::oclpReleases, OfficialLinks::appleDownload,
                                OfficialLinks::appleBootableInstaller, OfficialLinks::appleUpdate}) {
        // Strict mode rejects a malformed address instead of repairing it, so a typing error in a
        // constant shows up as an invalid URL here.
        const QUrl url(QString::fromLatin1(address), QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << address;
        EXPECT_EQ(url.scheme(), QStringLiteral("https")) << address;
    }
    // The privacy pane is a settings address, never a web page.
    EXPECT_EQ(QUrl(QString::fromLatin1(OfficialLinks::filesAndFoldersPrivacy)).scheme(),
              QStringLiteral("x-apple.systempreferences"));
}

} // namespace
} // namespace corbelan
