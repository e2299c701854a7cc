// Every store and writer of user data, saving onto a disk that runs out of room: each save either
// completes or throws, and what was saved before stays byte for byte.

#include "compat/plan/FilePlannerStore.h"
#include "compat/plan/PhonePlanWriter.h"
#include "compat/plan/PlannerContext.h"
#include "foundation/AtomicFile.h"
#include "foundation/UserDefaults.h"
#include "health/PerformanceSessionStore.h"
#include "health/SessionJson.h"
#include "kit/CopyfileKitCopier.h"
#include "kit/OfflineKit.h"
#include "kit/OfflineKitContents.h"
#include "kit/SavedRecoveryKitStore.h"
#include "library/MacFleetGuideWriter.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceJournal.h"
#include "media/PatcherDownloadRegistry.h"
#include "platform/VolumeIdentityReading.h"
#include "system/ResourceCheckStore.h"

#include "CaseName.h"
#include "core/kit/KitFixtures.h"
#include "core/kit/KitIntegrityFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>

#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corbelan {
namespace {

// The most bytes a file may hold under the size limit; the seeded files stay below it.
constexpr qint64 kFileSizeLimit = 4096;
// A tmpfs this small fills after a few saves.
constexpr const char *kTmpfsOptions = "size=256k,mode=0700";
// Saves tried before a store is declared to have never met the limit.
constexpr int kMaximumSaves = 200;
// Covers the whole run of one child, up to kMaximumSaves saves, so a save that hangs fails its
// test instead of stopping the test program.
constexpr auto kChildDeadline = std::chrono::seconds(120);

// Fixed, so a value built twice from the same index compares equal, as the resource_checks case
// needs.
const QDateTime kDay(QDate(2026, 3, 7), QTime(12, 0), Qt::UTC);

// The store's `index`-th save, each writing more than the one before; answers whether what it
// saved reads back whole (a cut-off file that was reported saved answers false).
using Save = std::function<bool(const QString &folder, int index)>;

// One store under test. A save reports refusal by throwing and damage by answering false;
// saveUntilRefused treats the two differently.
struct StoreCase
{
    const char *name;
    Save save;
    // Makes what the saves need (kit folders) before the disk is limited.
    std::function<void(const QString &folder)> prepare = {};
};

// Each call draws a new id, so saving the result adds a Mac, and two calls with the same index are
// not equal.
SavedMac savedMac(int index)
{
    SavedMac mac;
    mac.id = QUuid::createUuid();
    mac.label = QStringLiteral("Studio Mac %1").arg(index);
    mac.modelIdentifier = QStringLiteral("MacBookPro11,%1").arg(index + 1);
    mac.installedOS = QStringLiteral("12.7.6");
    mac.targetMajor = 15;
    mac.savedAt = kDay;
    return mac;
}

MacMaintenanceCheckin checkin(int index)
{
    MacMaintenanceCheckin value;
    value.id = QUuid::createUuid();
    value.checkedAt = kDay.addDays(index);
    value.modelIdentifier = QStringLiteral("MacBookPro11,%1").arg(index + 1);
    value.macOSVersion = QStringLiteral("14.7");
    value.macOSBuild = QStringLiteral("23H124");
    value.bootedOpenCore = QStringLiteral("2.1.2");
    value.rootPatchVersion = QStringLiteral("2.1.2");
    value.rootPatchOS = QStringLiteral("23.6 (23H124)");
    value.lastBackup = kDay;
    return value;
}

PerformanceSession session(int index)
{
    PerformanceSession value = PerformanceSession::create(QUuid::createUuid(), QStringLiteral("Session %1").arg(index),
                                                          kDay.addSecs(qint64{60} * index), 2, {});
    // The number of points grows with the index, 20 for index 0 and 100 for index 4, so later
    // session files are larger than earlier ones.
    for (int point = 0; point < 20 * (index + 1); ++point) {
        SessionPoint sample;
        sample.t = point * 2.0;
        sample.cpu = 0.5;
        value.points.append(sample);
    }
    value.end = PerformanceSession::EndReason::Stopped;
    value.endedAt = value.startedAt.addSecs(60);
    return value;
}

// The address grows by 600 characters per index: at index 7 it carries 4200 extra characters,
// which alone is more than kFileSizeLimit. Two calls with the same index give equal values.
ResourceChecks resourceChecks(int index)
{
    ResourceChecks checks;
    checks.releases = OfficialReleaseSnapshot{kDay,
                                              UpstreamPatcherRelease{QStringLiteral("2.0.2"), false, kDay,
                                                                     QStringLiteral("https://example.invalid/releases/")
                                                                         + QString(qsizetype{600} * index, u'a')},
                                              std::nullopt};
    return checks;
}

// The paragraph holds 600 characters at index 0 and 4200 at index 6, so a file holding the page
// passes kFileSizeLimit by the seventh save at the latest.
QString page(int index)
{
    return QStringLiteral("<!doctype html><title>Plan</title><p>") + QString(qsizetype{600} * (index + 1), u'p')
           + QStringLiteral("</p>");
}

// Every volume is one: the remembered kits all live on it.
class OneVolume final : public VolumeIdentityReading
{
public:
    std::optional<QString> identity(const QString &) const override { return QStringLiteral("VOL-A"); }
};

QString kitDrive(const QString &folder)
{
    return folder + QStringLiteral("/drive");
}

// Sets up what rememberKit reads: the kit folder, whose name must match the one spelled out there,
// and a mount table that lists the drive folder as a mount point. Both are written before the disk
// is limited.
void makeRememberableKit(const QString &folder)
{
    kittest::makeKitFolder(
        kitDrive(folder) + QStringLiteral("/Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-01"), 64);
    writeFileAtomically(
        folder + QStringLiteral("/mountinfo"),
        QStringLiteral("22 1 8:1 / %1 rw,relatime shared:1 - ext4 /dev/sda1 rw\n").arg(kitDrive(folder)).toUtf8());
}

bool rememberKit(const QString &folder, int index)
{
    const SavedRecoveryKitStore store(folder + QStringLiteral("/RecoveryKitLocations.json"),
                                      std::make_shared<OneVolume>(), folder + QStringLiteral("/mountinfo"));
    // A new key for each index, padded with 300 characters; restoring by that same key shows that
    // this save, not an earlier one, reads back.
    const QString key = QStringLiteral("plan-%1-").arg(index) + QString(300, u'k');
    store.remember(kitDrive(folder) + QStringLiteral("/Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-01"),
                   key);
    return store.restore(key).has_value();
}

// Can only answer true, so a failed write has to show as an exception from OfflineKit::write. All
// indexes write below the same Kits folder.
bool writeKit(const QString &folder, int index)
{
    OfflineKit::Context context = kittest::makeContext();
    context.planHTML = page(index);
    QDir().mkpath(folder + QStringLiteral("/Kits"));
    // The writer reads back every file it makes itself; a kit it answers is whole.
    (void)OfflineKit::write(context, folder + QStringLiteral("/Kits"), kDay, CopyfileKitCopier(), [] { return true; },
                            {});
    return true;
}

// A file that cannot be opened gives an empty array, which then differs from the expected content
// in the comparisons below.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cases that need a store object build it anew in every save, so what carries over from one index
// to the next lies in the folder. The expected counts rely on the indexes running from 0 without
// gaps.
const StoreCase kStores[] = {
    {"library",
     [](const QString &folder, int index) {
         const MacLibraryStore store(folder + QStringLiteral("/Library.json"));
         (void)store.save(savedMac(index));
         // One more Mac per save: after index 3 the library must hold four.
         return store.load().size() == index + 1;
     }},
    {"journal",
     [](const QString &folder, int index) {
         const MacMaintenanceJournal journal(folder + QStringLiteral("/Journal.json"));
         (void)journal.record(checkin(index));
         // The journal is capped, so the expected count grows with the index and then stays at the
         // cap. The download registry and session cases follow the same rule.
         return journal.load().size() == std::min<qsizetype>(index + 1, MacMaintenanceJournal::kMaximumCheckins);
     }},
    {"download_registry",
     [](const QString &folder, int index) {
         const PatcherDownloadRegistry registry(folder + QStringLiteral("/Downloads.json"));
         // The version, hash and size repeat; the index in the path is what tells the records
         // apart.
         registry.add({QStringLiteral("2.4.1"), QStringLiteral("stable"),
                       folder + QStringLiteral("/OpenCore-Patcher-%1-").arg(index) + QString(100, u'n') + ".pkg",
                       QStringLiteral("abc123"), 5, QStringLiteral("https://github.com/x"), std::nullopt, kDay});
         return registry.load().size() == std::min<qsizetype>(index + 1, PatcherDownloadRegistry::kMaximumRecords);
     }},
    {"sessions_and_index",
     [](const QString &folder, int index) {
         const PerformanceSessionStore store(folder + QStringLiteral("/Sessions"));
         (void)store.save(session(index));
         // The index is decoded straight from the file's bytes, so the count reflects what reached
         // the disk.
         const QList<PerformanceSessionSummary> listed = decodeSessionIndex(bytesOf(store.indexFile()));
         for (const PerformanceSessionSummary &summary : listed)
             (void)store.load(summary.id);
         return listed.size() == std::min<qsizetype>(index + 1, PerformanceSessionStore::maximumSessions);
     }},
    {"settings",
     [](const QString &folder, int index) {
         const QString file = folder + QStringLiteral("/defaults.json");
         UserDefaults defaults(file);
         defaults.setValue(QStringLiteral("key-%1").arg(index), QString(300, u's'));
         // UserDefaults hands over a failed save as a value, so it is turned into the exception
         // that saveUntilRefused expects for a refusal.
         if (const std::optional<QString> failure = defaults.saveFailure())
             throw FileError(*failure);
         return QJsonDocument::fromJson(bytesOf(file)).object().size() == index + 1;
     }},
    {"planner",
     [](const QString &folder, int index) {
         PlannerProgress progress;
         progress.deviceRole = MacUse::Primary;
         progress.checks.insert(QStringLiteral("task-1"), true);
         // The second field grows by 600 characters per index. The same context serves both save
         // and load.
         const PlannerContext context{std::optional<QString>(QStringLiteral("v1_detected_MacBookPro11-5_14")),
                                      QString(qsizetype{600} * index, u'r')};
         FilePlannerStore store(folder + QStringLiteral("/Planner"));
         (void)store.save(progress, context);
         return store.load(context).restored;
     }},
    {"resource_checks",
     [](const QString &folder, int index) {
         const ResourceCheckStore store(folder + QStringLiteral("/ResourceChecks.json"));
         store.save(resourceChecks(index));
         return store.load() == resourceChecks(index);
     }},
    {"remembered_kits", rememberKit, makeRememberableKit},
    {"phone_plan",
     [](const QString &folder, int index) {
         const QString file = folder + QStringLiteral("/Plan.html");
         PhonePlanWriter::write(page(index), QUrl::fromLocalFile(file));
         return bytesOf(file) == page(index).toUtf8();
     }},
    {"csv_export",
     [](const QString &folder, int index) {
         QList<SavedMac> macs;
         for (int count = 0; count <= index; ++count)
             macs.append(savedMac(count));
         // These bytes are kept for the comparison, because building the collection again would
         // give the Macs new ids.
         const QByteArray csv = MacLibraryStore::collectionCSV(macs, {}).toUtf8();
         writeFileAtomically(folder + QStringLiteral("/Macs.csv"), csv);
         return bytesOf(folder + QStringLiteral("/Macs.csv")) == csv;
     }},
    {"field_guides",
     [](const QString &folder, int index) {
         // The writer hashes every file it wrote again against the bytes it meant.
         (void)MacFleetGuideWriter::write(
             {{QStringLiteral("Studio Mac"), QStringLiteral("iMac14,2"), QStringLiteral("Sequoia"), page(index)}},
             folder);
         return true;
     }},
    {"recovery_kit", writeKit},
};

// Every regular file under `folder` by its path, with its bytes; `skip` is left out.
QMap<QString, QByteArray> filesUnder(const QString &folder, const QString &skip)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included so that a temporary file with a leading dot is noticed as well.
    // Directories themselves are not listed.
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        QFile file(path);
        // The skipped path is compared as text, so callers must build it from the same folder
        // string they pass in.
        if (path != skip && file.open(QIODevice::ReadOnly))
            files.insert(path, file.readAll());
    }
    return files;
}

// Writes until the file system refuses; what is left is too little for any save above.
void fillUp(const QString &path)
{
    QFile filler(path);
    // Unbuffered, so each write goes to the file system and its result is known at once.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(512, 'f');
    // A short write or an error (-1) ends the loop. Small blocks let the filler use up the last
    // page instead of stopping before it.
    while (filler.write(block) == block.size()) {}
}

// FileSize refuses a single file that grows past kFileSizeLimit while other files can still be
// written; FullTmpfs leaves no room for new data in any file.
enum class Limit { FileSize, FullTmpfs };

// The child's work: saves until one throws, then compares. Answers what went wrong, or nothing.
QString saveUntilRefused(const StoreCase &store, const QString &folder, Limit limit)
{
    const QString filler = folder + QStringLiteral("/filler");
    if (store.prepare)
        store.prepare(folder);
    if (limit == Limit::FileSize) {
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that the store can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit holds for the rest of the process, which is why this function has to run in a
        // child.
        const rlimit size{rlim_t(kFileSizeLimit), rlim_t(kFileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            return QStringLiteral("setrlimit failed");
    }
    for (int index = 0; index < kMaximumSaves; ++index) {
        // The first save gets an empty disk, so there is something saved to protect when the
        // second one meets the full disk.
        if (limit == Limit::FullTmpfs && index == 1)
            fillUp(filler);
        // Taken anew before each save, so the comparison covers exactly the save that was refused.
        const QMap<QString, QByteArray> before = filesUnder(folder, filler);
        try {
            // A false answer ends the run as a failure: the store claimed success for data that is
            // cut off or missing.
            if (!store.save(folder, index))
                return QStringLiteral("save %1 was reported done but does not read back whole").arg(index);
            continue;
        } catch (const std::exception &) {
        }
        // Without a successful first save nothing would be there to preserve. Under the size limit
        // a refused first save is accepted, since its file may already be too large.
        if (index == 0 && limit == Limit::FullTmpfs)
            return QStringLiteral("the first save, on an empty file system, failed");
        const QMap<QString, QByteArray> after = filesUnder(folder, filler);
        QStringList faults;
        for (auto file = before.cbegin(); file != before.cend(); ++file) {
            // A file that has vanished yields an empty array, so a lost 900-byte file is reported
            // as 900 bytes before and 0 after.
            if (after.value(file.key()) != file.value())
                faults << QStringLiteral("changed %1 (%2 bytes before, %3 after)")
                              .arg(file.key())
                              .arg(file.value().size())
                              .arg(after.value(file.key()).size());
        }
        // The other direction finds files the refused save added, such as a temporary file it did
        // not remove.
        for (auto file = after.cbegin(); file != after.cend(); ++file) {
            if (!before.contains(file.key()))
                faults << QStringLiteral("left %1 (%2 bytes)").arg(file.key()).arg(file.value().size());
        }
        // With no faults this is an empty string, which inChild turns into exit code 0.
        return faults.join(QStringLiteral("; "));
    }
    // Counts as a failure, because a store that never met the limit has not been tested.
    return QStringLiteral("no save was refused");
}

// Runs `work` in a child process and answers what it printed and whether it exited with 0; a
// child past the deadline is killed.
std::pair<bool, QString> inChild(const std::function<QString()> &work)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {false, QStringLiteral("pipe failed")};
    // The size limit, the ignored signal and the mount namespace all stay in the forked process
    // and end with it.
    const pid_t pid = ::fork();
    // The child leaves through _exit, so it never returns into its copy of the test and runs no
    // exit handlers. Any message, including a skip, gives exit code 1.
    if (pid == 0) {
        ::close(ends[0]);
        const QByteArray message = work().toUtf8();
        (void)!::write(ends[1], message.constData(), size_t(message.size()));
        ::_exit(message.isEmpty() ? 0 : 1);
    }
    ::close(ends[1]);
    // The parent has closed its own write end, so reading meets the end of the pipe once the child
    // exits. Reading before waitpid also keeps a long message from blocking the child on a full
    // pipe.
    QByteArray output;
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    bool timedOut = false;
    for (;;) {
        // Worked out again on every pass, so partial output does not extend the deadline: after 30
        // seconds the next poll waits 90 at most.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{ends[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the time left decides
        // whether to go on.
        if (::poll(&wait, 1, int(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        output.append(buffer, count);
    }
    ::close(ends[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    // Waiting also reaps the child, after a kill as well as after a normal end.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (timedOut)
        return {false, QStringLiteral("the child passed its deadline")};
    // A child ended by a signal did not exit, so it fails even when it wrote no message.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, QString::fromUtf8(output)};
}

// In a child: mounts a small tmpfs over `folder` in a private mount namespace, which keeps it to
// this child. Without the right to make one, answers why the test is skipped.
std::optional<QString> mountSmallTmpfs(const QString &folder)
{
    // The first call needs the right to administer mounts. The second also creates a user
    // namespace, which gives that right to an ordinary user where the system permits it.
    if (::unshare(CLONE_NEWNS) != 0 && (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0))
        return QStringLiteral("skip: no private mount namespace here");
    // Propagation is switched off first; on a system where the root is shared, the tmpfs would
    // otherwise appear outside this namespace too. The mount disappears with the namespace, so
    // nothing unmounts it.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, kTmpfsOptions) != 0)
        return QStringLiteral("skip: no tmpfs can be mounted here");
    return std::nullopt;
}

class StoresFullDiskTest : public testing::TestWithParam<StoreCase>
{
};

TEST_P(StoresFullDiskTest, ASaveOverTheFileSizeLimitThrowsAndLeavesThePreviousFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Lowering a limit needs no special right, so this test has no skip path.
    const auto [passed, message] =
        inChild([&] { return saveUntilRefused(GetParam(), folder.path(), Limit::FileSize); });
    EXPECT_TRUE(passed) << message.toStdString();
}

TEST_P(StoresFullDiskTest, ASaveOntoAFullFileSystemThrowsAndLeavesThePreviousFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto [passed, message] = inChild([&]() -> QString {
        // Mounted before anything is written, because files already in the folder would be hidden
        // beneath the tmpfs. The parent cannot see the mounted files, so the message is its only
        // account of them.
        if (const std::optional<QString> skip = mountSmallTmpfs(folder.path()))
            return *skip;
        return saveUntilRefused(GetParam(), folder.path(), Limit::FullTmpfs);
    });
    // Checked before the result, since a skip message also makes the child exit with 1. mid(6)
    // removes the six characters of "skip: ".
    if (message.startsWith(QLatin1String("skip: ")))
        GTEST_SKIP() << message.mid(6).toStdString();
    EXPECT_TRUE(passed) << message.toStdString();
}

// Twelve stores and two tests give 24 runs, each with its own folder and child.
INSTANTIATE_TEST_SUITE_P(Stores, StoresFullDiskTest, testing::ValuesIn(kStores), CaseName());

// No points are added, which keeps the session file small enough for the one free page.
PerformanceSession smallSession(int index)
{
    PerformanceSession value =
        PerformanceSession::create(QUuid::createUuid(), QStringLiteral("%1 ").arg(index) + QString(76, u't'),
                                   kDay.addSecs(qint64{60} * index), 2, {});
    value.end = PerformanceSession::EndReason::Stopped;
    value.endedAt = value.startedAt.addSecs(60);
    return value;
}

// Describes how the files under `folder` differ from `before`; empty when they do not.
QString changesSince(const QMap<QString, QByteArray> &before, const QString &folder, const QString &skip)
{
    // Reads the folder once and compares both ways: the first loop finds changed or removed files,
    // the second finds added ones.
    const QMap<QString, QByteArray> after = filesUnder(folder, skip);
    QStringList changes;
    for (auto file = before.cbegin(); file != before.cend(); ++file) {
        if (after.value(file.key()) != file.value())
            changes << QStringLiteral("changed ") + file.key();
    }
    for (auto file = after.cbegin(); file != after.cend(); ++file) {
        if (!before.contains(file.key()))
            changes << QStringLiteral("left ") + file.key();
    }
    return changes.join(QStringLiteral("; "));
}

// One free page: a small session file fits, the index (two pages and more) does not. A save of a
// new session and a rename of a saved one are then refused at the index, and each leaves the
// folder as it was: no unlisted session file, no changed one.
TEST(SessionStoreFullDiskTest, ASaveRefusedAtTheIndexLeavesTheFolderAsItWas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto [passed, message] = inChild([&]() -> QString {
        if (const std::optional<QString> skip = mountSmallTmpfs(folder.path()))
            return *skip;
        const QString sessions = folder.path() + QStringLiteral("/Sessions");
        const PerformanceSessionStore store(sessions, nullptr);
        QList<QUuid> saved;
        // Uses indexes 0 to 24; index 25 is kept for the save that must be refused.
        for (int index = 0; index < 25; ++index) {
            const PerformanceSession session = smallSession(index);
            (void)store.save(session);
            saved.append(session.id);
        }
        // An index that fitted into one page could be written to the freed page, and the refusal
        // this test is about would not occur.
        if (QFileInfo(store.indexFile()).size() <= 4096)
            return QStringLiteral("the index is too small to need more than the free page");
        const QString filler = folder.path() + QStringLiteral("/filler");
        fillUp(filler);
        // Cutting 4096 bytes off the filler gives back one page, and the filler is left out of
        // every comparison.
        if (!QFile::resize(filler, QFileInfo(filler).size() - 4096))
            return QStringLiteral("could not free a page");

        QStringList faults;
        QMap<QString, QByteArray> before = filesUnder(folder.path(), filler);
        // A save that goes through is noted as a fault and the checks go on, so one run reports
        // everything that went wrong.
        try {
            (void)store.save(smallSession(25));
            faults << QStringLiteral("the new session was saved");
        } catch (const std::exception &) {
        }
        if (const QString changes = changesSince(before, folder.path(), filler); !changes.isEmpty())
            faults << QStringLiteral("after the refused save: ") + changes;
        // Read again so that the rename is judged by itself and is not blamed for a change the
        // refused save made.
        before = filesUnder(folder.path(), filler);
        try {
            store.rename(saved.first(), QStringLiteral("Renamed"));
            faults << QStringLiteral("the session was renamed");
        } catch (const std::exception &) {
        }
        if (const QString changes = changesSince(before, folder.path(), filler); !changes.isEmpty())
            faults << QStringLiteral("after the refused rename: ") + changes;
        // Asks the store as well as the files: it must still list the 25 sessions saved before the
        // disk was full.
        if (store.list().size() != saved.size())
            faults << QStringLiteral("the list changed");
        return faults.join(QStringLiteral("; "));
    });
    if (message.startsWith(QLatin1String("skip: ")))
        GTEST_SKIP() << message.mid(6).toStdString();
    EXPECT_TRUE(passed) << message.toStdString();
}

} // namespace
} // namespace corbelan
