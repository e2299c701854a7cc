/*
 * Gives InstallerUSBPlanner stored diskutil answers and checks which drives it accepts as the
 * target for an installer stick. The table of cases starts from readings that are acceptable as
 * they stand, replaces a little text in them, and expects either a complete target or none, so a
 * refusal points at the edit that caused it. A recording runner keeps the commands in order, which
 * lets tests see how far the planner went before it gave up. Answers are found by the exact
 * command line, so the keys below must match what the planner runs. The last test takes whole
 * captured drives instead of edited text.
 */
#include "media/InstallerUSBPlanner.h"

#include "TestPaths.h"
#include "core/kit/CapturedDrives.h"
#include "testing/FixtureToolRunner.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Choice = AppleInstallerUSBCommand::Choice;

// Answers are filed under the executable and its arguments joined by spaces. RecordingRunner notes
// calls in the same form, so these strings serve both as lookup keys and as the expected entries
// in calls.
const QString kVolumeKey = QStringLiteral("/usr/sbin/diskutil info -plist /Volumes/TESSARY");
const QString kDiskKey = QStringLiteral("/usr/sbin/diskutil info -plist disk4");
const QString kLayoutKey = QStringLiteral("/usr/sbin/diskutil list -plist external physical");

QByteArray fixture(const QString &name)
{
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    // A file that does not open records a failure and gives empty bytes.
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/diskutil/usb/")) + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Remembers every command, so a test can tell which tools ran.
class RecordingRunner final : public ToolRunning
{
public:
    CommandResult run(const QString &executable, const QStringList &arguments, double timeout) const override
    {
        // Noted before the lookup, so a command that fails still appears in calls.
        calls.append(FixtureToolRunner::commandKey(executable, arguments));
        timeouts.append(timeout);
        return fixtures.run(executable, arguments, timeout);
    }

    FixtureToolRunner fixtures;
    // The run method is const in the interface, so the two lists must be mutable to be filled from
    // it.
    mutable QStringList calls;
    mutable QList<double> timeouts;
};

// One text replacement in one stored answer. Every occurrence of the old text is replaced, and an
// empty new text removes it.
struct Edit
{
    QString key; // which answer to change
    QString from;
    QString to;
};

struct Case
{
    const char *name;
    QString layout; // fixture answering the layout listing
    QList<Edit> edits;
    // The same field says whether a target is expected at all and, if so, which value its flag
    // must have.
    std::optional<bool> requiresGUIDPreparation; // none: no target
    // The default lets a case leave this out; only other_volumes_on_disk fills it.
    QStringList otherVolumes = {};
};

// A choice that agrees with the unedited fixtures on disk, mount path, size and device name, so
// identify accepts it until a case changes something.
Choice stickChoice()
{
    Choice choice;
    choice.diskID = QStringLiteral("disk4");
    choice.displayName = QStringLiteral("My Stick"); // differs from diskutil's VolumeName on purpose
    choice.mountPath = QStringLiteral("/Volumes/TESSARY");
    choice.diskBytes = 32'010'928'128;
    choice.deviceName = QStringLiteral("SanDisk Ultra");
    return choice;
}

RecordingRunner runnerFor(const Case &c)
{
    QHash<QString, QByteArray> answers{{kVolumeKey, fixture(QStringLiteral("volume.plist"))},
                                       {kDiskKey, fixture(QStringLiteral("disk.plist"))},
                                       {kLayoutKey, fixture(c.layout)}};
    // Edits run in order on the same text, so a later one sees the result of an earlier one. The
    // case size_unreadable needs this: its first edit removes the Size entry, so the second turns
    // only the size integer that is left into a string.
    for (const Edit &edit : c.edits) {
        const QByteArray before = answers.value(edit.key);
        answers[edit.key].replace(edit.from.toUtf8(), edit.to.toUtf8());
        // Guards the cases that expect a target. If the fixture no longer held the old text,
        // fat_data_partition would pass on unchanged data and prove nothing.
        EXPECT_NE(before, answers.value(edit.key)) << c.name << ": edit did not apply: " << edit.from.toStdString();
    }
    RecordingRunner runner;
    // Each answer starts as exit status 0 with no error text. A test that wants a failing tool
    // changes its entry afterwards.
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        runner.fixtures.responses.insert(it.key(), CommandResult{0, it.value(), {}});
    return runner;
}

const QString kGUID = QStringLiteral("layout-guid.plist");
const QString kMBR = QStringLiteral("layout-mbr.plist");
// Key and value are matched together with their line break and tab, byte for byte as in the
// fixture, so removing them leaves a valid property list.
const QString kSizeLine = QStringLiteral("<key>Size</key>\n\t<integer>32010928128</integer>\n");
const QString kInternalFalse = QStringLiteral("<key>Internal</key>\n\t<false/>\n");
// The mount point is the last entry of the data partition, so this text ends at that partition's
// closing tag. Putting kExtraPartition in its place closes the partition and adds disk4s3 behind
// it: two partitions on the MBR layout, three on the GUID one.
const QString kSecondPartitionEnd = QStringLiteral("<string>/Volumes/TESSARY</string>\n\t\t\t\t</dict>\n");
const QString kExtraPartition =
    QStringLiteral("<string>/Volumes/TESSARY</string>\n\t\t\t\t</dict>\n\t\t\t\t<dict>\n\t\t\t\t\t<key>Content</key>\n"
                   "\t\t\t\t\t<string>Apple_HFS</string>\n\t\t\t\t\t<key>DeviceIdentifier</key>\n"
                   "\t\t\t\t\t<string>disk4s3</string>\n\t\t\t\t</dict>\n");

class InstallerUSBIdentify : public testing::TestWithParam<Case>
{
};

TEST_P(InstallerUSBIdentify, FollowsTheFreshReadings)
{
    const Case &c = GetParam();
    const RecordingRunner runner = runnerFor(c);
    Choice choice = stickChoice();
    // Other volumes reach the planner through the choice, not through a diskutil answer, so no
    // edit could stand for them.
    choice.otherVolumes = c.otherVolumes;

    const std::optional<InstallerUSBTarget> target = InstallerUSBPlanner::identify(choice, runner);

    // Stops here when only one side has a value, so the code below can read both optionals once
    // the target is known to exist.
    ASSERT_EQ(target.has_value(), c.requiresGUIDPreparation.has_value());
    // Placed before the early return so that refused cases check the timeout of their commands
    // too.
    for (double timeout : runner.timeouts)
        EXPECT_EQ(timeout, 20);
    if (!target)
        return;
    // The expected values show where each one comes from. The name is the choice's My Stick and
    // not the name diskutil reports, while the UUID is not part of the choice and can only come
    // from the volume reading.
    const InstallerUSBTarget expected{
        QStringLiteral("disk4"),         QStringLiteral("/Volumes/TESSARY"),
        QStringLiteral("My Stick"),      QStringLiteral("5A7C2E91-8D3B-3F64-B0C2-9E1D4F6A8B23"),
        QStringLiteral("SanDisk Ultra"), 32'010'928'128,
        *c.requiresGUIDPreparation};
    EXPECT_EQ(*target, expected);
}

// Two size values take part. With Size removed, the remaining 32010928128 is enough; with Size at
// 32010928129 the disk is refused although the other value still matches. A FAT data partition
// passes and an ExFAT one does not. The UUID cases cover a short one, a G among the hex digits and
// a trailing newline, which a pattern ending in a plain dollar sign would let through. A missing
// Internal entry is refused just like a true one, so silence does not count as external.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, InstallerUSBIdentify,
    testing::Values(
        Case{"guid_stick", kGUID, {}, false}, Case{"mbr_one_partition", kMBR, {}, true},
        Case{"fat_data_partition",
             kGUID,
             {{kLayoutKey,
               QStringLiteral(
                   "<string>Apple_HFS</string>\n\t\t\t\t\t<key>DeviceIdentifier</key>\n\t\t\t\t\t<string>disk4s2"),
               QStringLiteral("<string>Microsoft Basic "
                              "Data</string>\n\t\t\t\t\t<key>DeviceIdentifier</key>\n\t\t\t\t\t<string>disk4s2")}},
             false},
        Case{"size_absent_total_matches", kGUID, {{kDiskKey, kSizeLine, {}}}, false},
        Case{"size_differs_total_matches",
             kGUID,
             {{kDiskKey, QStringLiteral("<key>Size</key>\n\t<integer>32010928128"),
               QStringLiteral("<key>Size</key>\n\t<integer>32010928129")}},
             std::nullopt},
        Case{"size_unreadable",
             kGUID,
             {{kDiskKey, kSizeLine, {}},
              {kDiskKey, QStringLiteral("<integer>32010928128</integer>"),
               QStringLiteral("<string>32010928128</string>")}},
             std::nullopt},
        Case{"mbr_two_partitions", kMBR, {{kLayoutKey, kSecondPartitionEnd, kExtraPartition}}, std::nullopt},
        Case{"guid_third_partition", kGUID, {{kLayoutKey, kSecondPartitionEnd, kExtraPartition}}, std::nullopt},
        Case{"efi_not_s1",
             kGUID,
             {{kLayoutKey, QStringLiteral("<string>disk4s1</string>"), QStringLiteral("<string>disk4s3</string>")}},
             std::nullopt},
        Case{"data_partition_exfat",
             kGUID,
             {{kLayoutKey,
               QStringLiteral(
                   "<string>Apple_HFS</string>\n\t\t\t\t\t<key>DeviceIdentifier</key>\n\t\t\t\t\t<string>disk4s2"),
               QStringLiteral(
                   "<string>ExFAT</string>\n\t\t\t\t\t<key>DeviceIdentifier</key>\n\t\t\t\t\t<string>disk4s2")}},
             std::nullopt},
        Case{"data_partition_elsewhere",
             kGUID,
             {{kLayoutKey, kSecondPartitionEnd, QStringLiteral("<string>/Volumes/Other</string>\n\t\t\t\t</dict>\n")}},
             std::nullopt},
        Case{"disk_not_in_whole_disks",
             kGUID,
             {{kLayoutKey,
               QStringLiteral(
                   "<key>WholeDisks</key>\n\t<array>\n\t\t<string>disk2</string>\n\t\t<string>disk4</string>"),
               QStringLiteral("<key>WholeDisks</key>\n\t<array>\n\t\t<string>disk2</string>")}},
             std::nullopt},
        Case{"other_volumes_on_disk", kGUID, {}, std::nullopt, {QStringLiteral("Photos")}},
        Case{"uuid_too_short",
             kGUID,
             {{kVolumeKey, QStringLiteral("5A7C2E91-8D3B-3F64-B0C2-9E1D4F6A8B23"), QStringLiteral("5A7C2E9")}},
             std::nullopt},
        Case{"uuid_not_hex",
             kGUID,
             {{kVolumeKey, QStringLiteral("5A7C2E91-8D3B"), QStringLiteral("5A7C2E91-8D3G")}},
             std::nullopt},
        Case{"uuid_with_newline",
             kGUID,
             {{kVolumeKey, QStringLiteral("9E1D4F6A8B23</string>"), QStringLiteral("9E1D4F6A8B23\n</string>")}},
             std::nullopt},
        Case{"media_name_only_spaces",
             kGUID,
             {{kDiskKey, QStringLiteral("  SanDisk Ultra\t"), QStringLiteral("   ")}},
             std::nullopt},
        Case{"volume_internal_missing", kGUID, {{kVolumeKey, kInternalFalse, {}}}, std::nullopt},
        Case{"disk_internal_missing", kGUID, {{kDiskKey, kInternalFalse, {}}}, std::nullopt},
        Case{"disk_internal",
             kGUID,
             {{kDiskKey, kInternalFalse, QStringLiteral("<key>Internal</key>\n\t<true/>\n")}},
             std::nullopt},
        Case{"disk_virtual",
             kGUID,
             {{kDiskKey, QStringLiteral("<string>Physical</string>"), QStringLiteral("<string>Virtual</string>")}},
             std::nullopt},
        Case{"volume_on_another_disk",
             kGUID,
             {{kVolumeKey, QStringLiteral("<string>disk4</string>"), QStringLiteral("<string>disk5</string>")}},
             std::nullopt},
        Case{"volume_mounted_elsewhere",
             kGUID,
             {{kVolumeKey, QStringLiteral("<string>/Volumes/TESSARY</string>"),
               QStringLiteral("<string>/Volumes/TESSARY 1</string>")}},
             std::nullopt},
        Case{"volume_reading_not_a_dictionary",
             kGUID,
             {{kVolumeKey, QStringLiteral("<plist version=\"1.0\">\n<dict>"),
               QStringLiteral("<plist version=\"1.0\">\n<array><dict>")},
              {kVolumeKey, QStringLiteral("</dict>\n</plist>"), QStringLiteral("</dict></array>\n</plist>")}},
             std::nullopt}),
    [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

TEST(InstallerUSBPlanner, AFailedReadingStopsBeforeLaterTools)
{
    RecordingRunner runner = runnerFor(Case{"failed", kGUID, {}, std::nullopt});
    // Only the status changes. The output is still the valid property list, so the refusal must
    // come from the exit status.
    runner.fixtures.responses[kDiskKey].status = 1;

    EXPECT_FALSE(InstallerUSBPlanner::identify(stickChoice(), runner));
    // Also fixes the order of the readings: volume first, then disk, with the layout listing left
    // out after the failure.
    EXPECT_EQ(runner.calls, (QStringList{kVolumeKey, kDiskKey}));
}

TEST(InstallerUSBPlanner, ALongDiskNumberNeverReachesTheLayoutListing)
{
    const QString volumeKey = QStringLiteral("/usr/sbin/diskutil info -plist /Volumes/TESSARY");
    RecordingRunner runner = runnerFor(
        Case{"long",
             kGUID,
             {{kVolumeKey, QStringLiteral("<string>disk4</string>"), QStringLiteral("<string>disk123456</string>")}},
             std::nullopt});
    // Gives the second command an answer under the long name, so that the planner gets past the
    // disk lookup and the refusal is not caused by a missing fixture.
    runner.fixtures.responses.insert(QStringLiteral("/usr/sbin/diskutil info -plist disk123456"),
                                     runner.fixtures.responses.value(kDiskKey));
    Choice choice = stickChoice();
    choice.diskID = QStringLiteral("disk123456");

    EXPECT_FALSE(InstallerUSBPlanner::identify(choice, runner));
    // The volume and disk readings have run; the listing would have been the third command.
    EXPECT_EQ(runner.calls.size(), 2);
    EXPECT_FALSE(runner.calls.contains(kLayoutKey));

    // Cleared so that the last check sees only what partitionScheme does. It must turn the long
    // name down by itself, before it runs a tool.
    runner.calls.clear();
    EXPECT_FALSE(InstallerUSBPlanner::partitionScheme(QStringLiteral("disk123456"), volumeKey, runner));
    EXPECT_TRUE(runner.calls.isEmpty());
}

TEST(InstallerUSBPlanner, PartitionSchemeNamesTheAcceptedLayout)
{
    const QString mount = QStringLiteral("/Volumes/TESSARY");
    // The last empty braces leave the expected flag without a value; runnerFor does not read it.
    EXPECT_EQ(InstallerUSBPlanner::partitionScheme(QStringLiteral("disk4"), mount, runnerFor({"g", kGUID, {}, {}})),
              QStringLiteral("GUID_partition_scheme"));
    EXPECT_EQ(InstallerUSBPlanner::partitionScheme(QStringLiteral("disk4"), mount, runnerFor({"m", kMBR, {}, {}})),
              QStringLiteral("FDisk_partition_scheme"));
    // disk2 is a whole disk of the listing, but its data volume is mounted elsewhere.
    EXPECT_FALSE(InstallerUSBPlanner::partitionScheme(QStringLiteral("disk2"), mount, runnerFor({"o", kGUID, {}, {}})));
}

// Of the three captured drives only the stick, its file system written onto the whole disk, has
// no partition map: the one refusal a person can act on by erasing the drive.
TEST(InstallerUSBPlanner, OnlyAFileSystemOnTheWholeDiskLacksAPartitionMap)
{
    for (const usbtest::CapturedDrive &drive : usbtest::capturedDrives()) {
        FixtureToolRunner runner;
        // The keys of these answers are the diskutil arguments joined by spaces. They are split
        // again so that commandKey can build the full command line.
        const QHash<QString, QByteArray> answers = usbtest::capturedAnswers(drive, QStringLiteral("/Volumes"));
        for (auto answer = answers.cbegin(); answer != answers.cend(); ++answer)
            runner.responses.insert(
                FixtureToolRunner::commandKey(InstallerUSBPlanner::kDiskutil, answer.key().split(QLatin1Char(' '))),
                CommandResult{0, answer.value(), {}});
        // When the volume's identifier is the disk's own, the file system sits on the whole disk
        // and there is no partition in between.
        const bool stick = drive.diskID == drive.volumeID;
        EXPECT_EQ(InstallerUSBPlanner::lacksPartitionMap(drive.diskID, runner), stick) << drive.name;
        EXPECT_EQ(
            InstallerUSBPlanner::partitionScheme(drive.diskID, QStringLiteral("/Volumes/TESSARY"), runner).has_value(),
            !stick)
            << drive.name;
    }
    // False therefore does not prove that the disk has a partition map; it also covers a listing
    // that gave no answer.
    EXPECT_FALSE(InstallerUSBPlanner::lacksPartitionMap(QStringLiteral("disk4"), FixtureToolRunner()))
        << "a listing that could not be read says nothing";
}

} // namespace
} // namespace corbelan
