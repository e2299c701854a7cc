// A FIFO, a folder or a link where a store keeps its file: every load answers within a second with
// the store's own "couldn't be read", and never reads through the link, however good its target.

#include "compat/plan/FilePlannerStore.h"
#include "compat/plan/PlannerContext.h"
#include "compat/plan/PlannerProgress.h"
#include "compat/plan/PlannerStoreError.h"
#include "foundation/AtomicFile.h"
#include "foundation/UserDefaults.h"
#include "health/PerformanceSession.h"
#include "health/PerformanceSessionStore.h"
#include "kit/SavedRecoveryKitStore.h"
#include "library/MacLibraryError.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceCheckin.h"
#include "library/MacMaintenanceJournal.h"
#include "media/PatcherDownloadRegistry.h"
#include "platform/VolumeIdentityReading.h"
#include "process/DiagnosticsLog.h"
#include "system/ResourceCheckStore.h"

#include "CaseName.h"
#include "core/ChildProcess.h"
#include "core/library/LibraryTesting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

const QString kUnreadable = QStringLiteral("couldn't be read");
const QString kRead = QStringLiteral("read");
const QUuid kSessionId = QUuid::fromString(QStringLiteral("5F0C2A4E-8B1D-4C3A-9E7F-112233445566"));
const PlannerContext kScenario{QStringLiteral("v1_detected_MacBookPro11-4_14"), {}};

class NoVolume final : public VolumeIdentityReading
{
public:
    std::optional<QString> identity(const QString &) const override { return std::nullopt; }
};

PerformanceSession recordedSession()
{
    PerformanceSession session =
        PerformanceSession::create(kSessionId, QStringLiteral("Morning"), librarytest::at(2), 2, {});
    session.points.append(SessionPoint{});
    return session;
}

struct StoreCase
{
    const char *name;
    // The store's file, relative to its folder.
    const char *file;
    // Writes a good file at `path` through the store.
    std::function<void(const QString &path)> save;
    // Loads through the store and says what it found: kRead, kUnreadable or something else.
    std::function<QString(const QString &path)> load;
};

QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

// The library and the journal throw Corrupt for a file they cannot read; `count` loads one.
QString oneRecordOrCorrupt(const std::function<qsizetype()> &count)
{
    try {
        return count() == 1 ? kRead : QStringLiteral("other");
    } catch (const MacLibraryError &error) {
        return error.kind() == MacLibraryError::Kind::Corrupt ? kUnreadable : QStringLiteral("other error");
    }
}

const StoreCase kStores[] = {
    {"library", "Library/TessarySavedMacs.json",
     [](const QString &path) {
         (void)MacLibraryStore(path).save(
             librarytest::savedMac(QStringLiteral("iMac19,1"), QStringLiteral("13.6"), 15));
     },
     [](const QString &path) { return oneRecordOrCorrupt([&] { return MacLibraryStore(path).load().size(); }); }},
    {"journal", "Commercial/MacUpdateHistory.json",
     [](const QString &path) {
         MacMaintenanceCheckin checkin;
         checkin.id = QUuid::createUuid();
         checkin.checkedAt = librarytest::at(3);
         checkin.modelIdentifier = QStringLiteral("iMac19,1");
         (void)MacMaintenanceJournal(path).record(checkin);
     },
     [](const QString &path) { return oneRecordOrCorrupt([&] { return MacMaintenanceJournal(path).load().size(); }); }},
    // The registry reads an unreadable file as empty.
    {"download_registry", "Downloads.json",
     [](const QString &path) {
         PatcherDownloadRegistry(path).add({QStringLiteral("2.4.1"), QStringLiteral("stable"),
                                            QStringLiteral("/tmp/OpenCore-Patcher.pkg"), QStringLiteral("abc"), 5,
                                            QStringLiteral("https://github.com/x"), std::nullopt, librarytest::at(4)});
     },
     [](const QString &path) { return PatcherDownloadRegistry(path).load().isEmpty() ? kUnreadable : kRead; }},
    // A record whose folder cannot be found throws; a file that cannot be read has no record.
    {"remembered_kits", "RecoveryKitLocations.json",
     [](const QString &path) { writeFileAtomically(path, R"({"plan":{"bookmark":"AAAA","manifestHash":"00"}})"); },
     [](const QString &path) {
         try {
             return SavedRecoveryKitStore(path, std::make_shared<NoVolume>(), QString()).restore(QStringLiteral("plan"))
                        ? QStringLiteral("restored")
                        : kUnreadable;
         } catch (const SavedRecoveryKitError &) {
             return kRead;
         }
     }},
    {"planner", "Preparation/v1_detected_MacBookPro11-4_14.json",
     [](const QString &path) { (void)FilePlannerStore(folderOf(path)).save(PlannerProgress{}, kScenario); },
     [](const QString &path) {
         const PlannerLoadResult result = FilePlannerStore(folderOf(path)).load(kScenario);
         if (result.restored)
             return kRead;
         return result.notice == PlannerStoreError::invalidState().message() ? kUnreadable
                                                                             : result.notice.value_or(QString());
     }},
    {"settings", "Tessary.json",
     [](const QString &path) { UserDefaults(path).setValue(QStringLiteral("appearance"), QStringLiteral("dark")); },
     [](const QString &path) {
         UserDefaults defaults(path);
         if (defaults.contains(QStringLiteral("appearance")))
             return kRead;
         defaults.setValue(QStringLiteral("lastSection"), QStringLiteral("health"));
         return defaults.saveFailure() && defaults.saveFailure()->contains(QStringLiteral("the file can’t be read"))
                    ? kUnreadable
                    : defaults.saveFailure().value_or(QStringLiteral("saved over it"));
     }},
    {"resource_checks", "ResourceChecks.json",
     [](const QString &path) {
         ResourceChecks checks;
         checks.releases = OfficialReleaseSnapshot{librarytest::at(5), std::nullopt, std::nullopt};
         ResourceCheckStore(path).save(checks);
     },
     [](const QString &path) { return ResourceCheckStore(path).load() == ResourceChecks() ? kUnreadable : kRead; }},
    {"session_index", "Health/Sessions/Sessions.json",
     [](const QString &path) { (void)PerformanceSessionStore(folderOf(path)).save(recordedSession()); },
     [](const QString &path) {
         // Without a readable index the list is rebuilt from the session files; none are here.
         QFile::remove(PerformanceSessionStore(folderOf(path)).sessionFile(kSessionId));
         return PerformanceSessionStore(folderOf(path)).list().isEmpty() ? kUnreadable : kRead;
     }},
    {"session_checkpoint", "Health/Sessions/Recording-in-progress.json",
     [](const QString &path) { PerformanceSessionStore(folderOf(path)).checkpoint(recordedSession()); },
     [](const QString &path) {
         return PerformanceSessionStore(folderOf(path)).recoverInterrupted() ? kRead : kUnreadable;
     }},
    {"session_file", "Health/Sessions/5F0C2A4E-8B1D-4C3A-9E7F-112233445566.json",
     [](const QString &path) { (void)PerformanceSessionStore(folderOf(path)).save(recordedSession()); },
     [](const QString &path) {
         try {
             return PerformanceSessionStore(folderOf(path)).load(kSessionId).id == kSessionId ? kRead
                                                                                              : QStringLiteral("other");
         } catch (const FileError &) {
             return kUnreadable;
         }
     }},
    {"diagnostics_log", "Logs/Tessary.log",
     [](const QString &path) {
         DiagnosticsLog log(path);
         log.record(QStringLiteral("scan"), QStringLiteral("started"));
         (void)log.recent(64);
     },
     [](const QString &path) { return DiagnosticsLog(path).recent(4096).isEmpty() ? kUnreadable : kRead; }},
};

class StoresHostileFileTest : public testing::TestWithParam<StoreCase>
{
protected:
    [[nodiscard]] QString file() const { return m_folder.filePath(QString::fromLatin1(GetParam().file)); }

    QTemporaryDir m_folder;
};

TEST_P(StoresHostileFileTest, EveryLoadAnswersAtOnceThatTheFileCouldNotBeRead)
{
    // The link's target is a good file of the store, elsewhere: following the link would read it.
    const QString target = m_folder.filePath(QStringLiteral("elsewhere/")) + QString::fromLatin1(GetParam().file);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    GetParam().save(target);
    ASSERT_EQ(inChildWithin([] {}, [&] { return GetParam().load(target); }, kWaitLimit), kRead);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).path()));

    const std::pair<const char *, std::function<bool()>> items[] = {
        {"fifo", [&] { return ::mkfifo(QFile::encodeName(file()).constData(), 0600) == 0; }},
        {"folder", [&] { return QDir().mkdir(file()); }},
        {"link", [&] { return QFile::link(target, file()); }},
    };
    for (const auto &[item, place] : items) {
        ASSERT_TRUE(place()) << item;
        EXPECT_EQ(inChildWithin([] {}, [&] { return GetParam().load(file()); }, kWaitLimit), kUnreadable) << item;
        ASSERT_TRUE(::remove(QFile::encodeName(file()).constData()) == 0 || QDir().rmdir(file())) << item;
        for (const QString &aside : asideCopies(file()))
            ASSERT_TRUE(::remove(QFile::encodeName(aside).constData()) == 0 || QDir().rmdir(aside));
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoresHostileFileTest, testing::ValuesIn(kStores), CaseName());

} // namespace
} // namespace corbelan
