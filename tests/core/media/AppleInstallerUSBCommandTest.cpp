/*
 * Checks which mounted volumes may become a macOS installer stick and when a sudo
 * createinstallmedia line may be shown for one. An inventory goes through eligibleVolumes to give
 * choices, a picked choice is compared with a newer inventory by revalidated, existingContents
 * lists what is on it, and command builds the line or gives nothing. Most inputs are built in
 * memory, with the backup, signature and tool checks passed in as functions, so the disks and apps
 * named need not exist. The finished line is only split into words by a shell and is not run.
 */
#include "media/AppleInstallerUSBCommand.h"

#include "platform/UnsignedCodeSignatureChecking.h"
#include "testing/FixtureCodeSignatureChecking.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Choice = AppleInstallerUSBCommand::Choice;
using Volume = ExternalDisk::Volume;

// Above the 30 GB minimum, so size is not the reason when a choice with this value is refused.
constexpr qint64 kStick = 32'010'928'128;

ExternalDisk disk(const QString &id, std::optional<qint64> size, QList<Volume> volumes, bool timeMachine = false)
{
    ExternalDisk result;
    result.id = id;
    result.name = QStringLiteral("SanDisk Ultra");
    result.sizeBytes = size;
    result.volumes = std::move(volumes);
    result.isTimeMachineDestination = timeMachine;
    return result;
}

// The mount point follows from the name unless one is given, so an odd name also makes an odd
// path: "a..b" becomes /Volumes/a..b. Cases that need the two to differ pass both.
Volume volume(const QString &name, const QString &mountPoint = {})
{
    return {name, mountPoint.isEmpty() ? QStringLiteral("/Volumes/") + name : mountPoint, std::nullopt,
            QStringLiteral("ExFAT")};
}

StorageInventory inventoryOf(QList<ExternalDisk> disks)
{
    StorageInventory inventory;
    inventory.externalDisks = std::move(disks);
    return inventory;
}

// Replaces the look at the file system for a backup folder, since the mount points in these
// inventories are made up.
bool noBackup(const QString &)
{
    return false;
}

QStringList offeredPaths(const StorageInventory &inventory,
                         const AppleInstallerUSBCommand::PathTest &hasBackup = noBackup)
{
    QStringList paths;
    for (const Choice &choice : AppleInstallerUSBCommand::eligibleVolumes(inventory, hasBackup))
        paths.append(choice.mountPath);
    return paths;
}

TEST(AppleInstallerUSBCommand, EligibilityTable)
{
    struct Case
    {
        const char *why;
        ExternalDisk disk;
        bool offered;
    };
    // The size limit is inclusive: 30,000,000,000 bytes pass and one byte less does not. A disk id
    // is "disk" in lower case with up to five digits and no partition suffix. The path limit
    // counts the nine characters of "/Volumes/", so a name of 171 gives 180 and passes, while 172
    // gives 181 and is refused.
    const QList<Case> cases{
        {"a 32 GB stick", disk(QStringLiteral("disk4"), kStick, {volume(QStringLiteral("USB"))}), true},
        {"exactly 30 GB", disk(QStringLiteral("disk5"), 30'000'000'000, {volume(QStringLiteral("Thirty"))}), true},
        {"one byte short of 30 GB", disk(QStringLiteral("disk4"), 29'999'999'999, {volume(QStringLiteral("USB"))}),
         false},
        {"size unknown", disk(QStringLiteral("disk4"), std::nullopt, {volume(QStringLiteral("USB"))}), false},
        {"five-digit disk", disk(QStringLiteral("disk12345"), kStick, {volume(QStringLiteral("Big"))}), true},
        {"six-digit disk", disk(QStringLiteral("disk123456"), kStick, {volume(QStringLiteral("USB"))}), false},
        {"a partition id", disk(QStringLiteral("disk4s1"), kStick, {volume(QStringLiteral("USB"))}), false},
        {"capitalised id", disk(QStringLiteral("Disk4"), kStick, {volume(QStringLiteral("USB"))}), false},
        {"Time Machine destination", disk(QStringLiteral("disk4"), kStick, {volume(QStringLiteral("USB"))}, true),
         false},
        {"nested mount",
         disk(QStringLiteral("disk4"), kStick, {volume(QStringLiteral("Sub"), QStringLiteral("/Volumes/USB/Sub"))}),
         false},
        {"dot dot", disk(QStringLiteral("disk4"), kStick, {volume(QStringLiteral("a..b"))}), false},
        {"line feed", disk(QStringLiteral("disk4"), kStick, {volume(QStringLiteral("a\nb"))}), false},
        {"outside /Volumes",
         disk(QStringLiteral("disk4"), kStick, {volume(QStringLiteral("USB"), QStringLiteral("/media/USB"))}), false},
        {"181 characters", disk(QStringLiteral("disk4"), kStick, {volume(QString(172, QLatin1Char('x')))}), false},
        {"180 characters", disk(QStringLiteral("disk4"), kStick, {volume(QString(171, QLatin1Char('y')))}), true},
        {"no name", disk(QStringLiteral("disk4"), kStick, {volume(QString(), QStringLiteral("/Volumes/Untitled"))}),
         false},
    };
    // Each disk is alone in its inventory and has one volume, so the number of offers is either 0
    // or 1 and a refusal cannot be hidden by another disk.
    for (const Case &entry : cases) {
        const QStringList offered = offeredPaths(inventoryOf({entry.disk}));
        EXPECT_EQ(offered.size(), entry.offered ? 1 : 0) << entry.why;
    }
    EXPECT_TRUE(AppleInstallerUSBCommand::eligibleVolumes(StorageInventory{}).isEmpty()) << "drives not listed";
}

TEST(AppleInstallerUSBCommand, BackupsOnOneVolumeKeepTheWholeDiskOut)
{
    // Data would pass by itself, but it shares the disk with Backups. A backup on one volume rules
    // out its neighbours as well.
    const ExternalDisk shared =
        disk(QStringLiteral("disk6"), kStick, {volume(QStringLiteral("Data")), volume(QStringLiteral("Backups"))});
    const auto hasBackup = [](const QString &mount) { return mount == QStringLiteral("/Volumes/Backups"); };
    EXPECT_TRUE(offeredPaths(inventoryOf({shared}), hasBackup).isEmpty());

    // The folder that contains Backups.backupdb counts as holding a backup. The empty
    // Backups.backupdb folder itself does not, so the check looks for a child of that name and not
    // at the path it was given.
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Backups.backupdb")));
    EXPECT_TRUE(AppleInstallerUSBCommand::holdsBackupFolder(folder.path()));
    EXPECT_FALSE(AppleInstallerUSBCommand::holdsBackupFolder(folder.filePath(QStringLiteral("Backups.backupdb"))));
}

TEST(AppleInstallerUSBCommand, ChoicesInFinderOrderWithTheirNeighbours)
{
    // The volumes of both disks are sorted together, ignoring case and comparing numbers by value.
    // A plain character comparison would put "USB 10" before "USB 2" and "usb 1" after both.
    const StorageInventory inventory = inventoryOf({
        disk(QStringLiteral("disk4"), kStick, {volume(QStringLiteral("USB 10")), volume(QStringLiteral("USB 2"))}),
        disk(QStringLiteral("disk5"), kStick,
             {volume(QStringLiteral("usb 1")), volume(QStringLiteral("B")), volume(QStringLiteral("C"))}),
    });
    const QList<Choice> choices = AppleInstallerUSBCommand::eligibleVolumes(inventory, noBackup);
    QStringList names;
    for (const Choice &choice : choices)
        names.append(choice.displayName);
    EXPECT_EQ(names, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("usb 1"),
                                  QStringLiteral("USB 2"), QStringLiteral("USB 10")}));
    // The neighbours are the other volumes of the same disk in inventory order, not sorted: "usb
    // 1" comes before "C" here although the choices have them the other way round.
    EXPECT_EQ(choices.at(0), (Choice{QStringLiteral("disk5"), QStringLiteral("B"), QStringLiteral("/Volumes/B"), kStick,
                                     QStringLiteral("SanDisk Ultra"), QStringLiteral("ExFAT"),
                                     QStringList{QStringLiteral("usb 1"), QStringLiteral("C")}}));
}

TEST(AppleInstallerUSBCommand, RevalidationTrustsOnlyTheSameVolume)
{
    const ExternalDisk before = disk(QStringLiteral("disk4"), kStick, {volume(QStringLiteral("USB"))});
    const Choice picked = AppleInstallerUSBCommand::eligibleVolumes(inventoryOf({before}), noBackup).constFirst();

    // A new file system or an added neighbour does not make it another volume. The result carries
    // the values of the new inventory, not those of the earlier choice, so what is shown next is
    // current.
    ExternalDisk reformatted = before;
    reformatted.volumes[0].fileSystem = QStringLiteral("APFS");
    reformatted.volumes.append(volume(QStringLiteral("Extra")));
    const auto fresh = AppleInstallerUSBCommand::revalidated(picked, inventoryOf({reformatted}), noBackup);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->fileSystem, QStringLiteral("APFS"));
    EXPECT_EQ(fresh->otherVolumes, QStringList{QStringLiteral("Extra")});

    // Each copy differs from the original in one field: volume name, disk size, disk name or mount
    // point. A single difference is enough to lose the choice, even though the disk id is still
    // disk4, because ids can be given to another device after a replug.
    ExternalDisk renamed = before;
    renamed.volumes[0].name = QStringLiteral("Other");
    ExternalDisk anotherStick = before;
    anotherStick.sizeBytes = 64'000'000'000;
    ExternalDisk anotherModel = before;
    anotherModel.name = QStringLiteral("Kingston");
    ExternalDisk gone = before;
    gone.volumes[0].mountPoint = QStringLiteral("/Volumes/USB 1");
    for (const ExternalDisk &changed : {renamed, anotherStick, anotherModel, gone})
        EXPECT_EQ(AppleInstallerUSBCommand::revalidated(picked, inventoryOf({changed}), noBackup), std::nullopt);
    // Nothing in the inventory has changed here; the backup test is asked again on revalidation
    // and its new answer decides.
    EXPECT_EQ(
        AppleInstallerUSBCommand::revalidated(picked, inventoryOf({before}), [](const QString &) { return true; }),
        std::nullopt)
        << "it holds a backup now";
}

TEST(AppleInstallerUSBCommand, ExistingContents)
{
    const Choice choice{QStringLiteral("disk4"),
                        QStringLiteral("USB"),
                        QStringLiteral("/Volumes/USB"),
                        kStick,
                        QStringLiteral("SanDisk"),
                        std::nullopt,
                        {}};
    // Of 252 entries the one starting with a dot is left out, so the total is 251, while the limit
    // cuts the names to 200. The files are listed from 250 down to 1, so the sorting has to come
    // before the cut: otherwise "File 1" would be lost. Comparing numbers by value puts "File 2"
    // second, where plain text order would put "File 10".
    QStringList listed{QStringLiteral(".Spotlight-V100"), QStringLiteral("Readme")};
    for (int number = 250; number >= 1; --number)
        listed.append(QStringLiteral("File %1").arg(number));
    const auto contents =
        AppleInstallerUSBCommand::existingContents(choice, 200, [&listed](const QString &) { return listed; });
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(contents->total, 251);
    EXPECT_EQ(contents->names.size(), 200);
    EXPECT_EQ(contents->names.first(3),
              (QStringList{QStringLiteral("File 1"), QStringLiteral("File 2"), QStringLiteral("File 3")}));
    // A listing that could not be read gives no value at all, which keeps it apart from an empty
    // volume with a total of 0.
    EXPECT_EQ(AppleInstallerUSBCommand::existingContents(choice, 10,
                                                         [](const QString &) { return std::optional<QStringList>(); }),
              std::nullopt);

    // From here on no listing function is passed, so the default one reads real folders. It has to
    // leave out dot files and to report a missing folder as unreadable, not as empty.
    QTemporaryDir folder;
    // Opening for writing creates the file, and the temporary QFile closes it again at the end of
    // the statement.
    QFile(folder.filePath(QStringLiteral(".hidden"))).open(QIODevice::WriteOnly);
    QFile(folder.filePath(QStringLiteral("Photos"))).open(QIODevice::WriteOnly);
    const Choice real{QStringLiteral("disk4"), QStringLiteral("USB"), folder.path(), kStick, {}, {}, {}};
    EXPECT_EQ(AppleInstallerUSBCommand::existingContents(real, 500),
              (AppleInstallerUSBCommand::Contents{{QStringLiteral("Photos")}, 1}));
    const Choice missing{
        QStringLiteral("disk4"), QStringLiteral("USB"), folder.filePath(QStringLiteral("none")), kStick, {}, {}, {}};
    EXPECT_EQ(AppleInstallerUSBCommand::existingContents(missing, 500), std::nullopt);
}

// Lies directly in /Applications, as command requires. The app need not exist, because the
// signature and tool checks are passed in.
const LocalInstaller kSonoma{QStringLiteral("/Applications/Install macOS Sonoma.app"),
                             QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.4.1"), 13'000'000'000};

// Uses the label for both the display name and the mount path, so a strange label reaches both
// checks in command.
Choice choiceAt(const QString &label)
{
    return {QStringLiteral("disk4"), label, QStringLiteral("/Volumes/") + label, kStick, QStringLiteral("SanDisk"),
            QStringLiteral("ExFAT"), {}};
}

// Serves both as the signature check and as the check for createinstallmedia, where a test is
// about something else.
bool always(const QString &)
{
    return true;
}

// The words a POSIX shell makes of `line`, without running any of them.
QStringList shellWords(const QString &line, const QString &workingFolder)
{
    QProcess shell;
    // Relative paths in the line resolve here, so a command that slipped out of the quotes, such
    // as touch p, would leave a file in this folder.
    shell.setWorkingDirectory(workingFolder);
    // With "set --" the line's words become the shell's positional parameters, so sudo is only a
    // word and is not started. printf then writes one parameter per line. A word with a line feed
    // would come back as two, which none of the labels used here has.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("set -- ") + line + QStringLiteral("; printf '%s\\n' \"$@\"")});
    shell.waitForFinished(-1);
    return QString::fromUtf8(shell.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(AppleInstallerUSBCommand, TheTerminalLineQuotesEveryPath)
{
    const auto line = AppleInstallerUSBCommand::command(kSonoma, choiceAt(QStringLiteral("USB")), true, always, always);
    EXPECT_EQ(line,
              QStringLiteral("sudo '/Applications/Install macOS Sonoma.app/Contents/Resources/createinstallmedia' "
                             "--volume '/Volumes/USB'"));

    const QString tool = kSonoma.path + QStringLiteral("/Contents/Resources/createinstallmedia");
    // The labels try a single quote, a closing quote followed by a command, both forms of command
    // substitution, double quotes and a trailing backslash. Inside single quotes a shell leaves
    // all of these alone except the single quote itself. The second label uses colons because a
    // slash would be refused.
    for (const QString &label : {QStringLiteral("Bob's USB"), QStringLiteral("x'; touch :tmp:p; '"),
                                 QStringLiteral("$(touch p) `touch q` \"r\" \\")}) {
        const auto quoted = AppleInstallerUSBCommand::command(kSonoma, choiceAt(label), true, always, always);
        ASSERT_TRUE(quoted.has_value()) << qPrintable(label);
        QTemporaryDir folder;
        EXPECT_EQ(shellWords(*quoted, folder.path()),
                  (QStringList{QStringLiteral("sudo"), tool, QStringLiteral("--volume"),
                               QStringLiteral("/Volumes/") + label}))
            << qPrintable(*quoted);
        // Comparing the words shows that the path survived; the empty folder shows that no touch
        // was carried out on the way.
        EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "nothing ran";
    }
    // A single quote cannot be escaped within single quotes. The string is closed, a backslash and
    // quote are added, and a new string is opened: 'Bob'\''s USB'.
    EXPECT_EQ(AppleInstallerUSBCommand::command(kSonoma, choiceAt(QStringLiteral("Bob's USB")), true, always, always),
              QStringLiteral("sudo '/Applications/Install macOS Sonoma.app/Contents/Resources/createinstallmedia' "
                             "--volume '/Volumes/Bob'\\''s USB'"));
}

TEST(AppleInstallerUSBCommand, NoTerminalLineUnlessEverythingChecksOut)
{
    FixtureCodeSignatureChecking signatures;
    // The fixture accepts just this path as signed by Apple, so a different app would fail the
    // trusted check.
    signatures.appleSigned.insert(kSonoma.path);
    const auto trusted = [&signatures](const QString &path) {
        return AppleInstallerUSBCommand::appleSignatureValid(path, signatures);
    };
    const Choice usb = choiceAt(QStringLiteral("USB"));
    // The unchanged choice must give a line first. Otherwise the refusals below could come from a
    // cause that has nothing to do with the field each one changes.
    ASSERT_TRUE(AppleInstallerUSBCommand::command(kSonoma, usb, true, trusted, always).has_value());

    LocalInstaller elsewhere = kSonoma;
    elsewhere.path = QStringLiteral("/Users/me/Install macOS Sonoma.app");
    Choice small = usb;
    // Below the 30 GB minimum: command repeats the checks of eligibleVolumes and does not rely on
    // the choice having come from there.
    small.diskBytes = 16'000'000'000;
    Choice partition = usb;
    partition.diskID = QStringLiteral("disk4s2");
    Choice climbing = usb;
    climbing.mountPath = QStringLiteral("/Volumes/../etc");
    Choice nested = usb;
    nested.mountPath = QStringLiteral("/Volumes/USB/inner");
    Choice bell = choiceAt(QStringLiteral("USB\a"));
    // U+202E makes the text after it display from right to left, so the line on screen would not
    // read like the path it contains.
    Choice reversed = choiceAt(QStringLiteral("USB\u202Egnp.exe"));
    Choice tab = usb;
    // The mount path stays valid here, so the refusal shows that the display name is checked
    // separately.
    tab.displayName = QStringLiteral("U\tSB");
    // A "/" in a label puts its mount point below /Volumes/x'; touch.
    Choice slashed = choiceAt(QStringLiteral("x'; touch /tmp/p; '"));
    for (const Choice &choice : {small, partition, climbing, nested, bell, reversed, tab, slashed})
        EXPECT_EQ(AppleInstallerUSBCommand::command(kSonoma, choice, true, trusted, always), std::nullopt)
            << qPrintable(choice.mountPath);
    // Uses always for the signature because the fixture does not know this path; with trusted, the
    // refusal would not prove that the folder was the reason.
    EXPECT_EQ(AppleInstallerUSBCommand::command(elsewhere, usb, true, always, always), std::nullopt);
    EXPECT_EQ(AppleInstallerUSBCommand::command(kSonoma, usb, false, trusted, always), std::nullopt)
        << "Time Machine state unknown";
    EXPECT_EQ(AppleInstallerUSBCommand::command(kSonoma, usb, true, trusted, [](const QString &) { return false; }),
              std::nullopt)
        << "no createinstallmedia";

    const UnsignedCodeSignatureChecking linux;
    EXPECT_EQ(AppleInstallerUSBCommand::command(
                  kSonoma, usb, true,
                  [&linux](const QString &path) { return AppleInstallerUSBCommand::appleSignatureValid(path, linux); },
                  always),
              std::nullopt)
        << "no Apple signature can be checked here";
}

// NotConfigured is a definite answer and counts as known. No status at all and Unavailable both
// leave open whether a disk is a backup destination.
TEST(AppleInstallerUSBCommand, TimeMachineStateKnownOnlyFromAReading)
{
    EXPECT_FALSE(AppleInstallerUSBCommand::timeMachineStateKnown(std::nullopt));
    TimeMachineStatus status;
    status.state = TimeMachineStatus::State::Unavailable;
    EXPECT_FALSE(AppleInstallerUSBCommand::timeMachineStateKnown(status));
    status.state = TimeMachineStatus::State::NotConfigured;
    EXPECT_TRUE(AppleInstallerUSBCommand::timeMachineStateKnown(status));
}

} // namespace
} // namespace corbelan
