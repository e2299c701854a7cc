/*
 * Runs complete kit copies into temporary folders and checks the result, the progress reports and
 * what stays on disk. The fixture makes a saved package and a context that agree with each other,
 * and runInto builds an operation whose readers for identity, free space and clock a test can
 * replace. ScriptedCopier does real copies but lets a test step in before, during or after one, or
 * make it fail. Hooks must be set before the run, since they act from inside it; m_operation
 * points at the running job so that a hook can cancel it. One test needs Linux mount namespaces
 * and does its work in a child process.
 */
#include "kit/RecoveryKitOperation.h"

#include "CaseName.h"
#include "KitFixtures.h"
#include "ToolsVolumeFixtures.h"
#include "foundation/AtomicFile.h"
#include "kit/CopyfileKitCopier.h"
#include "kit/KitCopyError.h"
#include "kit/OfflineKitError.h"
#include "kit/RecoveryToolsVolumeWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corbelan {

// GoogleTest finds PrintTo through the namespace of the argument's type, so this stands in
// corbelan itself; inside the unnamed namespace below it would not be found for this type.
inline void PrintTo(const RecoveryKitOperationProgress &progress, std::ostream *out)
{
    *out << recoveryKitPhaseTable().toRaw(progress.phase).toStdString() << " " << progress.doneBytes << "/"
         << progress.totalBytes << " items " << progress.doneItems << "/" << progress.totalItems;
}

namespace {

using Kind = RecoveryKitFailure::Kind;
using Phase = RecoveryKitPhase;
using SteadyClock = std::chrono::steady_clock;

// A fixed moment passed to the operations here, so that a run does not take its date from the
// machine.
const QDateTime kNow(QDate(2026, 3, 7), QTime(12, 0), Qt::LocalTime);

// The system's copier with hooks: it runs `before` ahead of each copy and `during` at each of its
// progress reports, then copies or throws `error`, and notes what it made.
class ScriptedCopier final : public KitFileCopying
{
public:
    // An empty hook is skipped. The path passed is that of the copy about to be made, so a hook
    // can pick out one file by name.
    std::function<void(const QString &destination)> before;
    std::function<void(const QString &destination, qint64 bytes)> during;
    // What was made: folders, the files the kit writes itself, and copies that are links.
    mutable int foldersMade = 0;
    // Mutable because the copier interface is const and yet the calls must be recorded.
    mutable QStringList filesWritten;
    mutable QStringList linksCopied;
    // Thrown in place of the copy, after `before` has run, so no bytes reach the destination.
    std::optional<KitCopyError> error;
    // Changes the byte at this offset of every copied file.
    std::optional<qint64> corruptAt;

    // The kit's own folder or file whose making fails ("folder", or a file name), with this errno.
    std::optional<std::pair<QString, int>> makeError;

    bool createFolder(const QString &path) const override
    {
        // Ahead of the counter, so a folder whose making is scripted to fail is not counted as
        // made.
        failIfMade(QStringLiteral("folder"), path);
        ++foldersMade;
        return KitFileCopying::createFolder(path);
    }

    void writeFile(const QString &path, const QByteArray &bytes) const override
    {
        // Just the last path component is compared, so a test can name "SHA256SUMS" without
        // knowing the kit folder's path.
        failIfMade(QFileInfo(path).fileName(), path);
        // Noted before the write itself, so the name is recorded even if writing then throws.
        filesWritten << QFileInfo(path).fileName();
        KitFileCopying::writeFile(path, bytes);
    }

    void copy(const QString &source, const QString &destination,
              const std::function<bool(qint64)> &progress) const override
    {
        script(destination, [&] { CopyfileKitCopier().copy(source, destination, watched(destination, progress)); });
    }

    // The source is a descriptor that is already open, not a path, so another file renamed over
    // the path does not change what is read. `read` is passed on untouched; the hook is attached
    // to the progress callback alone.
    void copyOpenFile(int source, const QString &destination, const std::function<void(QByteArrayView)> &read,
                      const std::function<bool(qint64)> &progress) const override
    {
        script(destination,
               [&] { CopyfileKitCopier().copyOpenFile(source, destination, read, watched(destination, progress)); });
    }

private:
    // Destination and callback are captured by value, so the wrapper does not depend on the
    // caller's references staying alive.
    [[nodiscard]] std::function<bool(qint64)> watched(const QString &destination,
                                                      const std::function<bool(qint64)> &progress) const
    {
        return [this, destination, progress](qint64 bytes) {
            if (during)
                during(destination, bytes);
            // The operation's own answer goes back unchanged, so the hook can't alter how the
            // copier reacts to it. The hook has run by now, so a cancel it made can already show
            // in this answer.
            return progress(bytes);
        };
    }

    // The order matters: the hook may change the source before it is copied, a scripted error
    // leaves nothing behind, and the link check and the corruption need a finished copy.
    void script(const QString &destination, const std::function<void()> &copy) const
    {
        if (before)
            before(destination);
        if (error)
            throw *error;
        copy();
        // isSymLink looks at the entry itself and not at its target, so a link that was copied as
        // a link is caught.
        if (QFileInfo(destination).isSymLink())
            linksCopied << destination;
        // The damage comes after the copier has returned, so nothing the copier read or reported
        // shows it. Reading the copy back is what can find it.
        if (corruptAt) {
            QFile file(destination);
            // ReadWrite keeps the existing content, so for an offset inside the file one byte is
            // replaced and the size stays the same.
            if (file.open(QIODevice::ReadWrite) && file.seek(*corruptAt))
                file.write("!", 1);
        }
    }

    void failIfMade(const QString &what, const QString &path) const
    {
        // The thrown error carries the errno as a value beside the text, which is what lets the
        // operation choose the failure kind.
        if (makeError && makeError->first == what)
            throw FileError(QStringLiteral("Could not write %1: %2").arg(path, qt_error_string(makeError->second)),
                            makeError->second);
    }
};

// A clock that moves on by `step` each time it is read.
RecoveryKitOperation::Clock steppingClock(std::chrono::milliseconds step)
{
    // The time is shared, so copies of the returned function advance one clock. With a step of 600
    // ms the first read gives 600 ms and the second 1200 ms.
    auto time = std::make_shared<SteadyClock::time_point>();
    return [time, step] { return *time += step; };
}

class KitOperationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_package = kittest::makePackage(m_folder.filePath(QStringLiteral("saved/OpenCore-Patcher.pkg")));
        m_context = kittest::makeContext();
        // Offer and record must come from the same package: a record that disagrees with the offer
        // is refused as a changed source before anything is copied.
        m_context.offer = m_package.offer;
        m_context.patcher = m_package.record;
        QDir().mkpath(destination());
    }

    // The folder's name is what the messages quote, hence “Kits” in the expected sentences.
    [[nodiscard]] QString destination() const { return m_folder.filePath(QStringLiteral("Kits")); }

    // An empty argument means that the test doesn't care about that reader. The default inspector
    // has no tool runner, which suits folder destinations; the USB tests pass one of their own.
    RecoveryKitOperation::Result runInto(const RecoveryKitOperation::Destination &target,
                                         RecoveryKitOperation::VolumeIdentity identity = {},
                                         RecoveryKitOperation::FreeSpace free = {},
                                         RecoveryKitOperation::Clock clock = {},
                                         std::function<void(RecoveryKitOperation &)> beforeRun = {},
                                         const RecoveryToolsVolumeInspector &inspector = {nullptr, QString()})
    {
        // 50 GB by default, so the space check passes whatever the disk under the temporary folder
        // has free.
        if (!free)
            free = [](const QString &) { return std::optional<qint64>(50'000'000'000); };
        RecoveryKitOperation operation(m_context, target, inspector, m_copier, kNow,
                                       {.volumeIdentity = std::move(identity),
                                        .freeSpace = std::move(free),
                                        .clock = std::move(clock),
                                        .verifyFolder = {}});
        // Runs between construction and run(), the one point where a test can cancel a job that
        // has not started.
        if (beforeRun)
            beforeRun(operation);
        // The operation is a local object, so this pointer is valid during run() and is cleared
        // straight after it. Hooks that cancel rely on that.
        m_operation = &operation;
        const RecoveryKitOperation::Result result = operation.run([this](const RecoveryKitOperationProgress &progress) {
            // Stored before the hook is called, so a hook finds the current report already at the
            // end of m_reports.
            m_reports << progress;
            if (m_onReport)
                m_onReport(progress);
        });
        m_operation = nullptr;
        return result;
    }

    RecoveryKitOperation::Result runIntoFolder(RecoveryKitOperation::VolumeIdentity identity = {},
                                               RecoveryKitOperation::FreeSpace free = {},
                                               RecoveryKitOperation::Clock clock = {})
    {
        return runInto(RecoveryKitOperation::FolderDestination{destination()}, std::move(identity), std::move(free),
                       std::move(clock));
    }

    // A wrong result is recorded as a test failure, and an empty failure value is returned so that
    // the caller's checks go on; std::get would throw instead.
    static RecoveryKitFailure failureOf(const RecoveryKitOperation::Result &result)
    {
        EXPECT_TRUE(std::holds_alternative<RecoveryKitFailure>(result));
        return std::holds_alternative<RecoveryKitFailure>(result) ? std::get<RecoveryKitFailure>(result)
                                                                  : RecoveryKitFailure{};
    }

    [[nodiscard]] QStringList kitFolders() const
    {
        // Hidden entries are included so that a leftover temporary file with a leading dot also
        // counts as something left behind.
        return QDir(destination()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    [[nodiscard]] QList<RecoveryKitOperationProgress> reportsIn(Phase phase) const
    {
        QList<RecoveryKitOperationProgress> found;
        for (const RecoveryKitOperationProgress &report : m_reports) {
            if (report.phase == phase)
                found << report;
        }
        return found;
    }

    // Declared before the other members and therefore destroyed after them, so the folder outlives
    // whatever still refers to it.
    QTemporaryDir m_folder{kittest::memoryTemplate()};
    kittest::SavedPackage m_package;
    OfflineKit::Context m_context;
    // Shared with the operation, but kept by the fixture so that hooks and scripted errors can be
    // changed between runs of one test. They stay in force until replaced.
    std::shared_ptr<ScriptedCopier> m_copier = std::make_shared<ScriptedCopier>();
    // Grows over the runs of one test; a test that needs the reports of its second run alone has
    // to clear it first.
    QList<RecoveryKitOperationProgress> m_reports;
    std::function<void(const RecoveryKitOperationProgress &)> m_onReport;
    RecoveryKitOperation *m_operation = nullptr;
};

TEST_F(KitOperationTest, AFolderRunWithTheSystemReadersEndsCompletedAndVerified)
{
    // Built without replaced readers, unlike in runInto, so this run goes through the operation's
    // own identity, space and clock reading.
    RecoveryKitOperation operation(m_context, RecoveryKitOperation::FolderDestination{destination()},
                                   RecoveryToolsVolumeInspector(nullptr, QString()), m_copier, kNow);
    const RecoveryKitOperation::Result result =
        operation.run([this](const RecoveryKitOperationProgress &progress) { m_reports << progress; });

    // The streamed message is evaluated when the assertion fails, so failureOf is not called on a
    // successful result.
    ASSERT_TRUE(std::holds_alternative<RecoveryKitOutcome>(result)) << failureOf(result).message.toStdString();
    const RecoveryKitOutcome &outcome = std::get<RecoveryKitOutcome>(result);
    EXPECT_EQ(outcome.integrity.outcome, OfflineKitIntegrity::Outcome::Verified);
    EXPECT_EQ(outcome.integrity.fileCount, 3); // plan, package, guide
    EXPECT_TRUE(outcome.contents.folder.startsWith(destination() + QLatin1Char('/')));
    ASSERT_FALSE(m_reports.isEmpty());
    EXPECT_EQ(m_reports.first(), (RecoveryKitOperationProgress{Phase::Preparing, 0, 0, 0, 0, std::nullopt}));
    // The final 1 of 1 bytes marks a full bar and is not the kit's size; the item counts carry the
    // three files.
    EXPECT_EQ(m_reports.last(), (RecoveryKitOperationProgress{Phase::Completed, 1, 1, 3, 3, std::nullopt}));
    EXPECT_EQ(m_reports.last().fraction(), 1.0);
    EXPECT_FALSE(reportsIn(Phase::Copying).isEmpty());
    EXPECT_FALSE(reportsIn(Phase::Verifying).isEmpty());
}

TEST_F(KitOperationTest, ReportsAtMostOncePerTenthOfASecondInEachPhase)
{
    // A package of several chunks, so each phase has many reports to throttle.
    m_package = kittest::makePackage(m_package.record.path, 16 * 1024 * 1024 + 3);
    // SetUp copied the offer and record of the earlier package, so both must be replaced or the
    // run would stop with a changed source.
    m_context.offer = m_package.offer;
    m_context.patcher = m_package.record;
    // A clock that never moves: each phase forwards its first report and complete ones only.
    const auto stopped = [] { return SteadyClock::time_point{}; };
    ASSERT_TRUE(std::holds_alternative<RecoveryKitOutcome>(runIntoFolder({}, {}, stopped)));
    for (const Phase phase : {Phase::Copying, Phase::Verifying}) {
        const QList<RecoveryKitOperationProgress> reports = reportsIn(phase);
        ASSERT_FALSE(reports.isEmpty());
        // Starts at 1 because the first report of a phase gets through whatever the clock says.
        // With no time passing, a later one is let through just for having reached the total.
        for (qsizetype index = 1; index < reports.size(); ++index)
            EXPECT_GE(reports.at(index).doneBytes, reports.at(index).totalBytes) << ::testing::PrintToString(reports);
    }

    // Every read of the clock moves it 40 ms on: reports of one phase that get through lie at
    // least 100 ms apart, unless they complete the phase's bytes.
    m_reports.clear();
    // Shared between the clock and the hook below, so the hook can see the time last handed out.
    auto time = std::make_shared<SteadyClock::time_point>();
    QList<SteadyClock::time_point> times;
    // Looks at the time without calling the clock, so noting it does not advance it.
    m_onReport = [&](const RecoveryKitOperationProgress &) { times << *time; };
    ASSERT_TRUE(std::holds_alternative<RecoveryKitOutcome>(
        runIntoFolder({}, {}, [time] { return *time += std::chrono::milliseconds(40); })));
    ASSERT_EQ(times.size(), m_reports.size());
    int throttled = 0;
    for (qsizetype index = 1; index < m_reports.size(); ++index) {
        const RecoveryKitOperationProgress &report = m_reports.at(index);
        // A new phase and a report that reaches the total may follow at once, so these pairs are
        // left out of the spacing check.
        if (report.phase != m_reports.at(index - 1).phase || report.doneBytes >= report.totalBytes)
            continue;
        // At 40 ms a read, two reads make 80 ms and are too few; the third makes 120 ms and lets a
        // report through.
        EXPECT_GE(times.at(index) - times.at(index - 1), std::chrono::milliseconds(100));
        ++throttled;
    }
    // Without this the loop could skip each pair and the test would pass having checked nothing.
    EXPECT_GT(throttled, 0);
}

TEST_F(KitOperationTest, AVolumeIdentityChangeDuringTheCopyStopsItAndLeavesTheFolder)
{
    auto reads = std::make_shared<int>(0);
    // The first two reads name one volume and the third another, so the operation has to read the
    // identity again after the copy has begun. The counter is shared because the function may be
    // copied.
    const auto identity = [reads](const QString &) {
        return std::optional<QString>(++*reads <= 2 ? QStringLiteral("UUID-A") : QStringLiteral("UUID-B"));
    };
    const RecoveryKitFailure failure =
        failureOf(runIntoFolder(identity, {}, steppingClock(std::chrono::milliseconds(600))));
    EXPECT_EQ(failure.kind, Kind::Cancelled);
    EXPECT_EQ(failure.message, QStringLiteral("Copy cancelled. An unfinished folder may remain on the USB."));
    // The path may now lead to a different volume, so the unfinished folder is not deleted. No
    // leftFolder is given either; the message just says that one may remain.
    EXPECT_EQ(kitFolders().size(), 1);
    EXPECT_EQ(failure.leftFolder, std::nullopt);
}

TEST_F(KitOperationTest, ARootRemovedDuringTheCopyIsADisconnection)
{
    // The destination root itself disappears just ahead of a copy. The result must be named a
    // disconnection instead of a plain copy error.
    m_copier->before = [this](const QString &) { QDir(destination()).removeRecursively(); };
    const RecoveryKitFailure failure = failureOf(runIntoFolder());
    EXPECT_EQ(failure.kind, Kind::Removed);
    EXPECT_EQ(failure.message, QStringLiteral("“Kits” was disconnected while Tessary was copying. Reconnect it and "
                                              "check it again. An unfinished folder may remain; Tessary will show it "
                                              "as incomplete."));
}

TEST_F(KitOperationTest, FreeSpaceThatCannotBeReadOrIsTooSmallRefusesBeforeWriting)
{
    const RecoveryKitFailure unknown =
        failureOf(runIntoFolder({}, [](const QString &) { return std::optional<qint64>(); }));
    EXPECT_EQ(unknown.kind, Kind::Unavailable);
    EXPECT_EQ(unknown.message,
              QStringLiteral("Tessary couldn’t confirm the free space on “Kits”. Reconnect it and try again."));
    // Zero free bytes are treated like a figure that couldn't be read, so the kind is Unavailable
    // and not NoSpace.
    const RecoveryKitFailure none =
        failureOf(runIntoFolder({}, [](const QString &) { return std::optional<qint64>(0); }));
    EXPECT_EQ(none.kind, Kind::Unavailable);

    const RecoveryKitFailure small =
        failureOf(runIntoFolder({}, [](const QString &) { return std::optional<qint64>(100'000'000); }));
    EXPECT_EQ(small.kind, Kind::NoSpace);
    EXPECT_EQ(small.availableBytes, 100'000'000);
    ASSERT_TRUE(small.requiredBytes);
    // The requirement is above 536,870,912 bytes, so the 100,000,000 offered can't be enough.
    EXPECT_GT(*small.requiredBytes, 512LL * 1024 * 1024);
    EXPECT_TRUE(small.message.startsWith(QStringLiteral("“Kits” needs ")));
    EXPECT_TRUE(small.message.endsWith(QStringLiteral(" free for this kit, and 100 MB is available. Free up space, or "
                                                      "save the kit to a folder instead.")));
    // Covers all three runs above: none of them may leave an entry in the destination.
    EXPECT_TRUE(kitFolders().isEmpty());
    EXPECT_EQ(m_reports.last().phase, Phase::Preparing);
}

TEST_F(KitOperationTest, AUsbVolumeReportsTheSmallerOfItsTwoFreeSpaceFigures)
{
    // A 2 GB package (sparse) asks for about 2.3 GB; the volume was listed with 2 GB free while
    // the file system now shows 5 GB.
    QFile package(m_package.record.path);
    // The record made in SetUp no longer fits the lengthened file. Getting NoSpace and not
    // SourceChanged shows that space is checked before the package's content.
    ASSERT_TRUE(package.resize(2'000'000'000));
    kittest::ToolsVolume volume = kittest::ToolsVolume::make(m_folder.path(), 2'000'000'000);
    const RecoveryKitFailure failure = failureOf(runInto(
        RecoveryKitOperation::USBDestination{volume.selection, std::nullopt},
        [](const QString &) { return std::optional<QString>(QStringLiteral("UUID-A")); },
        [](const QString &) { return std::optional<qint64>(5'000'000'000); }, {}, {}, volume.inspector()));
    EXPECT_EQ(failure.kind, Kind::NoSpace);
    // The smaller of 2,000,000,000 listed and 5,000,000,000 read from the file system; using the
    // larger would let a 2.3 GB kit start.
    EXPECT_EQ(failure.availableBytes, 2'000'000'000);
    EXPECT_TRUE(failure.message.contains(QStringLiteral(" free for this kit, and 2 GB is available.")))
        << failure.message.toStdString();
}

// A volume listed without a free-space figure is refused before anything is written; the refusal
// carries the figure it needed and no free space, which the screens read as space never read.
TEST_F(KitOperationTest, AUsbVolumeWhoseFreeSpaceWasNotReadIsRefusedBeforeWriting)
{
    kittest::ToolsVolume volume = kittest::ToolsVolume::make(m_folder.path(), std::nullopt);
    const RecoveryKitFailure failure = failureOf(runInto(
        RecoveryKitOperation::USBDestination{volume.selection, std::nullopt},
        [](const QString &) { return std::optional<QString>(QStringLiteral("UUID-A")); },
        [](const QString &) { return std::optional<qint64>(5'000'000'000); }, {}, {}, volume.inspector()));
    EXPECT_EQ(failure.kind, Kind::NoSpace);
    EXPECT_TRUE(failure.requiredBytes);
    // The 5 GB from the file system reader does not stand in for the figure missing from the
    // listing.
    EXPECT_EQ(failure.availableBytes, std::nullopt);
    EXPECT_EQ(failure.leftFolder, std::nullopt);
    EXPECT_TRUE(failure.message.endsWith(QStringLiteral("and the free space couldn’t be confirmed.")))
        << failure.message.toStdString();
}

TEST_F(KitOperationTest, AUsbVolumeIsInspectedAndNeedsAKnownIdentity)
{
    kittest::ToolsVolume volume = kittest::ToolsVolume::make(m_folder.path());
    const RecoveryKitOperation::USBDestination usb{volume.selection, std::nullopt};
    // The volume itself passes inspection here, but without an identity a later swap of the drive
    // could not be noticed, so the run is refused.
    const RecoveryKitFailure anonymous = failureOf(runInto(
        usb, [](const QString &) { return std::optional<QString>(); }, {}, {}, {}, volume.inspector()));
    EXPECT_EQ(anonymous.kind, Kind::ChangedDrive);
    EXPECT_EQ(anonymous.message, QStringLiteral("The USB volume identity couldn't be confirmed. Reconnect it and check "
                                                "again before copying."));
    EXPECT_EQ(anonymous.leftFolder, std::nullopt) << "refused before anything was copied";

    // The reverse case: the identity is known, but this inspector has a bare tool runner that was
    // not given the volume's data, so the selected drive can't be confirmed.
    const RecoveryKitFailure refused = failureOf(runInto(
        usb, [](const QString &) { return std::optional<QString>(QStringLiteral("UUID-A")); }, {}, {}, {},
        RecoveryToolsVolumeInspector(std::make_shared<FixtureToolRunner>(), volume.mountRoot)));
    EXPECT_EQ(refused.kind, Kind::Unavailable);
    EXPECT_EQ(refused.message, QStringLiteral("The drive or its partition layout changed. Check the USB again."));

    // With both conditions met the same selection is accepted, and the kit must lie below the
    // volume's mount path.
    const RecoveryKitOperation::Result written = runInto(
        usb, [](const QString &) { return std::optional<QString>(QStringLiteral("UUID-A")); }, {}, {}, {},
        volume.inspector());
    ASSERT_TRUE(std::holds_alternative<RecoveryKitOutcome>(written)) << failureOf(written).message.toStdString();
    EXPECT_TRUE(std::get<RecoveryKitOutcome>(written).contents.folder.startsWith(volume.selection.mountPath));
}

TEST_F(KitOperationTest, ACancelBeforeTheRunWritesNothing)
{
    // cancel() is called before run(), so run() must respect a cancel that is already set and not
    // clear it when it starts.
    const RecoveryKitFailure failure =
        failureOf(runInto(RecoveryKitOperation::FolderDestination{destination()}, {}, {}, {},
                          [](RecoveryKitOperation &operation) { operation.cancel(); }));
    EXPECT_EQ(failure.kind, Kind::Cancelled);
    EXPECT_EQ(failure.message, QStringLiteral("Cancelled before anything was copied."));
    EXPECT_EQ(m_reports.size(), 1);
    EXPECT_TRUE(kitFolders().isEmpty());
}

TEST_F(KitOperationTest, ACancelDuringVerificationKeepsTheCopiedKit)
{
    // By the first Verifying report the copy is finished, so this cancel stops the checking and
    // not the copying.
    m_onReport = [this](const RecoveryKitOperationProgress &progress) {
        if (progress.phase == Phase::Verifying)
            m_operation->cancel();
    };
    const RecoveryKitFailure failure = failureOf(runIntoFolder());
    EXPECT_EQ(failure.kind, Kind::Cancelled);
    EXPECT_EQ(failure.message, QStringLiteral("Checking was stopped. The kit was copied but hasn’t been verified; "
                                              "verify it before relying on it."));
    // Unlike a cancel during the copy, this one keeps the folder and returns its path. The
    // checksum list must be in it, or the kit could not be verified later as the message advises.
    ASSERT_TRUE(failure.leftFolder);
    EXPECT_TRUE(QFileInfo::exists(*failure.leftFolder + QStringLiteral("/SHA256SUMS")));
}

TEST_F(KitOperationTest, ACopyThatDoesNotReadBackFailsVerificationAndKeepsTheFolder)
{
    // Changes files that go through the copier's copy calls. The plan, guide and checksum list are
    // made by writeFile and stay as written, so the mismatch comes from a copied file.
    m_copier->corruptAt = 1000;
    const RecoveryKitFailure failure = failureOf(runIntoFolder());
    EXPECT_EQ(failure.kind, Kind::VerificationFailed);
    EXPECT_EQ(failure.message, QStringLiteral("Tessary copied the kit, but some files didn’t match their checksums. "
                                              "Don’t rely on this copy. The folder is kept so you can inspect or "
                                              "delete it."));
    ASSERT_TRUE(failure.integrity);
    EXPECT_EQ(failure.integrity->outcome, OfflineKitIntegrity::Outcome::Mismatch);
    // The damaged folder is kept and named, as the message promises that the person can inspect or
    // delete it.
    ASSERT_TRUE(failure.leftFolder);
    EXPECT_TRUE(QFileInfo::exists(*failure.leftFolder));
}

TEST_F(KitOperationTest, ASavedPackageThatChangedIsASourceChange)
{
    // The planner accepts the record (it only sizes the file); the writer re-hashes and refuses.
    kittest::writeBytes(m_package.record.path, kittest::patterned(static_cast<qsizetype>(m_package.record.size), 77));
    const RecoveryKitFailure failure = failureOf(runIntoFolder());
    EXPECT_EQ(failure.kind, Kind::SourceChanged);
    EXPECT_TRUE(failure.message.contains(QStringLiteral("changed since Tessary verified it")));

    // A record that disagrees with the offer already stops the space planner.
    m_context.patcher->sha256 = QString(64, QLatin1Char('0'));
    const RecoveryKitFailure planned = failureOf(runIntoFolder());
    EXPECT_EQ(planned.kind, Kind::SourceChanged);
    // Holds for both runs: the first may have begun a folder but had to remove it, and the second
    // stopped during planning.
    EXPECT_TRUE(kitFolders().isEmpty());
}

// When the saved package changes, and how. "After its digest" is once the writer confirmed it and
// before its copy begins, as on a slow destination; "during its copy" after the first megabyte.
enum class PackageMoment { BeforeTheJob, AfterItsDigest, DuringItsCopy };
// Apart from Truncated, these changes keep the size, and the link keeps the bytes as well. Neither
// a size check nor a digest check alone would therefore notice all four.
enum class PackageChange {
    InPlace,     // its last byte, the size kept
    RenamedOver, // another file of the same size put in its place
    Truncated,   // cut to half
    Symlink,     // a link in its place to a file of the very same bytes
};

struct PackageChangeCase
{
    const char *name;
    PackageMoment moment;
    PackageChange change;
};

// Lives in the same unnamed namespace as its type, where GoogleTest's lookup finds it; otherwise a
// failing case would be printed as raw bytes.
void PrintTo(const PackageChangeCase &entry, std::ostream *out)
{
    *out << entry.name;
}

// A failed ASSERT returns from this function alone and not from the test that called it, so the
// caller carries on with its own checks.
void changePackage(const QString &path, PackageChange change)
{
    const QByteArray bytes = kittest::readBytes(path);
    switch (change) {
    case PackageChange::InPlace: {
        QFile file(path);
        // Writes into the existing file, so a descriptor opened earlier sees the new byte.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(bytes.size() - 1) && file.write("!", 1) == 1);
        break;
    }
    // rename swaps the directory entry: the path now leads to the new file, while a descriptor
    // opened earlier still reads the old one. Comparing bytes read through that descriptor can't
    // reveal the swap.
    case PackageChange::RenamedOver:
        kittest::writeBytes(path + QStringLiteral(".new"), kittest::patterned(bytes.size(), 31));
        ASSERT_EQ(
            ::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()),
            0);
        break;
    case PackageChange::Truncated:
        // An open descriptor meets the end of the file early; a copy that had already passed the
        // halfway point gets no further bytes.
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), bytes.size() / 2), 0);
        break;
    // The target holds identical bytes, so the digest would still match. The refusal has to come
    // from noticing that the path is now a link.
    case PackageChange::Symlink: {
        const QString same = QFileInfo(path).path() + QStringLiteral("/same/") + QFileInfo(path).fileName();
        kittest::writeBytes(same, bytes);
        // QFile::link does not replace an existing file, so the original has to go first.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(same, path));
        break;
    }
    }
}

// The base fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in Test a second time.
class KitOperationPackageChangeTest : public KitOperationTest, public ::testing::WithParamInterface<PackageChangeCase>
{
};

// However and whenever the saved package changes, the job with the system's copier refuses with the
// sentence that it changed, leaves no folder or temporary file, never writes a checksum list and
// never copies a link; a change made before the job is refused before any folder exists.
TEST_P(KitOperationPackageChangeTest, IsRefusedAndLeavesNothing)
{
    const PackageChangeCase &entry = GetParam();
    const QString path = m_package.record.path;
    bool changed = false;
    // The hooks can fire many times in one run, but the change must happen once: a second
    // Truncated would halve the file again.
    const auto change = [&] {
        if (!changed)
            changePackage(path, entry.change);
        changed = true;
    };
    // The package's name inside the kit, which differs from that of the saved file,
    // OpenCore-Patcher.pkg. The hooks compare destination names, so they need this one.
    const QString packageName = QStringLiteral("OpenCore-Patcher-2.4.1.pkg");
    switch (entry.moment) {
    case PackageMoment::BeforeTheJob:
        change();
        break;
    case PackageMoment::AfterItsDigest:
        m_copier->before = [&](const QString &destination) {
            if (QFileInfo(destination).fileName() == packageName)
                change();
        };
        break;
    case PackageMoment::DuringItsCopy:
        m_copier->during = [&](const QString &destination, qint64 bytes) {
            // A report of 0 bytes or of the full size does not count, so the change falls strictly
            // inside the copy.
            if (QFileInfo(destination).fileName() == packageName && bytes > 0 && bytes < m_package.record.size)
                change();
        };
        break;
    }

    const RecoveryKitFailure failure = failureOf(runIntoFolder());
    // Proves that the chosen moment was reached; a failure with the package untouched would have
    // another cause.
    EXPECT_TRUE(changed);
    EXPECT_EQ(failure.kind, Kind::SourceChanged);
    EXPECT_EQ(failure.message, QStringLiteral("The saved OpenCore Legacy Patcher package changed since Tessary "
                                              "verified it, so it wasn’t copied. Download it again."));
    EXPECT_EQ(failure.leftFolder, std::nullopt);
    EXPECT_EQ(kitFolders(), QStringList());
    EXPECT_FALSE(m_copier->filesWritten.contains(QStringLiteral("SHA256SUMS")));
    EXPECT_EQ(m_copier->linksCopied, QStringList());
    // The later moments may create a folder and then remove it, so the stricter count applies to
    // this moment alone.
    if (entry.moment == PackageMoment::BeforeTheJob) {
        EXPECT_EQ(m_copier->foldersMade, 0);
    }
}

// Three moments times four changes give twelve cases, so no pairing is left out.
INSTANTIATE_TEST_SUITE_P(
    Changes, KitOperationPackageChangeTest,
    ::testing::Values(
        PackageChangeCase{"in_place_before_the_job", PackageMoment::BeforeTheJob, PackageChange::InPlace},
        PackageChangeCase{"in_place_after_its_digest", PackageMoment::AfterItsDigest, PackageChange::InPlace},
        PackageChangeCase{"in_place_during_its_copy", PackageMoment::DuringItsCopy, PackageChange::InPlace},
        PackageChangeCase{"renamed_over_before_the_job", PackageMoment::BeforeTheJob, PackageChange::RenamedOver},
        PackageChangeCase{"renamed_over_after_its_digest", PackageMoment::AfterItsDigest, PackageChange::RenamedOver},
        PackageChangeCase{"renamed_over_during_its_copy", PackageMoment::DuringItsCopy, PackageChange::RenamedOver},
        PackageChangeCase{"truncated_before_the_job", PackageMoment::BeforeTheJob, PackageChange::Truncated},
        PackageChangeCase{"truncated_after_its_digest", PackageMoment::AfterItsDigest, PackageChange::Truncated},
        PackageChangeCase{"truncated_during_its_copy", PackageMoment::DuringItsCopy, PackageChange::Truncated},
        PackageChangeCase{"symlink_before_the_job", PackageMoment::BeforeTheJob, PackageChange::Symlink},
        PackageChangeCase{"symlink_after_its_digest", PackageMoment::AfterItsDigest, PackageChange::Symlink},
        PackageChangeCase{"symlink_during_its_copy", PackageMoment::DuringItsCopy, PackageChange::Symlink}),
    CaseName());

// messageStart holds just the beginning of the sentence, since the rest may carry details. It
// contains curly quotes and is therefore read as UTF-8.
struct CodeCase
{
    const char *name;
    int code;
    Kind kind;
    const char *messageStart;
};

class KitOperationErrnoTest : public KitOperationTest, public ::testing::WithParamInterface<CodeCase>
{
};

TEST_P(KitOperationErrnoTest, MapsWritingErrorsByTheirErrnoName)
{
    // The destination stays in place and writable, so the kind has to be derived from the errno
    // and not from a look at the folder.
    m_copier->error = KitCopyError(GetParam().code, QStringLiteral("/x"), false);
    const RecoveryKitFailure failure = failureOf(runIntoFolder());
    EXPECT_EQ(failure.kind, GetParam().kind);
    EXPECT_TRUE(failure.message.startsWith(QString::fromUtf8(GetParam().messageStart)))
        << failure.message.toStdString();
    EXPECT_EQ(failure.leftFolder, std::nullopt);
    // Still the same destination, so the writer removed its unfinished folder.
    EXPECT_TRUE(kitFolders().isEmpty());
}

// Several codes share one kind: five of them mean that contact was lost and two that space ran
// out. EBUSY has no sentence of its own, so it falls back to Failed and shows the copier's own
// text.
INSTANTIATE_TEST_SUITE_P(
    Codes, KitOperationErrnoTest,
    ::testing::Values(CodeCase{"EPERM", EPERM, Kind::Permission, "macOS didn’t let Tessary write to “Kits”. In System"},
                      CodeCase{"EACCES", EACCES, Kind::Permission, "macOS didn’t let Tessary write to"},
                      CodeCase{"ENOENT", ENOENT, Kind::Removed, "Tessary lost contact with “Kits” while copying."},
                      CodeCase{"EIO", EIO, Kind::Removed, "Tessary lost contact with"},
                      CodeCase{"ENXIO", ENXIO, Kind::Removed, "Tessary lost contact with"},
                      CodeCase{"ENODEV", ENODEV, Kind::Removed, "Tessary lost contact with"},
                      CodeCase{"ESTALE", ESTALE, Kind::Removed, "Tessary lost contact with"},
                      CodeCase{"ENOSPC", ENOSPC, Kind::NoSpace, "“Kits” ran out of space while copying. Nothing else"},
                      CodeCase{"EDQUOT", EDQUOT, Kind::NoSpace, "“Kits” ran out of space"},
                      CodeCase{"EROFS", EROFS, Kind::ReadOnly, "“Kits” is read-only, so nothing was copied."},
                      CodeCase{"EBUSY", EBUSY, Kind::Failed, "The kit couldn’t be copied: Could not copy /x"}),
    CaseName());

// Failing to make the kit's folder, plan, guide or checksum list keeps the error's kind: the
// person reads the permission, read-only or no-space sentence, never "couldn't be copied".
TEST_P(KitOperationErrnoTest, MakingTheKitsOwnFilesKeepsTheErrorsKind)
{
    if (GetParam().kind == Kind::Failed)
        GTEST_SKIP() << "only the kinds with their own sentence";
    // "folder" fails before anything exists; the three file names fail once the folder has been
    // made, so a partly built kit has to be removed as well.
    for (const QString &made : {QStringLiteral("folder"), m_context.planFileName, QStringLiteral("START HERE.html"),
                                QStringLiteral("SHA256SUMS")}) {
        // Replaces the value of the previous pass, so one item fails per run and the others are
        // really made.
        m_copier->makeError = std::pair(made, GetParam().code);
        const RecoveryKitFailure failure = failureOf(runIntoFolder());
        EXPECT_EQ(failure.kind, GetParam().kind) << made.toStdString();
        EXPECT_TRUE(failure.message.startsWith(QString::fromUtf8(GetParam().messageStart)))
            << made.toStdString() << ": " << failure.message.toStdString();
        EXPECT_TRUE(kitFolders().isEmpty()) << made.toStdString();
    }
}

// The same on a real file system: a read-only one refuses the folder, a full one the plan.
TEST_F(KitOperationTest, ARealReadOnlyOrFullFileSystemGivesItsOwnKind)
{
    struct
    {
        const char *options;
        unsigned long flags;
        Kind kind;
    } const systems[] = {{"size=64k", MS_RDONLY, Kind::ReadOnly}, {"size=64k", 0, Kind::NoSpace}};
    for (const auto &system : systems) {
        // Runs in the forked child and leaves by _exit on each path, so the child does not run the
        // fixture's destructors and delete the parent's temporary folder.
        const auto runOnTmpfs = [&] {
            // A mount namespace of its own needs privileges. If the first call is refused, a new
            // user namespace made together with it can grant them.
            if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                ::_exit(10);
            // Making the mounts private first keeps the tmpfs below from spreading to the parent's
            // view of the file system.
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", QFile::encodeName(destination()).constData(), "tmpfs", system.flags, system.options)
                       != 0)
                ::_exit(10);
            if (system.kind == Kind::NoSpace) {
                // Unbuffered, so that a full file system shows at the write itself and not at a
                // later flush.
                QFile filler(destination() + QStringLiteral("/filler"));
                (void)filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
                const QByteArray block(512, 'f');
                // Ends at the first write that is short or fails. With 64k of space that is after
                // at most 128 full blocks of 512 bytes.
                while (filler.write(block) == block.size()) {}
            }
            // runInto still reports 50 GB free, so the space check passes and the run meets the
            // real write error. Failed expectations in the child don't reach the parent; the exit
            // code is the answer.
            const RecoveryKitFailure failure = failureOf(runIntoFolder());
            ::_exit(failure.kind == system.kind ? 0 : 1);
        };
        pid_t child = ::fork();
        if (child == 0)
            runOnTmpfs();
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code to read, so that counts as a failure here.
        ASSERT_TRUE(WIFEXITED(status));
        // Code 10 means that the child could not set up its mount. That says nothing about the
        // operation, so the test is skipped.
        if (WEXITSTATUS(status) == 10)
            GTEST_SKIP() << "no private mount namespace or tmpfs here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << recoveryKitFailureKindTable().toRaw(system.kind).toStdString();
    }
}

TEST_F(KitOperationTest, AStoppedCopyOnTheSameDestinationRemovesItsFolder)
{
    // The same hook as in the verification test, but one phase earlier, when the kit is still
    // unfinished.
    m_onReport = [this](const RecoveryKitOperationProgress &progress) {
        if (progress.phase == Phase::Copying)
            m_operation->cancel();
    };
    const RecoveryKitFailure failure = failureOf(runIntoFolder());
    EXPECT_EQ(failure.kind, Kind::Cancelled);
    EXPECT_EQ(failure.message, QStringLiteral("Copy cancelled. The unfinished folder was removed."));
    // The destination has not changed identity, so the operation may delete here, unlike in the
    // test where the volume's identifier changes.
    EXPECT_TRUE(kitFolders().isEmpty());
}

// Two kinds of exception carry an errno, the copier's own and std::system_error. One without a
// code gives nullopt, not 0, which could be taken for success.
TEST(KitOperationPosixCodeTest, ReadsCopyAndSystemErrors)
{
    EXPECT_EQ(RecoveryKitOperation::posixCode(KitCopyError(EROFS, std::nullopt, false)), EROFS);
    EXPECT_EQ(RecoveryKitOperation::posixCode(std::system_error(ENOSPC, std::generic_category())), ENOSPC);
    EXPECT_EQ(RecoveryKitOperation::posixCode(OfflineKitError(QStringLiteral("x"))), std::nullopt);
}

TEST(KitOperationProgressTest, FractionFollowsThePhase)
{
    using P = RecoveryKitOperationProgress;
    // The byte counts would give a half, but they are ignored while preparing.
    EXPECT_EQ((P{Phase::Preparing, 5, 10, 0, 0, std::nullopt}.fraction()), std::nullopt);
    // A total of 0 gives no fraction, which also avoids dividing by zero.
    EXPECT_EQ((P{Phase::Copying, 5, 0, 0, 0, std::nullopt}.fraction()), std::nullopt);
    EXPECT_EQ((P{Phase::Copying, 5, 10, 0, 0, std::nullopt}.fraction()), 0.5);
    // 15 of 10 bytes would be 1.5 and is capped at 1.0, so a source that turns out larger than
    // planned can't overfill the bar.
    EXPECT_EQ((P{Phase::Verifying, 15, 10, 0, 0, std::nullopt}.fraction()), 1.0);
    // Completed is full even with no totals, where another phase with a total of 0 would have no
    // fraction.
    EXPECT_EQ((P{Phase::Completed, 0, 0, 0, 0, std::nullopt}.fraction()), 1.0);
}

TEST_F(KitOperationTest, TheToolsVolumeWriterThrowsTheFailureSentence)
{
    kittest::ToolsVolume volume = kittest::ToolsVolume::make(m_folder.path());
    // The bare tool runner knows nothing of the volume, so the inspection refuses it. The writer
    // must turn the failure value into an exception with the same sentence.
    const RecoveryToolsVolumeWriter writer(
        RecoveryToolsVolumeInspector(std::make_shared<FixtureToolRunner>(), volume.mountRoot), m_copier);
    try {
        (void)writer.save(m_context, volume.selection, std::nullopt);
        // Reached if save returns normally; without it, a writer that swallowed the failure would
        // pass.
        ADD_FAILURE() << "no error";
    } catch (const OfflineKitError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("The drive or its partition layout changed. Check the USB again."));
    }
}

} // namespace
} // namespace corbelan
