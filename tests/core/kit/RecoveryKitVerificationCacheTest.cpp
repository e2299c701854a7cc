#include "kit/RecoveryKitVerificationCache.h"

#include "KitIntegrityFixtures.h"
#include "TestPaths.h"
#include "kit/OfflineKitIntegrityVerifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

using namespace kittest;
using Outcome = OfflineKitIntegrity::Outcome;

// Sets a file's modification time to `seconds` since 1970, leaving its bytes alone.
void setModified(const QString &path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct stat statusOf(const QString &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info;
}

// Overwrites one byte in place, keeping the size and then the modification time.
void editKeepingSizeAndTime(const QString &path)
{
    const struct stat before = statusOf(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(10));
    ASSERT_EQ(file.write("Z", 1), 1);
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class KitCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { makeKitFolder(kit()); }

    [[nodiscard]] QString kit() const { return m_root.filePath(QStringLiteral("kit")); }

    RecoveryKitVerificationCache makeCache()
    {
        return RecoveryKitVerificationCache([this](const QString &) { return m_volume; },
                                            [this](const QString &folder) {
                                                ++m_verifications;
                                                // Every file the verifier opens goes through this hash.
                                                return OfflineKitIntegrityVerifier::verify(
                                                    folder, [this](const QString &path) {
                                                        m_opened << path;
                                                        return OfflineKitIntegrityVerifier::streamingHash(path);
                                                    });
                                            });
    }

    QTemporaryDir m_root;
    std::optional<QString> m_volume = QStringLiteral("0A1B-VOLUME");
    int m_verifications = 0;
    QStringList m_opened;
};

TEST_F(KitCacheTest, AHitOpensNoFileUntilSomethingVisibleChanges)
{
    RecoveryKitVerificationCache cache = makeCache();
    const std::optional<OfflineKitIntegrity> first = cache.verifyIfNeeded(kit());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->outcome, Outcome::Verified);
    EXPECT_EQ(m_opened.size(), 4);

    m_opened.clear();
    EXPECT_EQ(cache.verifyIfNeeded(kit()), first);
    EXPECT_EQ(cache.verifyIfNeeded(kit() + QStringLiteral("/./sub/../")), first);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(m_verifications, 1);

    // A hidden file cannot be listed, so it does not count.
    writeBytes(kit() + QStringLiteral("/.x.html"), "hidden");
    writeBytes(kit() + QStringLiteral("/.Trashes/old.html"), "hidden");
    EXPECT_EQ(cache.verifyIfNeeded(kit()), first);
    EXPECT_EQ(m_verifications, 1);

    // `touch`: the same bytes with a new modification time.
    setModified(kit() + QLatin1Char('/') + kGuideName, 1700000000);
    EXPECT_EQ(cache.verifyIfNeeded(kit()), first);
    EXPECT_EQ(m_verifications, 2);

    writeBytes(kit() + QStringLiteral("/Tessary.app/extra"), "visible");
    EXPECT_EQ(cache.verifyIfNeeded(kit()), first);
    EXPECT_EQ(m_verifications, 3);
}

TEST_F(KitCacheTest, AnEditThatKeepsSizeAndModificationTimeIsStillSeen)
{
    RecoveryKitVerificationCache cache = makeCache();
    ASSERT_EQ(cache.verifyIfNeeded(kit())->outcome, Outcome::Verified);
    editKeepingSizeAndTime(kit() + QLatin1Char('/') + kPackageName);
    const std::optional<OfflineKitIntegrity> again = cache.verifyIfNeeded(kit());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->outcome, Outcome::Mismatch);
    EXPECT_EQ(m_verifications, 2);
}

// Links that stay inside the kit but lead into hidden places: the verifier reads through them, so
// an edit behind them is a change, even though the walk passes hidden names over.
TEST_F(KitCacheTest, AnEditBehindALinkIntoAHiddenPlaceIsAChange)
{
    struct Case
    {
        const char *name;
        const char *hidden; // moved here from the kit's own path
        const char *link;   // made in its place, with this text
        const char *target;
        const char *edited; // below the kit
    };
    const Case cases[] = {
        {"app folder", "/.payload", "/Tessary.app", ".payload", "/.payload/bin/tessary"},
        {"executable", "/.store/tessary", "/Tessary.app/bin/tessary", "../../.store/tessary", "/.store/tessary"},
        {"two links", "/.deep", "/Tessary.app", ".hop", "/.deep/bin/tessary"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir(kit()).removeRecursively());
        makeKitFolder(kit());
        const QString original = row.hidden == QByteArray("/.store/tessary")
                                     ? QStringLiteral("/Tessary.app/bin/tessary")
                                     : QStringLiteral("/Tessary.app");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(kit() + QString::fromUtf8(row.hidden)).path()));
        ASSERT_TRUE(QDir().rename(kit() + original, kit() + QString::fromUtf8(row.hidden)));
        if (row.name == QByteArray("two links")) {
            ASSERT_EQ(::symlink(".deep", QFile::encodeName(kit() + QStringLiteral("/.hop")).constData()), 0);
        }
        ASSERT_EQ(::symlink(row.target, QFile::encodeName(kit() + QString::fromUtf8(row.link)).constData()), 0);
        m_verifications = 0;
        RecoveryKitVerificationCache cache = makeCache();
        ASSERT_TRUE(cache.verifyIfNeeded(kit()));

        editKeepingSizeAndTime(kit() + QString::fromUtf8(row.edited));
        EXPECT_FALSE(cache.result(kit()));
        const std::optional<OfflineKitIntegrity> again = cache.verifyIfNeeded(kit());
        ASSERT_TRUE(again);
        EXPECT_EQ(m_verifications, 2);
        // Whatever a fresh check answers, the cache answers the same.
        EXPECT_EQ(*again, OfflineKitIntegrityVerifier::verify(kit()));
        EXPECT_NE(again->outcome, Outcome::Verified);
    }
}

TEST_F(KitCacheTest, TheSamePathOnAnotherVolumeIsNotAHit)
{
    RecoveryKitVerificationCache cache = makeCache();
    ASSERT_TRUE(cache.verifyIfNeeded(kit()));
    m_volume = QStringLiteral("9F8E-OTHER");
    EXPECT_FALSE(cache.result(kit()));
    m_volume = QStringLiteral("0A1B-VOLUME");
    EXPECT_TRUE(cache.result(kit()));

    // Unmounting the volume drops its entries; another volume's stay.
    const QString other = m_root.filePath(QStringLiteral("other"));
    makeKitFolder(other);
    m_volume = QStringLiteral("9F8E-OTHER");
    ASSERT_TRUE(cache.verifyIfNeeded(other));
    cache.forgetVolume(QStringLiteral("0A1B-VOLUME"));
    EXPECT_TRUE(cache.result(other));
    m_volume = QStringLiteral("0A1B-VOLUME");
    EXPECT_FALSE(cache.result(kit()));
}

TEST_F(KitCacheTest, AFolderWrittenAnewUnderTheSameNameIsNotAHit)
{
    RecoveryKitVerificationCache cache = makeCache();
    ASSERT_TRUE(cache.verifyIfNeeded(kit()));
    const QString moved = m_root.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(kit(), moved));
    ASSERT_TRUE(QDir().mkpath(kit()));
    for (const QString &name : QDir(moved).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(moved + QLatin1Char('/') + name, kit() + QLatin1Char('/') + name));
    EXPECT_FALSE(cache.result(kit()));
}

TEST_F(KitCacheTest, StoredResultsOfEveryOutcomeComeBackUntilForgotten)
{
    RecoveryKitVerificationCache cache = makeCache();
    OfflineKitIntegrity mismatch;
    mismatch.outcome = Outcome::Mismatch;
    mismatch.status = USBEvidence::Missing;
    mismatch.fileCount = 1;
    mismatch.listedFiles = 4;
    cache.store(mismatch, kit() + QLatin1Char('/'));
    EXPECT_EQ(cache.result(kit()), mismatch);
    EXPECT_EQ(cache.verifyIfNeeded(kit()), mismatch);
    EXPECT_EQ(m_verifications, 0);

    // A path through a link is another key.
    ASSERT_EQ(::symlink(QFile::encodeName(kit()).constData(), QFile::encodeName(m_root.filePath("via")).constData()),
              0);
    EXPECT_FALSE(cache.result(m_root.filePath(QStringLiteral("via"))));

    const QString other = m_root.filePath(QStringLiteral("other"));
    makeKitFolder(other);
    cache.store(mismatch, other);
    cache.forget(kit());
    EXPECT_FALSE(cache.result(kit()));
    EXPECT_TRUE(cache.result(other));
    cache.invalidate();
    EXPECT_FALSE(cache.result(other));
}

TEST_F(KitCacheTest, AFolderThatChangesWhileItIsVerifiedKeepsNoResult)
{
    int calls = 0;
    RecoveryKitVerificationCache cache([](const QString &) { return std::nullopt; },
                                       [&](const QString &folder) {
                                           ++calls;
                                           writeBytes(folder + QStringLiteral("/late.html"), "late");
                                           return OfflineKitIntegrityVerifier::verify(folder);
                                       });
    EXPECT_FALSE(cache.verifyIfNeeded(kit()));
    EXPECT_FALSE(cache.result(kit()));
    EXPECT_EQ(calls, 1);
}

// A check run by someone else (a kit job, a re-check with progress) is kept only when the folder
// was the same before and after it ran and it was not stopped.
TEST_F(KitCacheTest, AHandedInCheckIsStoredOnlyForTheFolderItDescribes)
{
    struct Case
    {
        const char *name;
        bool changeWhileHashing;
        bool stop;
        bool stored;
    };
    const Case cases[] = {
        {"unchanged", false, false, true},
        {"a file written while it hashed", true, false, false},
        {"stopped", false, true, false},
    };
    for (const Case &row : cases) {
        RecoveryKitVerificationCache cache = makeCache();
        const OfflineKitIntegrity answered = cache.verifyAndStore(kit(), [&](const QString &folder) {
            OfflineKitIntegrity result = OfflineKitIntegrityVerifier::verify(folder);
            if (row.changeWhileHashing)
                writeBytes(folder + QStringLiteral("/late.html"), "late");
            if (row.stop)
                result.outcome = Outcome::Cancelled;
            return result;
        });
        EXPECT_EQ(answered.outcome, row.stop ? Outcome::Cancelled : Outcome::Verified) << row.name;
        EXPECT_EQ(cache.result(kit()).has_value(), row.stored) << row.name;
        // A stored result is answered without hashing again.
        if (row.stored) {
            EXPECT_EQ(cache.verifyIfNeeded(kit()), answered) << row.name;
            EXPECT_EQ(m_verifications, 0) << row.name;
        }
        QFile::remove(kit() + QStringLiteral("/late.html"));
    }
}

// A byte changed through a shared writable mapping leaves no mark the fingerprint can see: the
// kept result still stands for the folder. A fresh check reads the bytes, finds the change and
// puts its result in place of the stale one.
// Writes through a shared writable mapping leave a file's size and times as they were once its
// pages are writable, so no fingerprint tells them. While a process maps a file of the kit so,
// each check is fresh and nothing is kept; once the mapping is gone the kit is kept again.
TEST(KitCacheMappingTest, AKitMappedForWritingIsVerifiedAfreshEachTime)
{
    // Memory-backed, so no write-back makes the next write through the mapping fault again.
    QTemporaryDir root(memoryTemplate());
    const QString kit = root.filePath(QStringLiteral("kit"));
    makeKitFolder(kit);
    const QString package = kit + QLatin1Char('/') + kPackageName;
    int verifications = 0;
    RecoveryKitVerificationCache cache([](const QString &) { return std::optional<QString>(QStringLiteral("VOL")); },
                                       [&verifications](const QString &folder) {
                                           ++verifications;
                                           return OfflineKitIntegrityVerifier::verify(folder);
                                       });
    {
        SharedMapping mapping(package);
        ASSERT_TRUE(mapping.isMapped());
        ASSERT_EQ(cache.verifyIfNeeded(kit)->outcome, Outcome::Verified);
        EXPECT_FALSE(cache.result(kit)) << "kept while mapped for writing";

        const struct stat before = statusOf(package);
        mapping.flip(100);
        const struct stat after = statusOf(package);
        const auto unchanged = [](const struct timespec &one, const struct timespec &other) {
            return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
        };
        ASSERT_TRUE(unchanged(after.st_mtim, before.st_mtim));
        ASSERT_TRUE(unchanged(after.st_ctim, before.st_ctim));
        ASSERT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(cache.verifyIfNeeded(kit)->outcome, Outcome::Mismatch);
        EXPECT_EQ(
            cache.verifyAndStore(kit, [](const QString &folder) { return OfflineKitIntegrityVerifier::verify(folder); })
                .outcome,
            Outcome::Mismatch);
        EXPECT_FALSE(cache.result(kit));
        EXPECT_EQ(verifications, 2);
    }
    EXPECT_EQ(cache.verifyIfNeeded(kit)->outcome, Outcome::Mismatch);
    EXPECT_EQ(cache.verifyIfNeeded(kit)->outcome, Outcome::Mismatch);
    EXPECT_EQ(verifications, 3) << "the kit as it stands is kept once nothing maps it";
}

// A shared mapping made read-only while the cache looks and writable again for the change: the
// pages stay dirty and writable underneath, so the write leaves no trace in the file's times.
TEST(KitCacheMappingTest, ASharedMappingMadeReadOnlyWhileTheCacheLooksStillCounts)
{
    QTemporaryDir root(memoryTemplate());
    const QString kit = root.filePath(QStringLiteral("kit"));
    makeKitFolder(kit);
    int verifications = 0;
    RecoveryKitVerificationCache cache([](const QString &) { return std::optional<QString>(QStringLiteral("VOL")); },
                                       [&verifications](const QString &folder) {
                                           ++verifications;
                                           return OfflineKitIntegrityVerifier::verify(folder);
                                       });
    SharedMapping mapping(kit + QLatin1Char('/') + kPackageName);
    ASSERT_TRUE(mapping.isMapped());
    ASSERT_TRUE(mapping.protect(false));
    ASSERT_EQ(cache.verifyIfNeeded(kit)->outcome, Outcome::Verified);
    EXPECT_FALSE(cache.result(kit)) << "kept while a shared mapping could be made writable";

    ASSERT_TRUE(mapping.protect(true));
    mapping.flip(100);
    EXPECT_EQ(cache.verifyIfNeeded(kit)->outcome, Outcome::Mismatch);
    EXPECT_EQ(verifications, 2);
}

// Each call reads the processes' mappings at most once, and a call that finds the kit changed
// before it would answer a kept result reads none; counted by the opens of a process's maps.
TEST(KitCacheMappingTest, EachCallLooksAtTheProcessesAtMostOnce)
{
    QTemporaryDir root;
    const QString kit = root.filePath(QStringLiteral("kit"));
    makeKitFolder(kit);
    const QString processes = root.filePath(QStringLiteral("proc"));
    const QString maps = processes + QStringLiteral("/4242/maps");
    writeBytes(maps, "55d000000000-55d000001000 r-xp 00000000 fd:01 99 /usr/bin/editor\n");
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(::inotify_add_watch(watcher, QFile::encodeName(maps).constData(), IN_OPEN), 0);
    const auto opens = [watcher] {
        int count = 0;
        alignas(struct inotify_event) char events[4096];
        for (ssize_t length = 0; (length = ::read(watcher, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(events + at);
                count += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += ssize_t(sizeof(struct inotify_event)) + event->len;
            }
        }
        return count;
    };
    RecoveryKitVerificationCache cache([](const QString &) { return std::optional<QString>(QStringLiteral("VOL")); },
                                       {}, processes);
    const auto verify = [](const QString &folder) { return OfflineKitIntegrityVerifier::verify(folder); };
    int touches = 0;
    const auto touchPlan = [&] { setModified(kit + QLatin1Char('/') + kPlanName, 1600000000 + ++touches); };
    struct Call
    {
        const char *name;
        std::function<void()> call;
        int reads;
    };
    const Call calls[] = {
        {"a first check", [&] { ASSERT_TRUE(cache.verifyIfNeeded(kit)); }, 1},
        {"a check that finds it kept", [&] { ASSERT_TRUE(cache.verifyIfNeeded(kit)); }, 1},
        {"a kept result", [&] { ASSERT_TRUE(cache.result(kit)); }, 1},
        {"a check of a kit changed since",
         [&] {
             touchPlan();
             ASSERT_TRUE(cache.verifyIfNeeded(kit));
         },
         1},
        {"a handed-in check", [&] { (void)cache.verifyAndStore(kit, verify); }, 1},
        {"a store", [&] { cache.store(OfflineKitIntegrityVerifier::verify(kit), kit); }, 1},
        {"a result of a kit changed since",
         [&] {
             touchPlan();
             ASSERT_FALSE(cache.result(kit));
         },
         0},
    };
    (void)opens();
    for (const Call &entry : calls) {
        entry.call();
        EXPECT_EQ(opens(), entry.reads) << entry.name;
    }
    ::close(watcher);
}

struct MappingLine
{
    const char *name;
    const char *permissions;
    bool kept;
};

void PrintTo(const MappingLine &line, std::ostream *out)
{
    *out << line.name;
}

class KitCacheMappingLineTest : public ::testing::TestWithParam<MappingLine>
{
};

// Any shared mapping keeps the kit from being kept, whatever its protection now (it can be made
// writable again); a private one writes to copies of the pages. Read from a process listing laid
// out as the kernel's, beside entries that are no process.
TEST_P(KitCacheMappingLineTest, OnlySharedMappingsOfTheKitsFilesCount)
{
    QTemporaryDir root;
    const QString kit = root.filePath(QStringLiteral("kit"));
    makeKitFolder(kit);
    const quint64 inode = quint64(statusOf(kit + QLatin1Char('/') + kPackageName).st_ino);
    const QString processes = root.filePath(QStringLiteral("proc"));
    writeBytes(processes + QStringLiteral("/self/maps"),
               QByteArray("7f0000000000-7f0000001000 rw-s 00000000 fd:01 ") + QByteArray::number(inode) + '\n');
    writeBytes(processes + QStringLiteral("/4242/maps"),
               "55d000000000-55d000001000 r-xp 00000000 fd:01 99 /usr/bin/editor\n7f0000000000-7f0000001000 "
                   + QByteArray(GetParam().permissions) + " 00001000 fd:01 " + QByteArray::number(inode) + "     "
                   + QFile::encodeName(kit + QLatin1Char('/') + kPackageName) + "\n");
    int verifications = 0;
    RecoveryKitVerificationCache cache([](const QString &) { return std::optional<QString>(QStringLiteral("VOL")); },
                                       [&verifications](const QString &folder) {
                                           ++verifications;
                                           return OfflineKitIntegrityVerifier::verify(folder);
                                       },
                                       processes);
    ASSERT_EQ(cache.verifyIfNeeded(kit)->outcome, Outcome::Verified);
    ASSERT_EQ(cache.verifyIfNeeded(kit)->outcome, Outcome::Verified);
    EXPECT_EQ(cache.result(kit).has_value(), GetParam().kept);
    EXPECT_EQ(verifications, GetParam().kept ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Lines, KitCacheMappingLineTest,
                         ::testing::Values(MappingLine{"shared_writable", "rw-s", false},
                                           MappingLine{"shared_read_only", "r--s", false},
                                           MappingLine{"shared_without_access", "---s", false},
                                           MappingLine{"private_writable", "rw-p", true},
                                           MappingLine{"private_read_only", "r--p", true}),
                         [](const ::testing::TestParamInfo<MappingLine> &line) { return line.param.name; });

// The real system calls: a hit opens no file of the kit (only its folders are listed).
TEST(KitCacheTraceTest, AHitOpensNoFileOfTheKit)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    QTemporaryDir root;
    const QString kit = root.filePath(QStringLiteral("kit"));
    makeKitFolder(kit);
    const QString trace = root.filePath(QStringLiteral("trace.txt"));
    QProcess process;
    // LeakSanitizer cannot run under ptrace; a sanitized build's probe would stop with it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                           QStringLiteral("trace=open,openat,openat2,creat"), QStringLiteral("-o"), trace,
                           TestPaths::kitCacheProbe(), kit});
    ASSERT_TRUE(process.waitForFinished(-1));
    if (process.exitCode() != 0 && !QFile::exists(trace))
        GTEST_SKIP() << "strace cannot trace here";
    ASSERT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("verified verified\n"));

    const QStringList lines = QString::fromUtf8(readBytes(trace)).split(QLatin1Char('\n'));
    const auto marker = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.contains(QStringLiteral("/.cache-hit-begins"));
    });
    ASSERT_NE(marker, lines.cend());
    // Files below the kit folder's descriptor are opened by their names within the kit alone.
    const QStringList names{QStringLiteral("SHA256SUMS"), kPlanName, kPackageName, kExecutableName, kGuideName};
    const auto opensKitFile = [&](const QString &line) {
        if (line.contains(QStringLiteral("O_DIRECTORY")))
            return false;
        return line.contains(kit + QLatin1Char('/'))
               || std::any_of(names.cbegin(), names.cend(), [&](const QString &name) {
                      return line.contains(QLatin1Char('"') + name + QLatin1Char('"'));
                  });
    };
    // The miss read the files; the hit opened none.
    EXPECT_TRUE(std::any_of(lines.cbegin(), marker, opensKitFile));
    const QStringList afterMarker(marker + 1, lines.cend());
    for (const QString &line : afterMarker)
        EXPECT_FALSE(opensKitFile(line)) << line.toStdString();
}

TEST(KitCacheLimitTest, FiveThousandVisibleEntriesAreTheMost)
{
    QTemporaryDir root(memoryTemplate());
    const QString kit = root.filePath(QStringLiteral("kit"));
    // Seven visible entries: plan, package, guide, list, Tessary.app, its bin and bin/tessary.
    makeKitFolder(kit);
    const QString filler = kit + QStringLiteral("/filler");
    ASSERT_TRUE(QDir().mkpath(filler));
    const int fillers = RecoveryKitVerificationCache::kMaximumEntries - 7 - 1; // the filler folder itself
    for (int index = 0; index < fillers; ++index) {
        QFile file(filler + QStringLiteral("/f%1").arg(index));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    int verifications = 0;
    RecoveryKitVerificationCache cache([](const QString &) { return std::nullopt; },
                                       [&](const QString &folder) {
                                           ++verifications;
                                           return OfflineKitIntegrityVerifier::verify(folder);
                                       });
    ASSERT_TRUE(cache.verifyIfNeeded(kit));
    EXPECT_TRUE(cache.result(kit));

    QFile one(filler + QStringLiteral("/one-more"));
    ASSERT_TRUE(one.open(QIODevice::WriteOnly));
    one.close();
    EXPECT_FALSE(cache.result(kit));
    EXPECT_FALSE(cache.verifyIfNeeded(kit));
    EXPECT_EQ(verifications, 1);
}

} // namespace
} // namespace corbelan
