/*
 * Tests the inventory of launchd-style startup items, from property lists on disk to the
 * description shown for each one. A scan walks three folders in scope order, reads each acceptable
 * file and combines its keys with the names of running processes, a catalog of known labels and
 * the signature of the program. The tests run scan on a fixture tree and on temporary folders,
 * then call item, signer and the catalog directly to separate the rules. Signatures come from a
 * fixture whose answers can change between two scans, and process names from a made-up proc
 * folder, so little depends on the host.
 */
#include "health/StartupItemsInventory.h"

#include "CaseName.h"
#include "TestPaths.h"
#include "core/TestPrinters.h"
#include "health/StartupItemCatalog.h"
#include "platform/LinuxProcessTable.h"
#include "platform/UnsignedCodeSignatureChecking.h"
#include "testing/FixtureCodeSignatureChecking.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace corbelan;

namespace corbelan {
// Lives in corbelan because GoogleTest finds PrintTo through the namespace of its argument. The
// plist path isn't printed, so two items that differ there alone look the same in a failure
// message.
inline void PrintTo(const StartupItem &item, std::ostream *out)
{
    *out << "{" << item.label.toStdString() << " " << startupItemScopeTable().toRaw(item.scope).toStdString()
         << " program=" << item.program.value_or(QStringLiteral("-")).toStdString() << " load=" << item.runsAtLoad
         << " alive=" << item.keepsAlive << " scheduled=" << item.scheduled << " disabled=" << item.disabledInPlist
         << " exists=" << item.programExists << " running=" << item.isRunning
         << " vendor=" << item.vendor.value_or(QStringLiteral("-")).toStdString() << " "
         << startupItemCategoryTable().toRaw(item.category).toStdString() << " \"" << item.summary.toStdString()
         << "\"}";
}
} // namespace corbelan

namespace {

using Scope = StartupItem::Scope;
using Category = StartupItem::Category;

const QString kTree = (TestPaths::fixturesDir() + QStringLiteral("/startup-items"));
// Compared character by character, including the curly apostrophe.
const QString kMissingProgram =
    QStringLiteral("Its program is missing, so it can’t run. This is usually left behind by an app that was deleted.");

// Describes an item whose label isn't in the catalog and whose file sets no further keys. Each
// test then changes just the fields its property list affects, so a new field with another default
// has to be considered here first.
StartupItem expectedItem(const QString &label, Scope scope, const QString &plist)
{
    StartupItem item;
    item.label = label;
    item.scope = scope;
    item.plist = plist;
    item.category = Category::Other;
    item.summary = QStringLiteral("Background item “") + label + QStringLiteral("”.");
    return item;
}

TEST(StartupItemsInventory, FoldersFollowTheScopeOrder)
{
    const UnsignedCodeSignatureChecking signatures;
    const StartupItemsInventory inventory(QStringLiteral("/home/pat"), QStringLiteral("/"), signatures);
    // The home path prefixes the user's own folder and the root path the two shared ones. The
    // order matters as well, since scan returns items folder by folder.
    const QList<QPair<Scope, QString>> expected = {
        {Scope::UserAgent, QStringLiteral("/home/pat/Library/LaunchAgents")},
        {Scope::Agent, QStringLiteral("/Library/LaunchAgents")},
        {Scope::Daemon, QStringLiteral("/Library/LaunchDaemons")},
    };
    EXPECT_EQ(inventory.folders(), expected);
}

// XML and binary files in three folders; a .PLIST file, a subfolder, a text file, a broken file and a
// top-level array are all left out.
TEST(StartupItemsInventory, ScansTheFixtureTreeInFolderThenNameOrder)
{
    FixtureCodeSignatureChecking signatures;
    // Signed by a developer whose name merely begins with "Apple".
    signatures.subjects.insert(QStringLiteral("/bin/sh"),
                               QStringLiteral("Developer ID Application: Applesoft Inc (AB12CD34EF)"));
    // Both base folders point into the fixture tree, which keeps the host's own startup items out
    // of the result.
    const StartupItemsInventory inventory(kTree + QStringLiteral("/home"), kTree + QStringLiteral("/root"), signatures);
    const QString userAgents = kTree + QStringLiteral("/home/Library/LaunchAgents/");
    const QString agents = kTree + QStringLiteral("/root/Library/LaunchAgents/");
    const QString daemons = kTree + QStringLiteral("/root/Library/LaunchDaemons/");

    // Upper-case names sort first; "Program" that is not a string falls back to the arguments.
    StartupItem zeta =
        expectedItem(QStringLiteral("Zeta"), Scope::UserAgent, userAgents + QStringLiteral("Zeta.plist"));
    zeta.program = QStringLiteral("/bin/true");
    zeta.keepsAlive = true;
    zeta.disabledInPlist = true;
    zeta.programExists = true;

    // Binary; no label, so the file name gives it; a KeepAlive dictionary keeps it alive.
    StartupItem agent = expectedItem(QStringLiteral("com.example.agent"), Scope::UserAgent,
                                     userAgents + QStringLiteral("com.example.agent.plist"));
    // This is the program the signature fixture knows, and "sh" is among the running names below,
    // hence the vendor and the running flag.
    agent.program = QStringLiteral("/bin/sh");
    agent.runsAtLoad = true;
    agent.keepsAlive = true;
    agent.programExists = true;
    agent.isRunning = true;
    agent.vendor = QStringLiteral("Applesoft Inc");

    StartupItem keystone = expectedItem(QStringLiteral("com.google.keystone.agent"), Scope::UserAgent,
                                        userAgents + QStringLiteral("com.google.keystone.agent.plist"));
    // The file doesn't exist, yet the summary is the catalog's and not the one about a missing
    // program: a catalog match comes first.
    keystone.program = QStringLiteral("/Users/pat/Library/Google/GoogleSoftwareUpdate/GoogleSoftwareUpdate.bundle/"
                                      "Contents/Resources/GoogleSoftwareUpdateAgent.app/Contents/MacOS/"
                                      "GoogleSoftwareUpdateAgent");
    keystone.runsAtLoad = true;
    keystone.scheduled = true;
    keystone.vendor = QStringLiteral("Google");
    keystone.category = Category::Updater;
    keystone.summary = QStringLiteral("Google Software Update. Keeps Chrome and other Google apps current.");

    // The catalog's prefixes are case-sensitive; KeepAlive as a number counts as not kept alive.
    const StartupItem upperAdobe =
        expectedItem(QStringLiteral("com.Adobe.x"), Scope::Agent, agents + QStringLiteral("com.Adobe.x.plist"));

    // Binary; an empty argument list gives no program, an empty calendar list still schedules it.
    StartupItem adobe = expectedItem(QStringLiteral("com.adobe.acc.installer"), Scope::Agent,
                                     agents + QStringLiteral("com.adobe.acc.installer.plist"));
    adobe.scheduled = true;
    adobe.vendor = QStringLiteral("Adobe");
    adobe.category = Category::Helper;
    adobe.summary = QStringLiteral("Part of Adobe Creative Cloud: sign-in, updates, fonts and file sync. Several run "
                                   "all the time when Creative Cloud is installed.");

    // An Apple label on a program Apple did not sign is not Apple's.
    StartupItem fakeApple =
        expectedItem(QStringLiteral("com.apple.fake"), Scope::Daemon, daemons + QStringLiteral("com.apple.fake.plist"));
    fakeApple.program = QStringLiteral("/bin/sh");
    fakeApple.runsAtLoad = true;
    fakeApple.programExists = true;
    fakeApple.isRunning = true;
    fakeApple.vendor = QStringLiteral("Applesoft Inc");

    // Its program name is longer than a process's short name; the first 15 bytes match.
    StartupItem helper = expectedItem(QStringLiteral("org.example.helperdaemon"), Scope::Daemon,
                                      daemons + QStringLiteral("org.example.helperdaemon.plist"));
    helper.program = QStringLiteral("/Library/PrivilegedHelperTools/org.example.helperdaemon");
    // Running is decided by name alone, so an item can count as running even though its program
    // file is missing.
    helper.isRunning = true;
    helper.summary = kMissingProgram;

    // Linux keeps at most 15 bytes of a process name: "org.example.helperdaemon" becomes
    // "org.example.hel".
    const QSet<QString> running = {QStringLiteral("sh"), QStringLiteral("org.example.hel")};
    // Grouped by folder, then sorted by file name with upper case first, which puts "com.Adobe.x"
    // ahead of "com.adobe.acc.installer". The checks by index further down rely on these
    // positions.
    const QList<StartupItem> expected = {zeta, agent, keystone, upperAdobe, adobe, fakeApple, helper};
    EXPECT_EQ(inventory.scan(running), expected);

    // Apple's own signature, and only that, makes the Apple-labelled item Apple's.
    signatures.appleSigned.insert(QStringLiteral("/bin/sh"));
    // The same inventory sees the changed fixture, so signatures are looked up again in each scan.
    const QList<StartupItem> signedByApple = inventory.scan(running);
    ASSERT_EQ(signedByApple.size(), expected.size());
    EXPECT_EQ(signedByApple.at(5).category, Category::Apple);
    EXPECT_EQ(signedByApple.at(5).vendor, QStringLiteral("Apple"));
    // Item 1 runs the same program and gets the vendor, but its label isn't an Apple one, so its
    // category stays Other. The Apple category needs both the label and the signature.
    EXPECT_EQ(signedByApple.at(1).category, Category::Other);
    EXPECT_EQ(signedByApple.at(1).vendor, QStringLiteral("Apple"));
}

TEST(StartupItemsInventory, MissingFoldersGiveNoItems)
{
    const UnsignedCodeSignatureChecking signatures;
    const StartupItemsInventory inventory(QStringLiteral("/nonexistent/home"), QStringLiteral("/nonexistent/root"),
                                          signatures);
    // A folder that doesn't exist counts as empty and isn't an error.
    EXPECT_TRUE(inventory.scan({}).isEmpty());
    // A Linux system has none of the folders either.
    const StartupItemsInventory linux(QDir::homePath(), QStringLiteral("/"), signatures);
    // On a host that has one of these folders the result would depend on its contents, so the test
    // is skipped there.
    for (const auto &[scope, folder] : linux.folders()) {
        if (QFileInfo::exists(folder))
            GTEST_SKIP() << folder.toStdString() << " exists here";
    }
    EXPECT_TRUE(linux.scan({}).isEmpty());
}

// An XML property list of exactly `size` bytes.
QByteArray plistOfSize(qint64 size)
{
    // The padding is white space after the closing tag, which XML permits, so files of different
    // sizes hold the same item. The size must be at least the 118 bytes of the fixed text, or the
    // result is longer than asked.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Label</key>"
                            "<string>big</string></dict></plist>\n";
    return head + QByteArray(size - head.size(), ' ');
}

// Returns nothing because the ASSERT macros need a void function. A failed assertion leaves this
// helper but not its caller, which goes on with the file missing or incomplete. The parent folder
// must already exist.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(StartupItemsInventory, ReadsOnlyRegularFilesBelowTheSizeLimit)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("Library/LaunchAgents"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The limit is 256 KiB, or 262,144 bytes, and is exclusive: a file one byte shorter is read,
    // and one of exactly that size is left out.
    writeFile(folder + QStringLiteral("/a.plist"), plistOfSize(262'143));
    writeFile(folder + QStringLiteral("/b.plist"), plistOfSize(262'144));
    // Confirms that the second file sits exactly on the limit; otherwise its absence from the
    // result would prove nothing about the boundary.
    ASSERT_EQ(QFileInfo(folder + QStringLiteral("/b.plist")).size(), 262'144);
    // Opening a FIFO for reading would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/x.plist")).constData(), 0600), 0);
    // Reading this device never reaches an end. The link has a proper .plist name, so it can be
    // refused only by what it points to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/y.plist")));
    // A link to a regular file is followed.
    writeFile(home.filePath(QStringLiteral("target")), plistOfSize(300));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("target")), folder + QStringLiteral("/z.plist")));

    const UnsignedCodeSignatureChecking signatures;
    const StartupItemsInventory inventory(home.path(), QStringLiteral("/nonexistent"), signatures);
    // Reaching the next line is part of the test: a scan that opened the FIFO would hang here.
    const QList<StartupItem> items = inventory.scan({});
    QStringList files;
    for (const StartupItem &item : items)
        files.append(QFileInfo(item.plist).fileName());
    EXPECT_EQ(files, (QStringList{QStringLiteral("a.plist"), QStringLiteral("z.plist")}));
}

// One property list and the values expected from it. The four flags stand in the order load, keep
// alive, scheduled, disabled, which the rows below depend on because they are filled in by
// position.
struct KeyCase
{
    const char *name;
    QVariantMap plist;
    std::optional<QString> program;
    bool runsAtLoad;
    bool keepsAlive;
    bool scheduled;
    bool disabled;
};

// Without this GoogleTest would print the struct as raw bytes.
void PrintTo(const KeyCase &keyCase, std::ostream *out)
{
    *out << keyCase.name;
}

// Holds no state; it exists to tie the parameter type to the test.
class KeyTable : public testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyTable, ReadsTheKeysWithTheirTypes)
{
    const KeyCase &row = GetParam();
    // Calls the parser on a map directly, so the path needn't exist. The running set is empty and
    // there is no signer, which leaves the keys as the main input.
    const StartupItem item =
        StartupItemsInventory::item(row.plist, QStringLiteral("/L/com.example.x.plist"), Scope::Agent, {}, nullptr);
    EXPECT_EQ(item.program, row.program);
    EXPECT_EQ(item.runsAtLoad, row.runsAtLoad);
    EXPECT_EQ(item.keepsAlive, row.keepsAlive);
    EXPECT_EQ(item.scheduled, row.scheduled);
    EXPECT_EQ(item.disabledInPlist, row.disabled);
}

// Two different paths, so a row shows whether "Program" or "ProgramArguments" supplied the result.
const QString kOne = QStringLiteral("/opt/one");
const QString kTwo = QStringLiteral("/opt/two");

// The rows show that a key counts only with the type it should have: the text "true" doesn't
// switch on loading, and a KeepAlive of 1 doesn't keep an item alive. A KeepAlive dictionary does,
// even an empty one, and an empty calendar list still means scheduled. In the last row "Disabled"
// sets its own flag and leaves the load flag on.
INSTANTIATE_TEST_SUITE_P(
    StartupItemsInventory, KeyTable,
    testing::Values(
        KeyCase{"nothing", {}, std::nullopt, false, false, false, false},
        KeyCase{"program_wins",
                {{"Program", kOne}, {"ProgramArguments", QVariantList{kTwo}}},
                kOne,
                false,
                false,
                false,
                false},
        KeyCase{"program_not_a_string",
                {{"Program", QVariantList{kOne}}, {"ProgramArguments", QVariantList{kTwo, "-x"}}},
                kTwo,
                false,
                false,
                false,
                false},
        KeyCase{"arguments_empty", {{"ProgramArguments", QVariantList{}}}, std::nullopt, false, false, false, false},
        KeyCase{"arguments_not_strings",
                {{"ProgramArguments", QVariantList{qint64(1)}}},
                std::nullopt,
                false,
                false,
                false,
                false},
        KeyCase{"keep_alive_false", {{"KeepAlive", false}}, std::nullopt, false, false, false, false},
        KeyCase{"keep_alive_true", {{"KeepAlive", true}}, std::nullopt, false, true, false, false},
        KeyCase{"keep_alive_empty_conditions", {{"KeepAlive", QVariantMap{}}}, std::nullopt, false, true, false, false},
        KeyCase{"keep_alive_number", {{"KeepAlive", qint64(1)}}, std::nullopt, false, false, false, false},
        KeyCase{"interval", {{"StartInterval", qint64(600)}}, std::nullopt, false, false, true, false},
        KeyCase{"calendar_empty", {{"StartCalendarInterval", QVariantList{}}}, std::nullopt, false, false, true, false},
        KeyCase{
            "run_at_load_string", {{"RunAtLoad", QStringLiteral("true")}}, std::nullopt, false, false, false, false},
        KeyCase{"run_at_load_and_disabled",
                {{"RunAtLoad", true}, {"Disabled", true}},
                std::nullopt,
                true,
                false,
                false,
                true}),
    CaseName());

TEST(StartupItemsInventory, SummariesAndVendorsFromProgramAndSignature)
{
    QTemporaryDir apps;
    ASSERT_TRUE(apps.isValid());
    // Placed inside a bundle folder because the summary takes its name from there: "Example.app"
    // becomes "Part of Example."
    const QString helper = apps.filePath(QStringLiteral("Example.app/Contents/MacOS/helper"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(helper).path()));
    // The file is never run; it has to exist so that the item doesn't count as missing its
    // program.
    writeFile(helper, "#!/bin/sh\n");
    // Records each program the signer is asked about, so the test can also prove that no question
    // was put.
    QStringList asked;
    // Holds a reference to the list above, and the build helper in turn refers to this signer, so
    // all three have to stay in the same scope.
    const StartupItemsInventory::Signer signer = [&asked](const QString &program) {
        asked.append(program);
        return std::optional<SignerSummary>(SignerSummary{QStringLiteral("Example Ltd"), false});
    };
    const auto build = [&signer](const QString &label, const QString &program) {
        return StartupItemsInventory::item({{"Label", label}, {"Program", program}}, QStringLiteral("/L/x.plist"),
                                           Scope::UserAgent, {}, signer);
    };

    const StartupItem bundled = build(QStringLiteral("com.example.helper"), helper);
    EXPECT_EQ(bundled.summary, QStringLiteral("Part of Example."));
    EXPECT_EQ(bundled.vendor, QStringLiteral("Example Ltd"));
    // Asked exactly once, with the full path of the program.
    EXPECT_EQ(asked, QStringList{helper});

    // A missing program is never asked about.
    const StartupItem missing =
        build(QStringLiteral("com.example.helper"), QStringLiteral("/Applications/Example.app/Contents/MacOS/helper"));
    // The path lies in a bundle too, but a missing program outranks the "Part of" wording.
    EXPECT_EQ(missing.summary, kMissingProgram);
    EXPECT_EQ(missing.vendor, std::nullopt);
    EXPECT_EQ(asked.size(), 1);

    // A catalog row gives vendor, category and summary without asking the signature.
    const StartupItem zoom = build(QStringLiteral("us.zoom.ZoomDaemon"), helper);
    // The program is the same file as in the first case, for which the signer would have answered
    // "Example Ltd". The catalog's vendor shows which source comes first.
    EXPECT_EQ(zoom.vendor, QStringLiteral("Zoom"));
    EXPECT_EQ(zoom.category, Category::Updater);
    EXPECT_EQ(asked.size(), 1);
}

TEST(StartupItemsInventory, RunningProcessNamesComeFromTheProcessTable)
{
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    // Builds one process folder the way the kernel lays it out, with the name in "comm" followed
    // by a newline.
    const auto process = [&proc](int pid, const QByteArray &comm) {
        ASSERT_TRUE(QDir().mkpath(proc.filePath(QString::number(pid))));
        writeFile(proc.filePath(QString::number(pid) + QStringLiteral("/comm")), comm + '\n');
    };
    // Has no cmdline file, so the name from "comm" has to be enough.
    process(1, "launchd");
    // The kernel cut this one at 15 bytes; cmdline tells the whole name, which is cut again.
    process(2, "org.example.hel");
    // Arguments are separated by zero bytes, so the length is given outright; without it the array
    // would end at the first one. The 41 bytes are 37 for the path, one zero, two for "-x" and a
    // final zero.
    writeFile(proc.filePath(QStringLiteral("2/cmdline")),
              QByteArray("/usr/libexec/org.example.helperdaemon\0-x\0", 41));
    // A process with an empty name adds nothing to the set.
    process(3, "");
    // Not a number, so it mustn't be taken for a process.
    ASSERT_TRUE(QDir().mkpath(proc.filePath(QStringLiteral("self"))));

    LinuxProcessTable::Options options;
    options.procRoot = proc.path();
    const LinuxProcessTable table(options);
    EXPECT_EQ(StartupItemsInventory::runningProcessNames(table),
              (QSet<QString>{QStringLiteral("launchd"), QStringLiteral("org.example.hel")}));

    LinuxProcessTable::Options missing;
    missing.procRoot = proc.filePath(QStringLiteral("absent"));
    // An unreadable process folder gives an empty set, and then no item counts as running.
    EXPECT_TRUE(StartupItemsInventory::runningProcessNames(LinuxProcessTable(missing)).isEmpty());

    // This very test program is running.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The cut is made on UTF-8 bytes and not on characters, since the kernel's limit counts bytes.
    EXPECT_TRUE(StartupItemsInventory::runningProcessNames(LinuxProcessTable())
                    .contains(QString::fromUtf8(self.toUtf8().left(15))));
}

TEST(StartupItemCatalog, MatchesPrefixesCaseSensitivelyInTableOrder)
{
    // Adding or removing a catalog row means changing this number too.
    EXPECT_EQ(StartupItemCatalog::entries().size(), 28);
    // An absent vendor stands for a label with no catalog row. The last row is shorter than the
    // prefix that matches the one before it, and the row with "onedrive" differs from its
    // neighbour in case as well as length.
    const struct
    {
        const char *label;
        std::optional<QString> vendor;
        Category category;
    } cases[] = {
        {"com.adobe.acc.installer", QStringLiteral("Adobe"), Category::Helper},
        {"com.Adobe.x", std::nullopt, Category::Other},
        {"com.dortania.opencore-legacy-patcher.auto-patch", QStringLiteral("Dortania"), Category::Patcher},
        {"com.microsoft.OneDriveStandaloneUpdater", QStringLiteral("Microsoft"), Category::Sync},
        {"com.microsoft.onedrive", std::nullopt, Category::Other},
        {"org.wireshark.ChmodBPF", QStringLiteral("Wireshark"), Category::Security},
        {"com.spotify.webhelper", QStringLiteral("Spotify"), Category::Helper},
        {"com.spotify", std::nullopt, Category::Other},
    };
    for (const auto &row : cases) {
        const auto entry = StartupItemCatalog::describe(QString::fromUtf8(row.label));
        // A label without a row is turned into no vendor and the category Other, so hits and
        // misses can share one table.
        EXPECT_EQ(entry ? std::optional<QString>(entry->vendor) : std::nullopt, row.vendor) << row.label;
        EXPECT_EQ(entry ? entry->category : Category::Other, row.category) << row.label;
    }
}

TEST(StartupItemCatalog, GenericSummary)
{
    const QString label = QStringLiteral("com.example.x");
    EXPECT_EQ(
        StartupItemCatalog::genericSummary(label, QStringLiteral("/Applications/Foo.app/Contents/MacOS/foo"), true),
        QStringLiteral("Part of Foo."));
    // The flag says whether the program exists. It changes the sentence for the very same path.
    EXPECT_EQ(
        StartupItemCatalog::genericSummary(label, QStringLiteral("/Applications/Foo.app/Contents/MacOS/foo"), false),
        kMissingProgram);
    // The bundle test is case-sensitive.
    EXPECT_EQ(StartupItemCatalog::genericSummary(label, QStringLiteral("/Applications/Foo.APP/foo"), true),
              QStringLiteral("Background item “com.example.x”."));
    // An item that names no program isn't reported as missing one, even though the flag is false
    // here as well.
    EXPECT_EQ(StartupItemCatalog::genericSummary(label, std::nullopt, false),
              QStringLiteral("Background item “com.example.x”."));
}

TEST(StartupItemCatalog, OrganizationFromSubject)
{
    // The organization is what remains after the text up to the first colon and the closing
    // bracketed part are removed, then trimmed: "A: B: C (T)" gives "B: C". A closing bracket
    // without an opening one is kept as part of the name, and a subject with neither part is used
    // whole. If nothing remains, there is no organization.
    const struct
    {
        const char *subject;
        std::optional<QString> organization;
    } cases[] = {
        {"Developer ID Application: Example Ltd (AB12CD34EF)", QStringLiteral("Example Ltd")},
        {"  Example Ltd\t", QStringLiteral("Example Ltd")},
        {"Developer ID Application: Example Ltd)", QStringLiteral("Example Ltd)")},
        {"A: B: C (T)", QStringLiteral("B: C")},
        // A name is kept as written: only Apple's own signature makes code Apple's.
        {"Developer ID Application: Applesoft (T)", QStringLiteral("Applesoft")},
        {"Software Signing", QStringLiteral("Software Signing")},
        {"Developer ID Application:  (T)", std::nullopt},
    };
    for (const auto &row : cases)
        EXPECT_EQ(StartupItemCatalog::organization(QString::fromUtf8(row.subject)), row.organization) << row.subject;
}

TEST(StartupItemsInventory, SignerTrustsOnlyAppleOwnCodeAsApple)
{
    FixtureCodeSignatureChecking signatures;
    const QString own = QStringLiteral("/usr/libexec/own");
    const QString developer = QStringLiteral("/opt/developer");
    signatures.appleSigned.insert(own);
    // This subject would read as "Software Signing", but Apple's own signature is decided first
    // and gives the plain name "Apple".
    signatures.subjects.insert(own, QStringLiteral("Software Signing"));
    // The name begins with "Apple" and still has to come back unchanged, with the flag for Apple's
    // own code off.
    signatures.subjects.insert(developer, QStringLiteral("Developer ID Application: Apple Fans Ltd (T)"));
    EXPECT_EQ(StartupItemsInventory::signer(own, signatures), (SignerSummary{QStringLiteral("Apple"), true}));
    EXPECT_EQ(StartupItemsInventory::signer(developer, signatures),
              (SignerSummary{QStringLiteral("Apple Fans Ltd"), false}));
    // With neither an Apple signature nor a subject there is no signer at all, which differs from
    // a signer with an empty name.
    EXPECT_EQ(StartupItemsInventory::signer(QStringLiteral("/opt/unsigned"), signatures), std::nullopt);
    EXPECT_EQ(StartupItemsInventory::signer(own, UnsignedCodeSignatureChecking()), std::nullopt);
}

TEST(StartupItem, ScopeAndCategoryWording)
{
    // The raw words are fixed identifiers and match by exact case, so "Daemon" isn't found. The
    // titles and explanations below are separate wording for people to read.
    EXPECT_EQ(startupItemScopeTable().toRaw(Scope::UserAgent), QStringLiteral("userAgent"));
    EXPECT_EQ(startupItemScopeTable().fromRaw(QStringLiteral("daemon")), Scope::Daemon);
    EXPECT_EQ(startupItemScopeTable().fromRaw(QStringLiteral("Daemon")), std::nullopt);
    EXPECT_EQ(title(Scope::Agent), QStringLiteral("All users"));
    EXPECT_EQ(explanation(Scope::Daemon),
              QStringLiteral("Runs at startup, before anyone logs in, usually with administrator privileges."));
    EXPECT_EQ(startupItemCategoryTable().fromRaw(QStringLiteral("peripheral")), Category::Peripheral);
    EXPECT_EQ(title(Category::Security), QStringLiteral("Security / network"));
    EXPECT_EQ(title(Category::Other), QStringLiteral("Background item"));
}

} // namespace
