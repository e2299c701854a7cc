/*
 * Checks what the scanner reports about Apple's full-installer catalog, the installer apps in a
 * folder and the state of the patcher, with prepared tool output and a temporary directory in
 * place of the real ones. A test first inserts responses and writes files, then calls scanner(),
 * which builds a scanner over those paths and the shared runner. Responses are looked up by
 * command line, so the key constants tie each prepared output to one tool run. Several tests put
 * malformed or oversized property lists beside a valid installer, so that one scan has to skip the
 * bad ones and still list the good one.
 */
#include "media/InstallerAndPatcherScanner.h"

#include "TestPaths.h"
#include "core/CpuTime.h"
#include "core/foundation/DeepPropertyList.h"
#include "core/foundation/PeakMemory.h"
#include "core/foundation/SmallStack.h"
#include "media/AppleInstallerVerification.h"
#include "testing/FixtureToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corbelan {
namespace {

// Responses are keyed by the program path and its arguments joined by single spaces, so these
// strings have to equal the command lines the scanner runs. If the scanner's arguments change, the
// matching key has to change too, or the prepared output is no longer found.
const QString kPkgutilKey = QStringLiteral("/usr/sbin/pkgutil --pkg-info-plist com.dortania.opencore-legacy-patcher");
const QString kVersionKey = QStringLiteral("/usr/sbin/nvram 4D1FDA02-38C7-4A6A-9CC6-4BCCA8B30102:OCLP-Version");
const QString kModelKey = QStringLiteral("/usr/sbin/nvram 4D1FDA02-38C7-4A6A-9CC6-4BCCA8B30102:OCLP-Model");
const QString kCatalogKey = QStringLiteral("/usr/sbin/softwareupdate --list-full-installers");

// Returns a fixture's bytes. ADD_FAILURE is used because the ASSERT macros return without a value
// and so don't compile in a function that returns one. After a failed open, readAll() on the
// unopened file yields an empty array, so the test is marked failed but carries on.
QByteArray fixture(const QString &relativePath)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/")) + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << relativePath.toStdString();
    return file.readAll();
}

// A run that ended with exit code 0 and left no error text. The tables below fill the same three
// fields by position: exit code or a CommandResult constant, output, error text.
CommandResult success(const QByteArray &output)
{
    return {0, output, {}};
}

// An XML property list of one dictionary; each value is written as given (already a plist element).
QByteArray plist(const QList<std::pair<QString, QString>> &entries)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto &[key, element] : entries)
        xml += "<key>" + key.toUtf8() + "</key>" + element.toUtf8() + "\n";
    return xml + "</dict>\n</plist>\n";
}

// Makes a string element for plist(). Neither function escapes XML, so a key or a value holding &
// or < would make the document malformed.
QString text(const QString &value)
{
    return QStringLiteral("<string>%1</string>").arg(value);
}

// Creates the parent folders first, so one call can lay down a path deep inside an app bundle.
// WriteOnly truncates an existing file, which the test that swaps a disk image relies on: 100
// bytes written over 4096 leave a file of 100. The file is closed on return, so a later scan reads
// complete contents. A failed ASSERT returns from this function only; the calling test is marked
// failed but runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// googletest builds a new fixture object for every test, so files and responses don't carry over
// from one test to the next. The temporary directory is deleted with the object.
class InstallerAndPatcherScannerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    // This folder doesn't exist until a test writes into it. The patch record and the patcher app
    // lie beside it, not in it, so a scan for installers doesn't meet them.
    QString applications() const { return m_root.filePath(QStringLiteral("Applications")); }
    QString record() const { return m_root.filePath(QStringLiteral("OpenCore-Legacy-Patcher.plist")); }
    QString patcherApp() const { return m_root.filePath(QStringLiteral("OpenCore-Patcher.app")); }

    // Built anew on each call but over the same runner, so a test can replace a response between
    // two calls and have the next scan see it.
    InstallerAndPatcherScanner scanner() const
    {
        return InstallerAndPatcherScanner(m_runner, applications(), record(), patcherApp());
    }

    // An installer app with the given bundle identifier and platform version, and a disk image
    // of `imageBytes` bytes unless that is negative.
    void makeApp(const QString &name, const QString &identifier, const QString &version, qint64 imageBytes = -1)
    {
        const QString app = applications() + QLatin1Char('/') + name;
        writeFile(app + QStringLiteral("/Contents/Info.plist"),
                  plist({{QStringLiteral("CFBundleIdentifier"), text(identifier)},
                         {QStringLiteral("DTPlatformVersion"), text(version)}}));
        // Zero still creates an (empty) image file. With the default of -1 there is none, and the
        // scanner then reports sizeBytes as nullopt.
        if (imageBytes >= 0)
            writeFile(app + QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg"), QByteArray(imageBytes, '\0'));
    }

    QTemporaryDir m_root;
    std::shared_ptr<FixtureToolRunner> m_runner = std::make_shared<FixtureToolRunner>();
};

// ---- Apple's full-installer catalog

TEST_F(InstallerAndPatcherScannerTest, ParsesTheCatalogListing)
{
    const auto installers = InstallerAndPatcherScanner::parseFullInstallers(
        QString::fromUtf8(fixture(QStringLiteral("softwareupdate/list-full-installers.txt"))));
    // Ventura 13.6.6 stands here twice on purpose: the parser keeps repeated entries. The
    // comparison also covers the order of the list.
    const QList<AppleFullInstaller> expected{
        {QStringLiteral("macOS Sonoma"), QStringLiteral("14.4.1"), QStringLiteral("23E224"), 13'454'147'584},
        {QStringLiteral("macOS Ventura"), QStringLiteral("13.6.6"), QStringLiteral("22G630"), 12'203'363'328},
        {QStringLiteral("macOS Ventura"), QStringLiteral("13.6.6"), QStringLiteral("22G630"), 12'203'363'328},
        {QStringLiteral("macOS Monterey"), QStringLiteral("12.7.4"), QStringLiteral("21H1123"), 12'408'637'440},
        {QStringLiteral("macOS Big Sur"), QStringLiteral("11.7.10"), QStringLiteral("20G1427"), 12'416'489'472},
        {QStringLiteral("macOS Catalina"), QStringLiteral("10.15.7"), QStringLiteral("19H15"), 8'248'985'600},
    };
    EXPECT_EQ(installers, expected);
}

// Each line is cut into pieces at a comma and a space, and each piece into key and value at a
// colon and a space. That is why a tab after the colon spoils the Title field, while extra blanks
// around a value are trimmed. The fields may come in another order, but a line without Build, or
// with Name in place of Title, gives no entry.
TEST_F(InstallerAndPatcherScannerTest, CatalogLineRules)
{
    // Sizes are multiplied by 1024 and have to fit a qint64: 9007199254740991 KiB gives
    // 9,223,372,036,854,774,784 bytes, 1,023 below the maximum, while one KiB more would be 2^63
    // and is refused. The number has to be whole, above zero and directly followed by KiB; a
    // leading plus is accepted.
    const struct
    {
        const char *line;
        std::optional<AppleFullInstaller> entry;
    } cases[] = {
        {"Title: macOS Sonoma, Version: 14.4.1, Size: 13138816KiB, Build: 23E224",
         AppleFullInstaller{"macOS Sonoma", "14.4.1", "23E224", 13'454'147'584}},
        {"* Title: A, Version: 1, Size: 9007199254740991KiB, Build: B",
         AppleFullInstaller{"A", "1", "B", 9'223'372'036'854'774'784}},
        {"* Title: A, Version: 1, Size: 9007199254740992KiB, Build: B", std::nullopt},
        {"* Title: A, Version: 1, Size: +2KiB, Build: B", AppleFullInstaller{"A", "1", "B", 2048}},
        {"* Title: A, Version: 1, Size: -2KiB, Build: B", std::nullopt},
        {"* Title: A, Version: 1, Size: KiB, Build: B", std::nullopt},
        {"* Title: A, Version: 1, Size: 1.5KiB, Build: B", std::nullopt},
        {"* Title: A, Version: 1, Size: 0KiB, Build: B", std::nullopt},
        {"* Title: A, Version: 1, Size: 12 KiB, Build: B", std::nullopt},
        {"* Title: A, Version: 1, Size: 12, Build: B", std::nullopt},
        {"* Title: A, Version: 1, Size: 12KiB", std::nullopt},
        // Empty values are accepted; a later piece with the same key wins.
        {"Title: , Version: , Build: , Size: 1KiB", AppleFullInstaller{"", "", "", 1024}},
        {"Title: A, Version: 1, Build: B1, Size: 1KiB, Build: B2", AppleFullInstaller{"A", "1", "B2", 1024}},
        {"\t* Title:  A\t, Version: 1, Build: B, Size: 1KiB", AppleFullInstaller{"A", "1", "B", 1024}},
        {"* Title:\tA, Version: 1, Build: B, Size: 1KiB", std::nullopt},
        // A piece with a second ": " is no field.
        {"Title: macOS: Sonoma, Version: 1, Build: B, Size: 1KiB", std::nullopt},
        {"Version: 1, Build: B, Size: 1KiB, Name: A", std::nullopt},
    };
    for (const auto &entry : cases) {
        const auto parsed = InstallerAndPatcherScanner::parseFullInstallers(QString::fromUtf8(entry.line));
        // Comparing with a list of one entry also checks that the line didn't yield a second one.
        if (entry.entry)
            EXPECT_EQ(parsed, QList<AppleFullInstaller>{*entry.entry}) << entry.line;
        else
            EXPECT_TRUE(parsed.isEmpty()) << entry.line;
    }
}

TEST_F(InstallerAndPatcherScannerTest, ReadsOnlyTheFirstTwoHundredCatalogLines)
{
    // A blank line follows each entry, so 201 entries take 402 lines. Getting 200 back shows that
    // blank lines don't count towards the limit; if they did, the listing would be cut after entry
    // 100.
    QString output;
    for (int line = 1; line <= 201; ++line)
        output += QStringLiteral("* Title: macOS %1, Version: 14.%1, Size: 1KiB, Build: B%1\n\n").arg(line);
    const auto installers = InstallerAndPatcherScanner::parseFullInstallers(output);
    ASSERT_EQ(installers.size(), 200);
    EXPECT_EQ(installers.last().build, QStringLiteral("B200"));
}

// The exit code is judged before the output: the timed-out case and the one with exit code 1 carry
// the complete listing and still give the unreachable message. A run that succeeds without
// yielding an entry comes back as a ToolFailure with its own message, not as an empty list.
TEST_F(InstallerAndPatcherScannerTest, CatalogRunReportsFailuresWithTheirMessages)
{
    const QString unreachable =
        QStringLiteral("Apple’s installer list couldn’t be reached. Check your internet connection and try again.");
    const QString empty = QStringLiteral("Apple didn’t list any full installers for this Mac.");
    const QByteArray listing = fixture(QStringLiteral("softwareupdate/list-full-installers.txt"));
    const struct
    {
        CommandResult result;
        std::optional<QString> failure;
        // Compared only when failure is nullopt; the zeros in the failing cases are fillers.
        qsizetype count;
    } cases[] = {
        {success(listing), std::nullopt, 6},
        {{CommandResult::kTimedOut, listing, QStringLiteral("timed out")}, unreachable, 0},
        {{1, listing, QStringLiteral("failed")}, unreachable, 0},
        {{CommandResult::kLaunchFailed, {}, QStringLiteral("no such file")}, unreachable, 0},
        {success(fixture(QStringLiteral("softwareupdate/list-full-installers-timeout.txt"))), empty, 0},
    };
    for (const auto &entry : cases) {
        // Every case uses the same key, so this replaces the response of the case before.
        m_runner->responses.insert(kCatalogKey, entry.result);
        const auto outcome = scanner().appleFullInstallers();
        if (entry.failure) {
            // std::get throws when the variant holds the other alternative, so the held type is
            // asserted first.
            ASSERT_TRUE(std::holds_alternative<ToolFailure>(outcome));
            EXPECT_EQ(std::get<ToolFailure>(outcome).message, *entry.failure);
        } else {
            ASSERT_TRUE(std::holds_alternative<QList<AppleFullInstaller>>(outcome));
            EXPECT_EQ(std::get<QList<AppleFullInstaller>>(outcome).size(), entry.count);
        }
    }
}

// ---- Installer apps

TEST_F(InstallerAndPatcherScannerTest, ExaminesOnlyTheFirstSixteenInstallerNames)
{
    // Numbers are padded to two digits so that sorting by name follows the index; unpadded, 10 to
    // 19 would sort before 2 and a different sixteen would be examined. Apps 17 to 20 are valid,
    // so the limit alone keeps them out. The fifth app uses up its place although it is rejected,
    // which leaves fifteen results.
    for (int index = 1; index <= 20; ++index) {
        const QString identifier = index == 5 ? QStringLiteral("com.example.NotAnInstaller")
                                              : QStringLiteral("com.apple.InstallAssistant.macOS14");
        makeApp(QStringLiteral("Install macOS Test %1.app").arg(index, 2, 10, QLatin1Char('0')), identifier,
                QStringLiteral("14.%1").arg(index));
    }
    const auto installers = scanner().localInstallers();
    QStringList names;
    for (const LocalInstaller &installer : installers)
        names.append(installer.name);
    QStringList expected;
    for (int index = 1; index <= 16; ++index) {
        if (index != 5)
            expected.append(QStringLiteral("Install macOS Test %1").arg(index, 2, 10, QLatin1Char('0')));
    }
    EXPECT_EQ(names, expected) << "the invalid fifth app leaves a gap; the seventeenth stays out";
}

TEST_F(InstallerAndPatcherScannerTest, ListsOnlyAppleInstallersNamedInstallMacOS)
{
    // Three apps pass, and the others each break one rule. El Capitan's name has another
    // beginning, the lower-case name shows that the match is case-sensitive, and Folder lacks the
    // .app ending. Other has a bundle identifier outside com.apple.InstallAssistant, Broken is no
    // property list, and Array has an array at its root where a dictionary is needed.
    makeApp(QStringLiteral("Install macOS Sequoia.app"), QStringLiteral("com.apple.InstallAssistant.Seed.macOS15"),
            QStringLiteral("15.0"), 2048);
    makeApp(QStringLiteral("Install macOS Zeta.app"), QStringLiteral("com.apple.InstallAssistant.x"),
            QStringLiteral("99"));
    makeApp(QStringLiteral("Install macOS alpha.app"), QStringLiteral("com.apple.InstallAssistant.x"),
            QStringLiteral("98"));
    makeApp(QStringLiteral("Install OS X El Capitan.app"), QStringLiteral("com.apple.InstallAssistant.ElCapitan"),
            QStringLiteral("10.11"));
    makeApp(QStringLiteral("Install macOS Other.app"), QStringLiteral("com.apple.Other"), QStringLiteral("14"));
    makeApp(QStringLiteral("install macOS Lower.app"), QStringLiteral("com.apple.InstallAssistant.x"),
            QStringLiteral("14"));
    makeApp(QStringLiteral("Install macOS Folder"), QStringLiteral("com.apple.InstallAssistant.x"),
            QStringLiteral("14"));
    writeFile(applications() + QStringLiteral("/Install macOS Broken.app/Contents/Info.plist"),
              QByteArray("not a property list"));
    writeFile(applications() + QStringLiteral("/Install macOS Array.app/Contents/Info.plist"),
              QByteArray("<plist version=\"1.0\"><array><string>x</string></array></plist>"));

    const QString folder = applications();
    const QList<LocalInstaller> expected{
        {folder + QStringLiteral("/Install macOS Sequoia.app"), QStringLiteral("Install macOS Sequoia"),
         QStringLiteral("15.0"), 2048},
        // Plain code-point order: capital Z before lower-case a.
        {folder + QStringLiteral("/Install macOS Zeta.app"), QStringLiteral("Install macOS Zeta"), QStringLiteral("99"),
         std::nullopt},
        {folder + QStringLiteral("/Install macOS alpha.app"), QStringLiteral("Install macOS alpha"),
         QStringLiteral("98"), std::nullopt},
    };
    EXPECT_EQ(scanner().localInstallers(), expected);
}

// Info.plist files nested 1,000 to 100,000 arrays deep, in both formats, read on a thread with the
// 512 KiB stack of a macOS worker: the scan skips them and lists the installer beside them.
TEST_F(InstallerAndPatcherScannerTest, DeeplyNestedInfoPlistsAreSkippedOnASmallStack)
{
    // With the six deep files and the quoted one below, this makes eight names, and Sonoma sorts
    // last. It stays within the sixteen names a scan examines; adding more than eight files that
    // sort before it would push it out and fail the test for another reason.
    makeApp(QStringLiteral("Install macOS Sonoma.app"), QStringLiteral("com.apple.InstallAssistant.macOS14"),
            QStringLiteral("14.4"));
    for (const int count : {1000, 20000, 100000}) {
        writeFile(applications() + QStringLiteral("/Install macOS Deep XML %1.app/Contents/Info.plist").arg(count),
                  deepInfoPlistXml(count));
        writeFile(applications() + QStringLiteral("/Install macOS Deep binary %1.app/Contents/Info.plist").arg(count),
                  deepInfoPlistBinary(count));
    }
    // 3 MB whose arrays stand after a single-quoted attribute holding '>': a scan that skipped
    // quoted text once let them through to a parser that nested them.
    writeFile(applications() + QStringLiteral("/Install macOS Quoted.app/Contents/Info.plist"),
              decoyedArraysXml(XmlDecoy::ArraysInsideAttribute, 200000));
    QList<LocalInstaller> installers;
    ASSERT_TRUE(onSmallStack([&] { installers = scanner().localInstallers(); }));
    ASSERT_EQ(installers.size(), 1);
    EXPECT_EQ(installers.first().name, QStringLiteral("Install macOS Sonoma"));
}

// The same Info.plist at a sane depth is read: the refusal is about the nesting alone.
TEST_F(InstallerAndPatcherScannerTest, AnInfoPlistNestedWithinTheLimitIsRead)
{
    // Listing both also shows that the helpers' documents carry a bundle identifier the scan
    // accepts.
    writeFile(applications() + QStringLiteral("/Install macOS Nested.app/Contents/Info.plist"), deepInfoPlistXml(20));
    writeFile(applications() + QStringLiteral("/Install macOS Nested binary.app/Contents/Info.plist"),
              deepInfoPlistBinary(20));
    EXPECT_EQ(scanner().localInstallers().size(), 2);
}

// Info.plist files of a few kilobytes whose objects refer to the same objects over and over, which
// would unfold into gigabytes, are skipped within a second of processor time and far below 64 MB,
// measured from the kernel's counters for this process; Apple's installer beside them is listed.
TEST_F(InstallerAndPatcherScannerTest, InfoPlistsThatUnfoldIntoGigabytesAreSkippedQuickly)
{
    writeFile(applications() + QStringLiteral("/Install macOS Sonoma.app/Contents/Info.plist"),
              fixture(QStringLiteral("plist/installer-info.bplist")));
    for (const NamedPropertyList &hostile : unfoldingBinaries())
        writeFile(applications() + QStringLiteral("/Install macOS %1.app/Contents/Info.plist").arg(hostile.name),
                  hostile.document);

    QList<LocalInstaller> installers;
    std::chrono::milliseconds processorTime{};
    // The processor time is taken inside the memory measurement, so both figures describe the same
    // single scan. The time limit is scaled by sanitizerCostFactor(); the memory limit is not.
    const std::optional<qint64> growth = peakMemoryGrowth(
        [&] { processorTime = cpuTimeOf([&] { installers = scanner().localInstallers(); }, CpuClock::Process); });
    ASSERT_EQ(installers.size(), 1);
    EXPECT_EQ(installers.first().name, QStringLiteral("Install macOS Sonoma"));
    EXPECT_EQ(installers.first().version, QStringLiteral("14.4"));
    EXPECT_LT(processorTime, std::chrono::milliseconds(1000) * sanitizerCostFactor());
    // The growth is empty when it couldn't be measured, so it has to be asserted before it is
    // dereferenced.
    ASSERT_TRUE(growth) << "the peak of resident memory could not be reset";
    EXPECT_LT(*growth, qint64{64} * 1024 * 1024);
}

// Neither a property list that once aborted the process (a NUL in a string or key) nor a FIFO in
// the Info.plist's place, which would block an ordinary open forever, stops the scan.
TEST_F(InstallerAndPatcherScannerTest, UnreadableInfoPlistsAreSkipped)
{
    makeApp(QStringLiteral("Install macOS Sequoia.app"), QStringLiteral("com.apple.InstallAssistant.Seed.macOS15"),
            QStringLiteral("15.0"));
    writeFile(applications() + QStringLiteral("/Install macOS NulString.app/Contents/Info.plist"),
              fixture(QStringLiteral("plist/nul-in-string.plist")));
    writeFile(applications() + QStringLiteral("/Install macOS NulKey.app/Contents/Info.plist"),
              fixture(QStringLiteral("plist/nul-in-key.bplist")));
    // The folder is made by hand because writeFile() would put a regular file in the FIFO's place.
    // Nothing opens the FIFO for writing, which is what would keep an ordinary read-only open
    // waiting. The encoded path is a temporary that lives until mkfifo() has returned, so
    // constData() stays valid for the call.
    const QString fifoApp = applications() + QStringLiteral("/Install macOS Fifo.app/Contents");
    ASSERT_TRUE(QDir().mkpath(fifoApp));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoApp + QStringLiteral("/Info.plist")).constData(), 0600), 0);

    const QList<LocalInstaller> installers = scanner().localInstallers();
    ASSERT_EQ(installers.size(), 1);
    EXPECT_EQ(installers.first().name, QStringLiteral("Install macOS Sequoia"));
}

TEST_F(InstallerAndPatcherScannerTest, PrefersTheVerifiedVersionWhileTheImageIsUnchanged)
{
    makeApp(QStringLiteral("Install macOS Sonoma.app"), QStringLiteral("com.apple.InstallAssistant.macOS14"),
            QStringLiteral("14.4"), 4096);
    // The verified version is recorded with the app's path and the image's size and modification
    // date. The date therefore has to be read after makeApp() has written the image. While these
    // still match, 14.4.1 replaces the 14.4 of the Info.plist.
    const QString app = applications() + QStringLiteral("/Install macOS Sonoma.app");
    const auto modified = AppleInstallerVerification::sharedSupportModificationDate(app);
    ASSERT_TRUE(modified.has_value());
    AppleInstallerVerification::recordVerifiedVersion(app, 4096, *modified, QStringLiteral("14.4.1"));

    auto installers = scanner().localInstallers();
    ASSERT_EQ(installers.size(), 1);
    EXPECT_EQ(installers.first().version, QStringLiteral("14.4.1"));
    EXPECT_EQ(installers.first().sizeBytes, 4096);

    // A different image falls back to the Info.plist's version.
    writeFile(app + QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg"), QByteArray(100, '\0'));
    // The recorded size of 4096 no longer matches the 100 bytes on disk, so the result doesn't
    // depend on whether the two writes share a timestamp.
    installers = scanner().localInstallers();
    ASSERT_EQ(installers.size(), 1);
    EXPECT_EQ(installers.first().version, QStringLiteral("14.4"));
    EXPECT_EQ(installers.first().sizeBytes, 100);
}

TEST_F(InstallerAndPatcherScannerTest, AMissingApplicationsFolderHoldsNothing)
{
    // Nothing was written below applications() in this test, so the folder doesn't exist; the scan
    // answers with an empty list, not an error.
    EXPECT_TRUE(scanner().localInstallers().isEmpty());
}

// ---- Patcher status

TEST_F(InstallerAndPatcherScannerTest, ReadsEveryPatcherSource)
{
    // Each source fills its own fields: pkgutil the installed version and time, nvram the booted
    // version and model, the record the root patch fields, and the app's Info.plist appVersion.
    // The install time becomes a UTC QDateTime, while rootPatchedAt stays the text found in the
    // record.
    m_runner->responses.insert(kPkgutilKey, success(fixture(QStringLiteral("pkgutil/pkg-info-plist-patcher.plist"))));
    m_runner->responses.insert(kVersionKey, success(fixture(QStringLiteral("nvram/oclp-version.txt"))));
    m_runner->responses.insert(kModelKey, success(fixture(QStringLiteral("nvram/oclp-model.txt"))));
    writeFile(record(), fixture(QStringLiteral("oclp/root-patch-record.plist")));
    writeFile(patcherApp() + QStringLiteral("/Contents/Info.plist"),
              plist({{QStringLiteral("CFBundleShortVersionString"), text(QStringLiteral("1.4.3"))}}));

    PatcherStatus expected;
    expected.installedVersion = QStringLiteral("1.4.3");
    expected.installedAt = QDateTime::fromSecsSinceEpoch(1712345678, Qt::UTC);
    expected.appVersion = QStringLiteral("1.4.3");
    expected.bootedVersion = QStringLiteral("2.0.2");
    expected.bootedModel = QStringLiteral("MacBookPro11,1");
    expected.rootPatchVersion = QStringLiteral("1.4.3");
    expected.rootPatchedAt = QStringLiteral("April 05, 2024 @ 10:14:38");
    expected.rootPatchOS = QStringLiteral("23.4 (23E214)");
    expected.rootPatchSets = {QStringLiteral("Intel Ivy Bridge Graphics"), QStringLiteral("Legacy Wireless")};
    const PatcherStatus status = scanner().patcherStatus();
    EXPECT_EQ(status, expected);
    // Both values are cut out of rootPatchOS: from 23.4 (23E214), the part before the brackets is
    // the Darwin version and the part inside them is the build.
    EXPECT_EQ(status.rootPatchBuild(), QStringLiteral("23E214"));
    EXPECT_EQ(status.rootPatchDarwin(), QStringLiteral("23.4"));
}

TEST_F(InstallerAndPatcherScannerTest, NothingReadableLeavesEveryFieldAbsent)
{
    // Both prepared runs end with exit code 1 and hand over their text as an error, not as output.
    // The model variable has no response, and neither the record nor the app exists. Comparing
    // with a default PatcherStatus covers all fields at once.
    m_runner->responses.insert(
        kPkgutilKey, {1, {}, QString::fromUtf8(fixture(QStringLiteral("pkgutil/pkg-info-plist-missing-error.txt")))});
    m_runner->responses.insert(kVersionKey,
                               {1, {}, QString::fromUtf8(fixture(QStringLiteral("nvram/missing-error.txt")))});
    EXPECT_EQ(scanner().patcherStatus(), PatcherStatus());
}

TEST_F(InstallerAndPatcherScannerTest, PropertyListsHoldingNulLeaveTheirFieldsAbsent)
{
    // Three readers meet a NUL here: those of pkgutil's output, of the record and of the app's
    // Info.plist. The nvram variables get no response, so they can't fill a field either.
    m_runner->responses.insert(kPkgutilKey, success(fixture(QStringLiteral("plist/nul-in-string.plist"))));
    writeFile(record(), fixture(QStringLiteral("plist/nul-in-key.plist")));
    writeFile(patcherApp() + QStringLiteral("/Contents/Info.plist"),
              fixture(QStringLiteral("plist/nul-in-string.bplist")));
    EXPECT_EQ(scanner().patcherStatus(), PatcherStatus());
}

// The value is what follows the tab after the variable's name, trimmed and cut to 64 characters,
// so 70 come back as 64. Without a tab, or with only white space after it, the value is absent.
// The exit code counts first: the run that ended with 1 is ignored although its output is well
// formed.
TEST_F(InstallerAndPatcherScannerTest, NvramValueRules)
{
    const QString vendor = QStringLiteral("4D1FDA02-38C7-4A6A-9CC6-4BCCA8B30102:OCLP-Version");
    const QString longValue = QString(70, QLatin1Char('v'));
    const struct
    {
        CommandResult result;
        std::optional<QString> value;
    } cases[] = {
        {success(fixture(QStringLiteral("nvram/oclp-version.txt"))), QStringLiteral("2.0.2")},
        {success(fixture(QStringLiteral("nvram/oclp-version-no-tab.txt"))), std::nullopt},
        {success((vendor + QStringLiteral("\t \t\n")).toUtf8()), std::nullopt},
        {success((vendor + QStringLiteral("\t") + longValue).toUtf8()), QString(64, QLatin1Char('v'))},
        {success((vendor + QStringLiteral("\t 2.0.2 \n\n")).toUtf8()), QStringLiteral("2.0.2")},
        {{1, (vendor + QStringLiteral("\t2.0.2")).toUtf8(), {}}, std::nullopt},
        {{CommandResult::kTimedOut, {}, QStringLiteral("timed out")}, std::nullopt},
    };
    for (const auto &entry : cases) {
        m_runner->responses.insert(kVersionKey, entry.result);
        EXPECT_EQ(scanner().patcherStatus().bootedVersion, entry.value) << entry.result.output.toStdString();
    }
}

TEST_F(InstallerAndPatcherScannerTest, ValuesOfTheWrongTypeCountAsAbsent)
{
    // The integer version is refused, not turned into text, while the install time may be a real:
    // 1712345678.5 seconds become 1712345678500 ms. One bad field doesn't spoil the other from the
    // same list.
    m_runner->responses.insert(
        kPkgutilKey, success(plist({{QStringLiteral("pkg-version"), QStringLiteral("<integer>2</integer>")},
                                    {QStringLiteral("install-time"), QStringLiteral("<real>1712345678.5</real>")}})));
    // Keys of the record that aren't metadata name patch sets. These four are metadata, so
    // rootPatchSets stays empty, and the one with a usable type and a field of its own, OpenCore
    // Legacy Patcher, gives rootPatchVersion.
    writeFile(record(), plist({{QStringLiteral("OS Version"), QStringLiteral("<integer>23</integer>")},
                               {QStringLiteral("Time Patched"), QStringLiteral("<date>2024-04-05T10:14:38Z</date>")},
                               {QStringLiteral("OpenCore Legacy Patcher"), text(QStringLiteral("1.4.3"))},
                               {QStringLiteral("PatcherSupportPkg"), text(QStringLiteral("1.4.9"))}}));
    writeFile(patcherApp() + QStringLiteral("/Contents/Info.plist"),
              plist({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("<true/>")}}));

    const PatcherStatus status = scanner().patcherStatus();
    EXPECT_EQ(status.installedVersion, std::nullopt);
    EXPECT_EQ(status.installedAt, QDateTime::fromMSecsSinceEpoch(1712345678500, Qt::UTC))
        << "a fractional install time keeps its fraction";
    EXPECT_EQ(status.appVersion, std::nullopt);
    EXPECT_EQ(status.rootPatchOS, std::nullopt);
    EXPECT_EQ(status.rootPatchedAt, std::nullopt);
    EXPECT_EQ(status.rootPatchVersion, QStringLiteral("1.4.3"));
    EXPECT_TRUE(status.rootPatchSets.isEmpty()) << "only metadata keys";
    EXPECT_FALSE(status.isBootedThroughOpenCore());
}

} // namespace
} // namespace corbelan
