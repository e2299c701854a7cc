/*
 * Drives the store through remembering, restoring and validating kit folders built in a temporary
 * directory, with no real drive needed. Volume identities come from a map the test edits, and
 * mounts from a hand-written table, so a test can swap or disconnect a volume between two calls.
 * Each call to `store()` builds a new object over the same locations file, so whatever a restore
 * finds must have passed through that file. Outcomes differ in kind: a report, an empty optional,
 * or a thrown error whose code the tests compare. The last test uses the system's own identities
 * and mount table instead.
 */
#include "kit/SavedRecoveryKitStore.h"

#include "KitIntegrityFixtures.h"
#include "core/TestPrinters.h"
#include "foundation/JsonCoding.h"
#include "platform/LinuxVolumeIdentity.h"
#include "platform/VolumeIdentityReading.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corbelan;
using namespace corbelan::kittest;

namespace {

// Identities by the longest matching path prefix; a path under none has no identity.
class PrefixVolumeIdentity final : public VolumeIdentityReading
{
public:
    std::optional<QString> identity(const QString &path) const override
    {
        const QMutexLocker lock(&m_mutex);
        std::optional<QString> found;
        // Starting below zero lets even an empty prefix count as a match.
        qsizetype longest = -1;
        for (auto entry = m_volumes.cbegin(); entry != m_volumes.cend(); ++entry) {
            // The added slash keeps a sibling out: with `/media/ana/KITS` set, `/media/ana/KITS/x`
            // matches but `/media/ana/KITS2` does not.
            if ((path == entry.key() || path.startsWith(entry.key() + QLatin1Char('/')))
                && entry.key().size() > longest) {
                found = entry.value();
                longest = entry.key().size();
            }
        }
        return found;
    }

    void set(const QString &prefix, const QString &volume)
    {
        const QMutexLocker lock(&m_mutex);
        m_volumes.insert(prefix, volume);
    }

    void clear()
    {
        const QMutexLocker lock(&m_mutex);
        m_volumes.clear();
    }

private:
    // Mutable because `identity` is const and still has to lock. The lock allows a reading on
    // another thread while a test edits the map.
    mutable QMutex m_mutex;
    QMap<QString, QString> m_volumes;
};

// Takes one digit: 4 gives a name ending in 2026-01-04, while 10 would give 2026-01-010. The model
// in the name is the one a restored report is expected to carry.
QString kitName(int number)
{
    return QStringLiteral("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-0%1").arg(number);
}

// Gives 0 when nothing is thrown. Another exception type is not caught here and fails the test by
// itself.
qint64 errorCodeOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const SavedRecoveryKitError &error) {
        return error.code();
    }
    return 0;
}

class SavedRecoveryKitStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The canonical path has links resolved, so paths built from it can be compared as text
        // with those the store reports.
        const QString base = QFileInfo(m_folder.path()).canonicalFilePath();
        drive = base + QStringLiteral("/media/ana/KITS");
        file = base + QStringLiteral("/data/Corbelan/RecoveryKitLocations.json");
        QDir().mkpath(drive);
        mountTable = base + QStringLiteral("/mountinfo");
        // Fields in a mount table are separated by spaces, so a space inside a path has to be
        // written as the octal escape 040.
        QString escaped = drive;
        escaped.replace(QLatin1Char(' '), QStringLiteral("\\040"));
        // The fifth field is the mount point. The table claims a second file system at `drive`,
        // though on disk it is an ordinary folder.
        writeBytes(mountTable, QStringLiteral("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                              "40 22 8:17 / %1 rw,nosuid - vfat /dev/sdb1 rw\n")
                                   .arg(escaped)
                                   .toUtf8());
        // Covers every path below the drive until a test sets a longer prefix or clears the map.
        volumes->set(drive, QStringLiteral("VOL-A"));
    }

    [[nodiscard]] SavedRecoveryKitStore store() const { return SavedRecoveryKitStore(file, volumes, mountTable); }

    // `under` is empty or starts with a slash: kit(1, "/Kits") makes the folder in `Kits` on the
    // drive.
    QString kit(int number, const QString &under = {}) const
    {
        const QString folder = drive + under + QLatin1Char('/') + kitName(number);
        makeKitFolder(folder, 1024);
        return folder;
    }

    [[nodiscard]] QJsonObject locations() const { return QJsonDocument::fromJson(readBytes(file)).object(); }

    // Shared with the stores that `store()` makes, so a change after remembering is what the next
    // restore sees.
    std::shared_ptr<PrefixVolumeIdentity> volumes = std::make_shared<PrefixVolumeIdentity>();
    QString drive;
    QString file;
    QString mountTable;

private:
    QTemporaryDir m_folder;
};

// Code 258 covers an empty plan, a path without its leading slash and a folder with another name.
// A well-named but empty folder gives 259, so the name and the contents are judged apart. Refusals
// must leave no locations file behind, and restoring without that file gives nothing instead of
// throwing.
TEST_F(SavedRecoveryKitStoreTest, RefusesWhatIsNotARememberableKit)
{
    const QString folder = kit(1);
    const QString unnamed = drive + QStringLiteral("/Backup");
    makeKitFolder(unnamed, 16);
    const QString unlisted = drive + QLatin1Char('/') + kitName(2);
    QDir().mkpath(unlisted);
    EXPECT_EQ(errorCodeOf([&] { store().remember(folder, QString()); }), 258);
    EXPECT_EQ(errorCodeOf([&] { store().remember(QStringLiteral("media/ana/KITS/") + kitName(1), "p"); }), 258);
    EXPECT_EQ(errorCodeOf([&] { store().remember(unnamed, "p"); }), 258);
    EXPECT_EQ(errorCodeOf([&] { store().remember(unlisted, "p"); }), 259);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(store().restore(QStringLiteral("p")), std::nullopt);
}

TEST_F(SavedRecoveryKitStoreTest, KeepsOneRecordPerPlanInAnOwnerOnlyFile)
{
    // The file exists beforehand and is readable by group and others, so the permission check
    // below shows that remembering also narrows an existing file.
    writeBytes(file, "{}");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
    store().remember(kit(1), QStringLiteral("plan-a"));
    store().remember(kit(2), QStringLiteral("plan-b"));
    store().remember(kit(3), QStringLiteral("plan-c"));
    // The second kit for plan-a replaces the first: four calls leave three keys, and the restore
    // below yields kit 4.
    store().remember(kit(4), QStringLiteral("plan-a"));

    EXPECT_EQ(locations().keys(), (QStringList{"plan-a", "plan-b", "plan-c"}));
    // Qt reports the owner's rights a second time as the user's when the current user owns the
    // file, hence the four flags for mode 0600.
    EXPECT_EQ(QFile::permissions(file),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QJsonObject record = locations().value("plan-b").toObject();
    EXPECT_EQ(record.value("volume").toString(), QStringLiteral("VOL-A"));
    // A SHA-256 digest takes 64 hexadecimal digits.
    EXPECT_EQ(record.value("manifestHash").toString().size(), 64);

    const std::optional<RecoveryKitFolderReport> restored = store().restore(QStringLiteral("plan-a"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->path, drive + QLatin1Char('/') + kitName(4));
    EXPECT_EQ(restored->state, RecoveryKitState::Verified);
    EXPECT_EQ(restored->checkedFiles, 4);
    EXPECT_EQ(restored->modelId, QStringLiteral("iMac20,2"));
    EXPECT_EQ(store().restore(QStringLiteral("plan-d")), std::nullopt);
}

TEST_F(SavedRecoveryKitStoreTest, ReadsALocationsFileBelowTwoMebibytesOnly)
{
    store().remember(kit(1), QStringLiteral("plan-a"));
    QByteArray bytes = readBytes(file);
    // Spaces after a JSON document do not change its meaning, so only the size varies: 2,097,151
    // bytes are still read, and one more space makes the file too large.
    bytes.append(QByteArray(SavedRecoveryKitStore::kMaximumFileBytes - 1 - bytes.size(), ' '));
    writeBytes(file, bytes);
    EXPECT_NE(store().restore(QStringLiteral("plan-a")), std::nullopt);
    bytes.append(' ');
    writeBytes(file, bytes);
    EXPECT_EQ(bytes.size(), 2'097'152);
    EXPECT_EQ(store().restore(QStringLiteral("plan-a")), std::nullopt);

    // Remembering keeps the file it cannot read beside the new one.
    store().remember(kit(2), QStringLiteral("plan-b"));
    EXPECT_EQ(locations().keys(), QStringList{"plan-b"});
    // The suffix varies, so the copy is found by pattern. Exactly one must exist, holding the
    // oversized file byte for byte.
    const QStringList aside = QDir(QFileInfo(file).path()).entryList({"RecoveryKitLocations.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readBytes(QFileInfo(file).path() + QLatin1Char('/') + aside.first()), bytes);
}

// The record of plan-a stays intact and is still not returned: reading is all or nothing, and the
// failure shows as an empty result, not an error.
TEST_F(SavedRecoveryKitStoreTest, OneBadRecordSpoilsTheWholeFile)
{
    store().remember(kit(1), QStringLiteral("plan-a"));
    store().remember(kit(2), QStringLiteral("plan-b"));
    QJsonObject all = locations();
    QJsonObject broken = all.value("plan-b").toObject();
    broken.remove("manifestHash");
    all.insert("plan-b", broken);
    writeBytes(file, QJsonDocument(all).toJson());
    EXPECT_EQ(store().restore(QStringLiteral("plan-a")), std::nullopt);
    EXPECT_EQ(store().restore(QStringLiteral("plan-b")), std::nullopt);
}

TEST_F(SavedRecoveryKitStoreTest, AChangedChecksumListIsNotTrusted)
{
    const QString folder = kit(1);
    store().remember(folder, QStringLiteral("plan-a"));
    QByteArray sums = readBytes(folder + QStringLiteral("/SHA256SUMS"));
    // Swaps one character for a different one, whatever it was, so the list keeps its length but
    // no longer has the hash stored when the kit was remembered. Restoring then throws 259 instead
    // of returning a report.
    sums[0] = sums.at(0) == 'a' ? 'b' : 'a';
    writeBytes(folder + QStringLiteral("/SHA256SUMS"), sums);
    EXPECT_EQ(errorCodeOf([&] { (void)store().restore(QStringLiteral("plan-a")); }), 259);
}

TEST_F(SavedRecoveryKitStoreTest, FindsAFolderMovedWithinItsFileSystem)
{
    const QString folder = kit(1, QStringLiteral("/Kits"));
    store().remember(folder, QStringLiteral("plan-a"));
    QDir().mkpath(drive + QStringLiteral("/Archive/2026"));
    const QString moved = drive + QStringLiteral("/Archive/2026/") + kitName(1);
    // A rename within one file system keeps the folder's inode, so this is the same folder under a
    // new path. The stored path is now out of date, and the report must give the new one.
    ASSERT_TRUE(QDir().rename(folder, moved));
    const std::optional<RecoveryKitFolderReport> restored = store().restore(QStringLiteral("plan-a"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->path, moved);
    EXPECT_EQ(restored->state, RecoveryKitState::Verified);

    // Gone from its file system: nothing to find.
    ASSERT_TRUE(QDir(moved).removeRecursively());
    // The record is still there but its folder is not, which gives 260. A plan without a record
    // gives an empty result instead.
    EXPECT_EQ(errorCodeOf([&] { (void)store().restore(QStringLiteral("plan-a")); }), 260);
}

TEST_F(SavedRecoveryKitStoreTest, ALinkedFolderOrAnotherVolumeIsRefused)
{
    const QString folder = kit(1);
    store().remember(folder, QStringLiteral("plan-a"));
    const QString moved = drive + QStringLiteral("/Elsewhere");
    ASSERT_TRUE(QDir().rename(folder, moved));
    // The link sits at the remembered path and leads to the real kit, so following it would
    // succeed. The store must refuse it.
    ASSERT_TRUE(QFile::link(moved, folder));
    EXPECT_EQ(errorCodeOf([&] { (void)store().restore(QStringLiteral("plan-a")); }), 260);
    // Puts the real folder back at the remembered path, so the volume checks below do not fail
    // because of the link.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(moved, folder));

    // A file system mounted at the kit's place.
    volumes->set(folder, QStringLiteral("VOL-B"));
    EXPECT_EQ(errorCodeOf([&] { (void)store().restore(QStringLiteral("plan-a")); }), 260);
    EXPECT_EQ(errorCodeOf([&] { (void)store().validate(folder, QStringLiteral("VOL-A")); }), 260);
    // Without an expected volume, the same folder passes.
    EXPECT_EQ(store().validate(folder, std::nullopt).state, RecoveryKitState::Verified);

    // The drive not connected.
    volumes->clear();
    EXPECT_EQ(errorCodeOf([&] { (void)store().restore(QStringLiteral("plan-a")); }), 260);
}

// Clearing the map before remembering leaves the record without a volume. The identity that
// appears later has nothing to be compared with and does not block the restore.
TEST_F(SavedRecoveryKitStoreTest, ARecordWithoutVolumeSkipsTheVolumeCheck)
{
    volumes->clear();
    const QString folder = kit(1);
    store().remember(folder, QStringLiteral("plan-a"));
    EXPECT_FALSE(locations().value("plan-a").toObject().contains("volume"));
    volumes->set(drive, QStringLiteral("VOL-C"));
    const std::optional<RecoveryKitFolderReport> restored = store().restore(QStringLiteral("plan-a"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->path, folder);
}

TEST_F(SavedRecoveryKitStoreTest, ValidateNamesTheMissingParts)
{
    const QString folder = drive + QLatin1Char('/') + kitName(1);
    writeBytes(folder + QStringLiteral("/START HERE.html"), "<p>start</p>");
    writeBytes(folder + QStringLiteral("/OpenCore-Patcher-2.4.1.pkg"), patterned(512, 2));
    // Both files are listed, so the checksums hold and the missing plan page alone makes the kit
    // incomplete.
    writeSums(folder, {sumLine(folder, QStringLiteral("START HERE.html")),
                       sumLine(folder, QStringLiteral("OpenCore-Patcher-2.4.1.pkg"))});
    RecoveryKitFolderReport report = store().validate(folder, QStringLiteral("VOL-A"));
    EXPECT_EQ(report.state, RecoveryKitState::Incomplete);
    EXPECT_EQ(report.missing, QStringList{QStringLiteral("personalized plan")});
    EXPECT_EQ(report.checkedFiles, 2);
    EXPECT_TRUE(report.includesPatcher);
    EXPECT_FALSE(report.includesTessary);

    // The checksum list is not rewritten for this page, yet the kit becomes complete: missing
    // parts are judged by what the folder holds, not by the list.
    writeBytes(folder + QStringLiteral("/MY PLAN.HTML"), "<p>plan</p>");
    report = store().validate(folder, std::nullopt);
    EXPECT_EQ(report.missing, QStringList());
    EXPECT_EQ(report.state, RecoveryKitState::Verified);
    // A wrong name gives 258 and a right name without a folder gives 260, so the two cases stay
    // distinguishable.
    EXPECT_EQ(errorCodeOf([&] { (void)store().validate(drive + QStringLiteral("/Backup"), std::nullopt); }), 258);
    EXPECT_EQ(errorCodeOf([&] { (void)store().validate(drive + QLatin1Char('/') + kitName(9), std::nullopt); }), 260);
}

TEST(KitFolderReferenceTest, ReadsMountPointsAndRefusesForeignBytes)
{
    // The octal escape comes back as a space, and a line with too few fields is skipped without
    // spoiling the others.
    EXPECT_EQ(KitFolderLocator::mountPoints("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                            "41 22 8:33 / /media/ana/MY\\040KITS rw - vfat /dev/sdc1 rw\n"
                                            "broken line\n"),
              (QStringList{"/", "/media/ana/MY KITS"}));
    const KitFolderReference reference{QStringLiteral("VOL-A"), QStringLiteral("/media/ana/KITS"),
                                       QStringLiteral("Kits/Tessary Recovery Kit"), 1234567890123ULL};
    EXPECT_EQ(KitFolderReference::fromBytes(reference.toBytes()), reference);
    KitFolderReference climbing = reference;
    // Climbing parts would lead out of the mount point. `toBytes` still writes them, so the
    // refusal comes from `fromBytes`.
    climbing.relativePath = QStringLiteral("../../etc");
    EXPECT_EQ(KitFolderReference::fromBytes(climbing.toBytes()), std::nullopt);
    EXPECT_EQ(KitFolderReference::fromBytes("bookmark"), std::nullopt);
}

} // namespace

namespace {

TEST(SavedRecoveryKitStoreOnThisSystemTest, RemembersAndRestoresWithTheRealMountTable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString kit = QFileInfo(folder.path()).canonicalFilePath() + QLatin1Char('/') + kitName(1);
    makeKitFolder(kit, 512);
    // Leaving out the third argument selects the store's default mount table. The store can be
    // const because what it remembers lives in the file.
    const SavedRecoveryKitStore store(folder.path() + QStringLiteral("/data/RecoveryKitLocations.json"),
                                      std::make_shared<LinuxVolumeIdentity>());
    store.remember(kit, QStringLiteral("plan"));
    const std::optional<RecoveryKitFolderReport> restored = store.restore(QStringLiteral("plan"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->path, kit);
    EXPECT_EQ(restored->state, RecoveryKitState::Verified);
}

} // namespace
