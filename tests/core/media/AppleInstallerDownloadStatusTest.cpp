/*
 * Tests how the output of Apple's installer download is turned into a phase and a percentage, and
 * the rules around such a download. A status object takes text line by line and carries its phase
 * from one line to the next, so the order of the lines matters. The policy functions are checked
 * separately: which versions may be requested and with what arguments, how much free space is
 * needed, how a failure is worded, and how soon the catalog may be fetched again.
 */
#include "media/AppleInstallerDownloadStatus.h"
#include "media/AppleInstallerCatalogCachePolicy.h"
#include "media/AppleInstallerFetchPolicy.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Phase = AppleInstallerDownloadStatus::Phase;

TEST(AppleInstallerDownloadStatus, PercentTable)
{
    struct Case
    {
        QString text;
        std::optional<int> percent;
    };
    // Here 2001 characters follow the percent sign and the number is no longer found, while the
    // last case, with 1990 after it, is. Only the end of a long text is searched.
    const QString farBack = QStringLiteral("Downloading: 42% ") + QString(2000, QLatin1Char('.'));
    // Fractions are cut off, not rounded: 45.67 gives 45 and 99.9 gives 99. Values above 100 give
    // nothing, even 100.5, and of several percentages the last one counts.
    const QList<Case> cases{
        {QStringLiteral("Downloading macOS Sonoma: 45.67 %"), 45},
        {QStringLiteral("Installing: 99.9%"), 99},
        {QStringLiteral("Downloading: 100%"), 100},
        {QStringLiteral("Downloading: 0%"), 0},
        {QStringLiteral("Downloading: 100.5 %"), std::nullopt},
        {QStringLiteral("Downloading: 250%"), std::nullopt},
        {QStringLiteral("Downloading: 1000%"), std::nullopt},
        {QStringLiteral("10% then 20%"), 20},
        {QStringLiteral("Downloading"), std::nullopt},
        {farBack, std::nullopt},
        {QStringLiteral("7%") + QString(1990, QLatin1Char('.')), 7},
    };
    // left(60) keeps the failure message short for the two long texts.
    for (const Case &entry : cases)
        EXPECT_EQ(AppleInstallerFetchPolicy::percent(entry.text), entry.percent) << qPrintable(entry.text.left(60));
}

TEST(AppleInstallerDownloadStatus, KeywordRulesMoveThePhase)
{
    struct Step
    {
        QString line;
        Phase phase;
        std::optional<int> percent;
    };
    // The steps build on each other. "Preparing again" can't take a running download back or clear
    // its 10 percent, but Downloading may follow Processing. Processing wins when a line names
    // both, as in "60% and extracting", and it drops the percentage. The word "installer" in the
    // first line doesn't count as installing, and a line without a keyword changes nothing.
    const QList<Step> steps{
        {QStringLiteral("Scanning for 14.4.1 installer"), Phase::Requesting, std::nullopt},
        {QStringLiteral("Preparing to download"), Phase::Preparing, std::nullopt},
        {QStringLiteral("Downloading: 10.00%"), Phase::Downloading, 10},
        {QStringLiteral("Preparing again"), Phase::Downloading, 10},
        {QStringLiteral("Finding more"), Phase::Downloading, 10},
        {QStringLiteral("Installing: 100.00%"), Phase::Processing, std::nullopt},
        {QStringLiteral("Downloading: 60% and extracting"), Phase::Processing, std::nullopt},
        {QStringLiteral("Downloading without a number"), Phase::Downloading, std::nullopt},
        {QStringLiteral("Install finished successfully"), Phase::Processing, std::nullopt},
        {QStringLiteral("Something else entirely"), Phase::Processing, std::nullopt},
    };
    AppleInstallerDownloadStatus status;
    // Set before the first line arrives, so the checks after the loop would notice if receive()
    // reset either value.
    status.elapsed = 12;
    status.waiting = true;
    for (const Step &step : steps) {
        status.receive(step.line);
        EXPECT_EQ(status.phase, step.phase) << qPrintable(step.line);
        EXPECT_EQ(status.percent, step.percent) << qPrintable(step.line);
    }
    EXPECT_EQ(status.elapsed, 12);
    EXPECT_TRUE(status.waiting);

    AppleInstallerDownloadStatus several;
    // One call may bring several lines, ended by a carriage return, a newline or both. They are
    // handled in turn, so the last one sets the result.
    several.receive(QStringLiteral("Scanning\rPreparing\r\nDownloading: 3%\n"));
    EXPECT_EQ(several.phase, Phase::Downloading);
    EXPECT_EQ(several.percent, 3);
    EXPECT_EQ(several.title(), QStringLiteral("Downloading from Apple…"));
    EXPECT_EQ(appleInstallerPhaseTable().fromRaw(QStringLiteral("verifying")), Phase::Verifying);
    // Raw phase names are matched with their case.
    EXPECT_EQ(appleInstallerPhaseTable().fromRaw(QStringLiteral("Verifying")), std::nullopt);
}

TEST(AppleInstallerFetchPolicy, VersionsAndArguments)
{
    // The last entry has a size of 0, so 13.6 is refused below although it is listed.
    const QList<AppleFullInstaller> listed{
        {QStringLiteral("macOS Sequoia"), QStringLiteral("15.1"), QStringLiteral("24B83"), 14'000'000'000},
        {QStringLiteral("macOS Catalina"), QStringLiteral("10.15.7"), QStringLiteral("19H15"), 8'000'000'000},
        {QStringLiteral("macOS Broken"), QStringLiteral("13.6"), QStringLiteral("22G120"), 0},
    };
    EXPECT_TRUE(AppleInstallerFetchPolicy::allowedVersion(QStringLiteral("15.1"), listed));
    EXPECT_TRUE(AppleInstallerFetchPolicy::allowedVersion(QStringLiteral("10.15.7"), listed));
    // Being listed isn't enough without an exact match: "15" doesn't stand for 15.1, and a
    // trailing newline isn't trimmed. 14.4.1 is well formed but not in the list.
    for (const char *refused : {"15", "15.1.2.3", "150.1", "15.1a", "15.1\n", "13.6", "14.4.1"})
        EXPECT_FALSE(AppleInstallerFetchPolicy::allowedVersion(QString::fromLatin1(refused), listed)) << refused;
    EXPECT_EQ(AppleInstallerFetchPolicy::arguments(QStringLiteral("15.1"), listed),
              (QStringList{QStringLiteral("--fetch-full-installer"), QStringLiteral("--full-installer-version"),
                           QStringLiteral("15.1")}));
    // A version that isn't allowed gives no arguments at all, so no command can be built from it.
    EXPECT_EQ(AppleInstallerFetchPolicy::arguments(QStringLiteral("15"), listed), std::nullopt);
    // A download needs more room than its own size: 13 billion bytes ask for 28 billion free.
    EXPECT_EQ(AppleInstallerFetchPolicy::requiredFreeBytes(13'000'000'000), 28'000'000'000);
}

TEST(AppleInstallerFetchPolicy, FailureWording)
{
    const QString eligibility = AppleInstallerFetchPolicy::humanFailure(QStringLiteral("Install failed: not found"));
    EXPECT_TRUE(eligibility.startsWith(QStringLiteral("Apple couldn't supply this installer")));
    // Letter case is ignored, and eligibility is tested before the connection: this text also
    // mentions the network, yet gets the eligibility wording.
    EXPECT_EQ(AppleInstallerFetchPolicy::humanFailure(QStringLiteral("This Mac is not COMPATIBLE, and no network")),
              eligibility);
    EXPECT_TRUE(AppleInstallerFetchPolicy::humanFailure(QStringLiteral("No space left on device"))
                    .startsWith(QStringLiteral("This Mac needs more free space")));
    const QString connection = AppleInstallerFetchPolicy::humanFailure(QStringLiteral("The request timed out."));
    EXPECT_TRUE(connection.startsWith(QStringLiteral("Apple's download lost its connection.")));
    EXPECT_EQ(AppleInstallerFetchPolicy::humanFailure(QStringLiteral("Internet offline")), connection);
    // Text that matches no known cause gets the general message.
    EXPECT_TRUE(AppleInstallerFetchPolicy::humanFailure(QStringLiteral("Error 42"))
                    .startsWith(QStringLiteral("Apple couldn't finish the download.")));
}

TEST(AppleInstallerFetchPolicy, FreeSpaceOfARealVolume)
{
    QTemporaryDir folder;
    const auto available = AppleInstallerFetchPolicy::availableForDownload(folder.path());
    ASSERT_TRUE(available.has_value());
    EXPECT_GE(*available, 0);
    // A path that doesn't exist gives no value, which is different from a full volume with 0 bytes
    // free.
    EXPECT_EQ(AppleInstallerFetchPolicy::availableForDownload(folder.filePath(QStringLiteral("missing/deeper"))),
              std::nullopt);
}

TEST(AppleInstallerCatalogCachePolicy, RefreshSpacing)
{
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    // Multiplying before the cast keeps the fraction: 4.9 seconds become 4900 milliseconds, not
    // 4000.
    const auto ago = [&now](double seconds) { return now.addMSecs(static_cast<qint64>(-seconds * 1000)); };
    using Policy = AppleInstallerCatalogCachePolicy;
    // With true as the last argument only the third time holds a refresh back: 4.9 seconds ago is
    // too recent, 5 is enough, and the second time may be just 1 second old.
    EXPECT_TRUE(Policy::shouldRefresh(now, std::nullopt, std::nullopt, true));
    EXPECT_FALSE(Policy::shouldRefresh(now, std::nullopt, ago(4.9), true));
    EXPECT_TRUE(Policy::shouldRefresh(now, ago(1), ago(5), true));
    EXPECT_TRUE(Policy::shouldRefresh(now, std::nullopt, std::nullopt, false));
    // With false both times count. A third time of 29 seconds ago blocks by itself; at 31 it no
    // longer does, and then the second time must be at least 600 seconds old, so 599 still blocks.
    EXPECT_FALSE(Policy::shouldRefresh(now, std::nullopt, ago(29), false));
    EXPECT_FALSE(Policy::shouldRefresh(now, ago(599), ago(31), false));
    EXPECT_TRUE(Policy::shouldRefresh(now, ago(600), ago(31), false));
}

} // namespace
} // namespace corbelan
