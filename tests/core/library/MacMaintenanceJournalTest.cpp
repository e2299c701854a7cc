/*
 * Covers health check-ins from their creation to their storage. A check-in is built from hardware,
 * patcher and Time Machine readings, compared with an earlier one to give sentences about what
 * changed, and recorded in a JSON journal. The journal skips a check-in that repeats the newest
 * one of its model, keeps at most 100 entries and returns them newest first. A file it can't read
 * must make both loading and recording fail, and its bytes must stay untouched.
 */
#include "library/MacMaintenanceJournal.h"

#include "CaseName.h"
#include "LibraryTesting.h"
#include "library/MacLibraryError.h"
#include "media/PatcherStatus.h"
#include "system/HardwareProfile.h"
#include "system/TimeMachineStatus.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace corbelan {
namespace {

using librarytest::at;
using librarytest::modeOf;
using librarytest::readBytes;
using librarytest::writeBytes;
using Kind = MacLibraryError::Kind;

// Fills in the readings that may also be missing, so a case can take one away or alter it. Two
// calls with the same arguments differ only in their id.
MacMaintenanceCheckin checkin(const QString &model = QStringLiteral("MacBookPro11,1"), int day = 1)
{
    MacMaintenanceCheckin value;
    value.id = QUuid::createUuid();
    value.checkedAt = at(day);
    value.modelIdentifier = model;
    value.macOSVersion = QStringLiteral("14.7");
    value.macOSBuild = QStringLiteral("23H124");
    value.bootedOpenCore = QStringLiteral("2.1.2");
    value.rootPatchVersion = QStringLiteral("2.1.2");
    value.rootPatchOS = QStringLiteral("23.6 (23H124)");
    value.lastBackup = at(day, 3);
    return value;
}

struct ChangesCase
{
    const char *name;
    // Gets both check-ins, because a reading that appears is made by clearing it in the previous
    // one.
    std::function<void(MacMaintenanceCheckin &previous, MacMaintenanceCheckin &current)> change;
    QStringList sentences;
};

class MaintenanceChanges : public testing::TestWithParam<ChangesCase>
{
};

TEST_P(MaintenanceChanges, WordsTheDifferencesInOrder)
{
    MacMaintenanceCheckin previous = checkin();
    MacMaintenanceCheckin current = checkin();
    GetParam().change(previous, current);
    // Called on the newer check-in with the older one as argument. Comparing whole lists also
    // fixes the order of the sentences.
    EXPECT_EQ(current.changes(previous), GetParam().sentences);
}

const QString kMacOS = QStringLiteral("macOS version or build changed.");
const QString kOpenCore = QStringLiteral("The OpenCore boot version changed.");
const QString kRootChanged = QStringLiteral("The recorded root-patch version or target changed.");
const QString kRootUnconfirmed =
    QStringLiteral("OCLP root patches couldn't be confirmed in this check; open OCLP for details.");
const QString kBackupChanged = QStringLiteral("The last recorded Time Machine backup date changed.");
const QString kBackupUnconfirmed = QStringLiteral("Time Machine's last successful backup wasn't confirmed this time.");

// A reading that is missing now is worded as unconfirmed, not as changed, for root patches and
// backups. A root version that was missing before and is present now does count as a change, as
// does a build that appears.
INSTANTIATE_TEST_SUITE_P(
    Sentences, MaintenanceChanges,
    testing::Values(
        ChangesCase{"nothing", [](auto &, auto &) {}, {QStringLiteral("No changes in the details Tessary tracks.")}},
        ChangesCase{"build_appears", [](auto &p, auto &) { p.macOSBuild.reset(); }, {kMacOS}},
        ChangesCase{"root_version_gone", [](auto &, auto &c) { c.rootPatchVersion.reset(); }, {kRootUnconfirmed}},
        ChangesCase{"root_version_appears", [](auto &p, auto &) { p.rootPatchVersion.reset(); }, {kRootChanged}},
        ChangesCase{"root_os_changes", [](auto &, auto &c) { c.rootPatchOS = QStringLiteral("24.0"); }, {kRootChanged}},
        ChangesCase{"root_os_changes_without_versions",
                    [](auto &p, auto &c) {
                        // With no root version on either side, the different target system isn't
                        // reported as a change: the missing current version decides, and the
                        // sentence says unconfirmed.
                        p.rootPatchVersion.reset();
                        c.rootPatchVersion.reset();
                        c.rootPatchOS = QStringLiteral("24.0");
                    },
                    {kRootUnconfirmed}},
        ChangesCase{"backup_gone", [](auto &, auto &c) { c.lastBackup.reset(); }, {kBackupUnconfirmed}},
        ChangesCase{"backup_moves", [](auto &, auto &c) { c.lastBackup = at(9); }, {kBackupChanged}},
        ChangesCase{"all_four",
                    [](auto &, auto &c) {
                        // One difference for each subject gives four sentences, in the order
                        // macOS, OpenCore, root patches, backup.
                        c.macOSVersion = QStringLiteral("15.1");
                        c.bootedOpenCore = QStringLiteral("2.2.0");
                        c.rootPatchVersion = QStringLiteral("2.2.0");
                        c.lastBackup = at(9);
                    },
                    {kMacOS, kOpenCore, kRootChanged, kBackupChanged}}),
    CaseName());

TEST(MaintenanceCheckin, TheFirstCheckHasOneSentence)
{
    EXPECT_EQ(checkin().changes(std::nullopt), QStringList{QStringLiteral("First saved health check.")});
}

TEST(MaintenanceCheckin, IsMadeOnlyFromAConfirmedIdentity)
{
    HardwareProfile profile;
    profile.modelIdentifier = QStringLiteral("MacBookPro11,1");
    profile.osVersion = QStringLiteral("14.7");
    profile.osBuild = QStringLiteral("23H124");
    PatcherStatus patcher;
    patcher.bootedVersion = QStringLiteral("2.1.2");
    // Differs from the booted version, so mixing up the two fields would show below.
    patcher.rootPatchVersion = QStringLiteral("2.1.1");
    patcher.rootPatchOS = QStringLiteral("23.6 (23H124)");
    TimeMachineStatus timeMachine;
    timeMachine.lastBackup = at(3, 2);

    const std::optional<MacMaintenanceCheckin> made = MacMaintenanceCheckin::from(profile, patcher, timeMachine, at(4));
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->id.isNull());
    // The check time is the last argument, here day 4, and not the backup time from day 3.
    EXPECT_EQ(made->checkedAt, at(4));
    EXPECT_EQ(made->macOSBuild, "23H124");
    EXPECT_EQ(made->bootedOpenCore, "2.1.2");
    EXPECT_EQ(made->rootPatchVersion, "2.1.1");
    EXPECT_EQ(made->rootPatchOS, "23.6 (23H124)");
    EXPECT_EQ(made->lastBackup, at(3, 2));

    // Empty patcher and Time Machine statuses don't prevent a check-in; their readings are simply
    // left out. Only the hardware profile decides whether one is made.
    const std::optional<MacMaintenanceCheckin> bare = MacMaintenanceCheckin::from(profile, {}, {}, at(4));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->bootedOpenCore || bare->rootPatchVersion || bare->rootPatchOS || bare->lastBackup);

    // A model with a hyphen is refused here just as in the saved-Mac rules, and a missing macOS
    // version gives no check-in either, even with the other readings complete.
    HardwareProfile hyphen = profile;
    hyphen.modelIdentifier = QStringLiteral("Mac-Pro");
    EXPECT_FALSE(MacMaintenanceCheckin::from(hyphen, patcher, timeMachine, at(4)));
    HardwareProfile noVersion = profile;
    noVersion.osVersion.reset();
    EXPECT_FALSE(MacMaintenanceCheckin::from(noVersion, patcher, timeMachine, at(4)));
}

class MacMaintenanceJournalTest : public testing::Test
{
protected:
    QString file() const { return folder.filePath(QStringLiteral("Corbelan/Commercial/MacUpdateHistory.json")); }
    // Each call opens the journal anew, so a repeat can be recognised only from what the file
    // holds.
    MacMaintenanceJournal journal() const { return MacMaintenanceJournal(file()); }

    QTemporaryDir folder;
};

TEST_F(MacMaintenanceJournalTest, TheSameReadingsTwiceAreRecordedOnce)
{
    const MacMaintenanceCheckin first = checkin(QStringLiteral("MacBookPro11,1"), 1);
    EXPECT_TRUE(journal().record(first));
    EXPECT_EQ(modeOf(QFileInfo(file()).absolutePath()), 0700u);
    EXPECT_EQ(modeOf(file()), 0600u);
    const QByteArray bytes = readBytes(file());

    MacMaintenanceCheckin again = first;
    // A new id and a later time aren't new readings, so record() returns false and doesn't rewrite
    // the file.
    again.id = QUuid::createUuid();
    again.checkedAt = at(2);
    EXPECT_FALSE(journal().record(again));
    EXPECT_EQ(readBytes(file()), bytes);

    // Only the newest check-in of the same model counts.
    EXPECT_TRUE(journal().record(checkin(QStringLiteral("iMac14,2"), 3)));
    again.checkedAt = at(4);
    EXPECT_FALSE(journal().record(again));

    const QList<MacMaintenanceCheckin> loaded = journal().load();
    ASSERT_EQ(loaded.size(), 2);
    // Newest first puts the iMac check of day 3 in front and leaves the first check-in last, with
    // its original id and time.
    EXPECT_EQ(loaded.last(), first);
}

TEST_F(MacMaintenanceJournalTest, TheHundredAndFirstCheckinDropsTheOldest)
{
    QList<MacMaintenanceCheckin> recorded;
    for (int index = 0; index < 101; ++index) {
        MacMaintenanceCheckin each = checkin();
        // One minute apart, so the order by time is clear: index 100 lies 6000 seconds after index
        // 0.
        each.checkedAt = at(1).addSecs(60 * index);
        // Each build differs from the one before; otherwise record() would take the check-in for a
        // repeat and return false.
        each.macOSBuild = QStringLiteral("23H%1").arg(index);
        ASSERT_TRUE(journal().record(each));
        recorded.append(each);
    }
    const QList<MacMaintenanceCheckin> loaded = journal().load();
    ASSERT_EQ(loaded.size(), 100);
    EXPECT_EQ(loaded.first(), recorded.last());
    // Of the indexes 0 to 100 only 0 is dropped, so the oldest entry left is index 1.
    EXPECT_EQ(loaded.last(), recorded.at(1));
}

TEST_F(MacMaintenanceJournalTest, AnUnreadableJournalIsKeptAsItIs)
{
    QDir().mkpath(QFileInfo(file()).absolutePath());
    // A long run of spaces, a complete document with another schema number, and a document cut off
    // inside its array.
    const QList<QByteArray> files = {
        QByteArray(128001, ' '),
        QByteArray("{\"schemaVersion\":2,\"checks\":[]}"),
        QByteArray("{\"schemaVersion\":1,\"checks\":["),
    };
    for (const QByteArray &bytes : files) {
        writeBytes(file(), bytes);
        EXPECT_THROW((void)journal().load(), MacLibraryError);
        try {
            (void)journal().record(checkin());
            // Unlike FAIL(), ADD_FAILURE() doesn't leave the test, so the bytes are still compared
            // and the remaining files still tried.
            ADD_FAILURE() << "recorded over a damaged journal";
        } catch (const MacLibraryError &error) {
            EXPECT_EQ(error.kind(), Kind::Corrupt);
        }
        EXPECT_EQ(readBytes(file()), bytes);
    }
}

TEST_F(MacMaintenanceJournalTest, AJournalOf101CheckinsIsCorrupt)
{
    QByteArray checks;
    // record() trims to 100, so a journal of 101 has to be written by hand. Each entry has its own
    // id and time and just the four fields a check-in needs, which leaves the count as what is
    // wrong. The comma goes before every entry but the first, keeping the array valid JSON.
    for (int index = 0; index < 101; ++index) {
        checks += (index ? "," : "")
                  + QStringLiteral("{\"id\":\"%1\",\"checkedAt\":%2,\"modelIdentifier\":\"iMac14,2\","
                                   "\"macOSVersion\":\"11\"}")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
                        .arg(index)
                        .toUtf8();
    }
    QDir().mkpath(QFileInfo(file()).absolutePath());
    writeBytes(file(), "{\"schemaVersion\":1,\"checks\":[" + checks + "]}");
    EXPECT_THROW((void)journal().load(), MacLibraryError);
}

} // namespace
} // namespace corbelan
