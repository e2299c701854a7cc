// A save killed half-way leaves its temporary file holding the data; each store removes its own
// when it next loads, and leaves anything that is not its own (a person's copies beside it
// included) and any save still being written.

#include "compat/plan/FilePlannerStore.h"
#include "compat/plan/PlannerContext.h"
#include "foundation/AtomicFile.h"
#include "foundation/UserDefaults.h"
#include "health/PerformanceSessionStore.h"
#include "kit/SavedRecoveryKitStore.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceJournal.h"
#include "media/PatcherDownloadRegistry.h"
#include "platform/VolumeIdentityReading.h"
#include "system/ResourceCheckStore.h"

#include "CaseName.h"
#include "core/KilledWrite.h"
#include "core/WaitDeadline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corbelan {
namespace {

class NoVolume final : public VolumeIdentityReading
{
public:
    std::optional<QString> identity(const QString &) const override { return std::nullopt; }
};

struct LeftoverCase
{
    const char *name;
    const char *file;
    std::function<void(const QString &file)> load;
};

void PrintTo(const LeftoverCase &store, std::ostream *out)
{
    *out << store.name;
}

// The recorded sessions' store is a folder: every file of it is loaded through its list.
void listSessions(const QString &file)
{
    (void)PerformanceSessionStore(QFileInfo(file).path()).list();
}

const QByteArray kSaved("[{\"secret\":true,\"padding\":\"" + QByteArray(4096, 'x') + "\"}]");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hands out the saved bytes in two halves and runs `halfway` between them, while the atomic
// writer holds its temporary file with the first half in it.
AtomicFileSource pausingSource(const std::function<void()> &halfway)
{
    return [halfway, offset = qsizetype(0), paused = false](char *buffer, qsizetype capacity) mutable {
        if (offset == kSaved.size() / 2 && !paused) {
            paused = true;
            halfway();
        }
        const qsizetype end = offset < kSaved.size() / 2 ? kSaved.size() / 2 : kSaved.size();
        const qsizetype count = std::min(capacity, end - offset);
        std::memcpy(buffer, kSaved.constData() + offset, static_cast<size_t>(count));
        offset += count;
        return count;
    };
}

// Waits until `descriptor` can be read (or its other end closed), failing after the wait limit.
::testing::AssertionResult readable(int descriptor, const char *what)
{
    pollfd ready{descriptor, POLLIN, 0};
    if (::poll(&ready, 1, int(std::chrono::milliseconds(kWaitLimit).count())) == 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "gave up waiting for " << what << " after " << kWaitLimit.count() << " s";
}

class StoresLeftoverTest : public testing::TestWithParam<LeftoverCase>
{
protected:
    QString file() const { return m_folder.filePath(QString::fromLatin1(GetParam().file)); }
    QStringList temporaryFiles() const
    {
        return leftoverTemporaryFiles(
            m_folder.path(), [name = QFileInfo(file()).fileName()](const QString &target) { return target == name; });
    }

    QTemporaryDir m_folder;
};

// Copies a person keeps beside a store, under names that once looked like temporary files.
const char *const kPersonsCopies[] = {".backup", ".before", ".2024v1", ".bak", ".AbCdEf"};

TEST_P(StoresLeftoverTest, LoadingRemovesTheStoresOwnLeftoversOnly)
{
    const QString leftover = killDuringAtomicWrite(file(), kSaved);
    const QString other = killDuringAtomicWrite(m_folder.filePath(QStringLiteral("Other.json")), kSaved);
    ASSERT_FALSE(leftover.isEmpty() || other.isEmpty());
    for (const char *suffix : kPersonsCopies)
        writeFileAtomically(file() + QLatin1String(suffix), QByteArray("a person's copy ") + suffix);

    for (int load = 0; load < 100; ++load)
        GetParam().load(file());

    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(other));
    for (const char *suffix : kPersonsCopies)
        EXPECT_EQ(readAll(file() + QLatin1String(suffix)), QByteArray("a person's copy ") + suffix) << suffix;
}

// A save of this process (a checkpoint on its writer's thread) is half-written when the store loads.
TEST_P(StoresLeftoverTest, LoadingLeavesASaveInProgressOfThisProcess)
{
    QStringList duringTheSave;
    writeFileAtomically(file(), pausingSource([&] {
                            GetParam().load(file());
                            duringTheSave = temporaryFiles();
                        }));
    EXPECT_EQ(duringTheSave.size(), 1) << "the save's temporary file was removed while it was written";
    EXPECT_EQ(readAll(file()), kSaved);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// Another instance of the program on the same data folder is half-way through a save.
TEST_P(StoresLeftoverTest, LoadingLeavesASaveInProgressOfAnotherProcess)
{
    int halfway[2];
    int resume[2];
    ASSERT_EQ(::pipe(halfway), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(halfway[0]);
        ::close(resume[1]);
        try {
            writeFileAtomically(file(), pausingSource([&] {
                                    char byte = '.';
                                    if (::write(halfway[1], &byte, 1) != 1 || ::read(resume[0], &byte, 1) != 0)
                                        ::_exit(3);
                                }));
        } catch (const FileError &) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(halfway[1]);
    ::close(resume[0]);
    char byte = 0;
    const bool paused = readable(halfway[0], "the other process's save") && ::read(halfway[0], &byte, 1) == 1;
    if (paused)
        GetParam().load(file());
    const QStringList duringTheSave = temporaryFiles();
    ::close(resume[1]); // lets the other process finish its save
    const bool ended = readable(halfway[0], "the other process to end");
    if (!ended)
        ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::close(halfway[0]);
    ASSERT_TRUE(paused && ended);
    EXPECT_EQ(duringTheSave.size(), 1) << "the save's temporary file was removed while it was written";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's save failed";
    EXPECT_EQ(readAll(file()), kSaved);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoresLeftoverTest,
    testing::Values(
        LeftoverCase{"library", "Library.json", [](const QString &file) { (void)MacLibraryStore(file).load(); }},
        LeftoverCase{"journal", "Journal.json", [](const QString &file) { (void)MacMaintenanceJournal(file).load(); }},
        LeftoverCase{"download_registry", "Downloads.json",
                     [](const QString &file) { (void)PatcherDownloadRegistry(file).load(); }},
        LeftoverCase{"remembered_kits", "RecoveryKitLocations.json",
                     [](const QString &file) {
                         (void)SavedRecoveryKitStore(file, std::make_shared<NoVolume>(), QString())
                             .restore(QStringLiteral("plan"));
                     }},
        LeftoverCase{"planner", "v1_detected_MacBookPro11-4_14.json",
                     [](const QString &file) {
                         (void)FilePlannerStore(QFileInfo(file).path())
                             .load(PlannerContext{QStringLiteral("v1_detected_MacBookPro11-4_14"), {}});
                     }},
        LeftoverCase{"settings", "Tessary.json", [](const QString &file) { (void)UserDefaults(file).contains({}); }},
        LeftoverCase{"resource_checks", "ResourceChecks.json",
                     [](const QString &file) { (void)ResourceCheckStore(file).load(); }},
        LeftoverCase{"session_index", "Sessions.json", listSessions},
        LeftoverCase{"session_checkpoint", "Recording-in-progress.json", listSessions},
        LeftoverCase{"session_file", "5F0C2A4E-8B1D-4C3A-9E7F-112233445566.json", listSessions}),
    CaseName());

} // namespace
} // namespace corbelan
