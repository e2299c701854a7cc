#include "foundation/UserDefaults.h"

#include "CaseName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/ChildProcess.h"
#include "core/WaitDeadline.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corbelan {
namespace {

TEST(UserDefaults, KeepsValueTypesAcrossInstances)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    {
        UserDefaults defaults(file);
        defaults.setValue(QStringLiteral("rememberMacOSSelection"), false);
        defaults.setValue(QStringLiteral("healthAlertTemperature"), 92.5);
        defaults.setValue(QStringLiteral("count"), 14);
        defaults.setValue(QStringLiteral("appearance"), QStringLiteral("dark"));
        defaults.setValue(QStringLiteral("scenarioTargets.v1"), QVariantMap{{QStringLiteral("v1_detected_a"), 14}});
    }
    UserDefaults reread(file);
    const QVariant remember = reread.value(QStringLiteral("rememberMacOSSelection"));
    EXPECT_EQ(remember.typeId(), QMetaType::Bool);
    EXPECT_FALSE(remember.toBool());
    EXPECT_DOUBLE_EQ(reread.value(QStringLiteral("healthAlertTemperature")).toDouble(), 92.5);
    EXPECT_EQ(reread.value(QStringLiteral("count")).toInt(), 14);
    EXPECT_NE(reread.value(QStringLiteral("count")).typeId(), QMetaType::QString);
    EXPECT_EQ(reread.value(QStringLiteral("appearance")).toString(), QStringLiteral("dark"));
    EXPECT_EQ(reread.value(QStringLiteral("scenarioTargets.v1")).toMap().value(QStringLiteral("v1_detected_a")).toInt(),
              14);
    EXPECT_FALSE(reread.value(QStringLiteral("missing")).isValid());
}

TEST(UserDefaults, RemoveForgetsTheKey)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    {
        UserDefaults defaults(file);
        defaults.setValue(QStringLiteral("lastSection"), QStringLiteral("health"));
        defaults.remove(QStringLiteral("lastSection"));
    }
    EXPECT_FALSE(UserDefaults(file).contains(QStringLiteral("lastSection")));
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A syntax error once got the whole file replaced at quit by one holding only what was written
// since: appearance, the remember switch and the saved targets were lost with no copy kept.
TEST(UserDefaults, UnreadableFileIsKeptAsideNotOverwritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    const QByteArray broken(R"({"appearance": "dark", "rememberMacOSSelection": true,, "scenarioTargets.v1": {}})");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(broken);
    }
    {
        UserDefaults defaults(file);
        EXPECT_FALSE(defaults.contains(QStringLiteral("appearance")));
        defaults.setValue(QStringLiteral("windowState"), QStringLiteral("AAAA"));
    }
    const QStringList asides = QDir(dir.path()).entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(asides.size(), 1);
    EXPECT_EQ(contentsOf(dir.filePath(asides.first())), broken);
    UserDefaults reread(file);
    EXPECT_EQ(reread.value(QStringLiteral("windowState")).toString(), QStringLiteral("AAAA"));
}

constexpr uid_t kNobody = 65534;

// In a child, becomes the unprivileged user when the test runs as the superuser, for whom
// permissions do not hold.
void becomeUnprivileged()
{
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        ::_exit(3);
}

// What is found at the settings lock's place when a setting is written.
struct LockCase
{
    const char *name;
    // Puts it there; answers the process that holds it meanwhile, if one does.
    std::function<pid_t(const QString &lock)> place;
    // Whether the write saves (only a lock nobody holds any more is taken).
    bool saves;
    // How many of three writes in a row wait for the lock (only one that another writer holds).
    int waits;
};

// Counts the tries at taking the settings lock: a writer opens the lock file for each, so one
// that waits opens it again and again, and one that only tries opens it once.
class LockTries final
{
public:
    explicit LockTries(const QString &lock)
        : m_name(QFile::encodeName(QFileInfo(lock).fileName()))
        , m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Closes are watched too: the kernel folds an event into the same one unread before it, so
        // only opens and closes in turn are each counted.
        (void)::inotify_add_watch(m_watch, QFile::encodeName(QFileInfo(lock).path()).constData(), IN_OPEN | IN_CLOSE);
    }
    ~LockTries() { ::close(m_watch); }
    LockTries(const LockTries &) = delete;
    LockTries &operator=(const LockTries &) = delete;

    // The tries since the last call.
    [[nodiscard]] int taken() const
    {
        int tries = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t count; (count = ::read(m_watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t offset = 0; offset < count;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                if ((event->mask & IN_OPEN) != 0 && event->len > 0 && m_name == event->name)
                    ++tries;
                offset += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return tries;
    }

private:
    QByteArray m_name;
    int m_watch;
};

class SettingsLockTest : public testing::TestWithParam<LockCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Tessary"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_file = m_folder + QStringLiteral("/defaults.json");
        QFile seed(m_file);
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(kOld);
        seed.close();
        if (::geteuid() == 0) {
            ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
            ASSERT_EQ(::chown(QFile::encodeName(m_folder).constData(), kNobody, kNobody), 0);
            ASSERT_EQ(::chown(QFile::encodeName(m_file).constData(), kNobody, kNobody), 0);
        }
    }
    void TearDown() override
    {
        if (m_holder > 0) {
            ::kill(m_holder, SIGKILL);
            ::waitpid(m_holder, nullptr, 0);
        }
    }

    const QByteArray kOld = QByteArray("{\n    \"appearance\": \"dark\"\n}\n");
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_file;
    pid_t m_holder = -1;
};

// Takes the lock in a process of its own, as a writer of the settings does, and answers once it
// holds it; the process lives until it is killed (or, with `die`, is killed at once holding it).
pid_t holdLock(const QString &lock, bool die)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        becomeUnprivileged();
        const int descriptor = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0)
            ::_exit(4);
        (void)!::write(ends[1], "L", 1);
        if (die)
            ::raise(SIGKILL);
        for (;;)
            ::pause();
    }
    ::close(ends[1]);
    char held = 0;
    pollfd wait{ends[0], POLLIN, 0};
    const bool holds =
        ::poll(&wait, 1, int(std::chrono::milliseconds(kWaitLimit).count())) == 1 && ::read(ends[0], &held, 1) == 1;
    ::close(ends[0]);
    if (die)
        ::waitpid(pid, nullptr, 0);
    return holds ? pid : -1;
}

// Whatever is at the lock's place, writes return with the right answer: saved, or reported with the
// value kept in memory and the old file byte for byte. Of three writes in a row only the first
// waits for a lock another writer holds, not every click; the tries at the lock are counted, so no
// clock decides.
TEST_P(SettingsLockTest, AWriteAnswersRightlyAndWaitsForAHeldLockOnce)
{
    const QString lock = m_file + QStringLiteral(".lock");
    m_holder = GetParam().place(lock);
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<UserDefaults> defaults;
    const QString said = inChildWithin(
        [&] {
            becomeUnprivileged();
            defaults = std::make_unique<UserDefaults>(m_file);
        },
        [&]() -> QString {
            const LockTries tries(lock);
            int waits = 0;
            for (const auto &[key, value] : {std::pair{"lastSection", "overview"}, std::pair{"lastSection", "health"},
                                             std::pair{"appearance", "light"}}) {
                defaults->setValue(QString::fromLatin1(key), QString::fromLatin1(value));
                waits += tries.taken() > 1 ? 1 : 0;
            }
            const std::optional<QString> failure = defaults->saveFailure();
            const QString waited = QStringLiteral("; writes that waited: %1").arg(waits);
            if (defaults->value(QStringLiteral("appearance")) != QStringLiteral("light"))
                return QStringLiteral("lost in memory") + waited;
            if (!failure)
                return QStringLiteral("saved") + waited;
            return (failure->contains(m_file) ? QStringLiteral("reported") : QStringLiteral("reported without path"))
                   + waited;
        },
        kWaitLimit);
    EXPECT_EQ(said, (GetParam().saves ? QStringLiteral("saved") : QStringLiteral("reported"))
                        + QStringLiteral("; writes that waited: %1").arg(GetParam().waits));
    if (GetParam().saves) {
        EXPECT_EQ(UserDefaults(m_file).value(QStringLiteral("appearance")).toString(), QStringLiteral("light"));
        EXPECT_FALSE(QFileInfo::exists(lock)) << "the lock file is removed after the write";
    } else {
        EXPECT_EQ(contentsOf(m_file), kOld);
    }
}

pid_t makeFolder(const QString &lock)
{
    EXPECT_TRUE(QDir().mkdir(lock));
    ::chmod(QFile::encodeName(lock).constData(), 0777);
    return -1;
}

pid_t makeFifo(const QString &lock)
{
    EXPECT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0666), 0);
    ::chmod(QFile::encodeName(lock).constData(), 0666);
    return -1;
}

pid_t makeUnopenableFile(const QString &lock)
{
    QFile file(lock);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(::chmod(QFile::encodeName(lock).constData(), 0), 0);
    return -1;
}

pid_t makeLink(const QString &lock)
{
    EXPECT_EQ(::symlink("/tmp/elsewhere.lock", QFile::encodeName(lock).constData()), 0);
    return -1;
}

pid_t holdByALiveWriter(const QString &lock)
{
    const pid_t holder = holdLock(lock, false);
    EXPECT_GT(holder, 0);
    return holder;
}

pid_t leaveByAKilledWriter(const QString &lock)
{
    EXPECT_GT(holdLock(lock, true), 0);
    return -1;
}

INSTANTIATE_TEST_SUITE_P(Places, SettingsLockTest,
                         testing::Values(LockCase{"folder", makeFolder, false, 0}, LockCase{"fifo", makeFifo, false, 0},
                                         LockCase{"mode_000_file", makeUnopenableFile, false, 0},
                                         LockCase{"link", makeLink, false, 0},
                                         LockCase{"held_by_a_live_writer", holdByALiveWriter, false, 1},
                                         LockCase{"stale_lock_of_a_killed_writer", leaveByAKilledWriter, true, 0}),
                         CaseName());

// A settings file the store cannot write, made so by the test (as the superuser it acts on a
// file owned by the unprivileged user the child then becomes).
struct UnsavableCase
{
    const char *name;
    // Breaks the store's file or folder; runs with the test's privileges.
    std::function<void(const QString &folder, const QString &file)> breakIt;
};

class UnsavableSettingsTest : public testing::TestWithParam<UnsavableCase>
{
};

// The write is tried in a child that is not the superuser, for whom permissions hold; the error
// must reach the caller, the value stay in memory and the file stay as it was.
TEST_P(UnsavableSettingsTest, TheErrorReachesTheCallerAndTheOldFileStays)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Tessary"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/defaults.json");
    const QByteArray old("{\n    \"appearance\": \"dark\"\n}\n");
    {
        QFile seed(file);
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(old);
    }
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kNobody, kNobody), 0);
    }
    GetParam().breakIt(folder, file);

    const auto saveAsUser = [&] {
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        UserDefaults defaults(file);
        defaults.setValue(QStringLiteral("appearance"), QStringLiteral("light"));
        const std::optional<QString> failure = defaults.sync();
        const bool reported = failure && failure->contains(file) && defaults.saveFailure() == failure;
        const bool kept = defaults.value(QStringLiteral("appearance")).toString() == QStringLiteral("light");
        ::_exit(reported && kept ? 0 : 1);
    };
    EXPECT_EXIT(saveAsUser(), testing::ExitedWithCode(0), "");

    ::chmod(QFile::encodeName(folder).constData(), 0700);
    if (QFileInfo(file).isFile()) {
        ::chmod(QFile::encodeName(file).constData(), 0600);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), old);
    }
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("defaults.json.*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Faults, UnsavableSettingsTest,
                         testing::Values(UnsavableCase{"read_only_folder",
                                                       [](const QString &folder, const QString &) {
                                                           ::chmod(QFile::encodeName(folder).constData(), 0555);
                                                       }},
                                         UnsavableCase{"folder_in_place_of_the_file",
                                                       [](const QString &, const QString &file) {
                                                           QFile::remove(file);
                                                           QDir().mkdir(file);
                                                           ::chmod(QFile::encodeName(file).constData(), 0777);
                                                       }},
                                         UnsavableCase{"mode_000",
                                                       [](const QString &, const QString &file) {
                                                           ::chmod(QFile::encodeName(file).constData(), 0);
                                                       }}),
                         CaseName());

// Once the cause is gone the next write saves what was kept in memory, and the failure clears.
TEST(UserDefaults, AFailedSaveIsReportedOnceAndTheValueIsSavedWhenWritingWorksAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    ASSERT_TRUE(QDir().mkdir(file));
    QList<std::optional<QString>> seen;
    {
        UserDefaults defaults(file);
        defaults.setSaveFailureObserver([&seen](const std::optional<QString> &failure) { seen.append(failure); });
        defaults.setValue(QStringLiteral("appearance"), QStringLiteral("light"));
        defaults.setValue(QStringLiteral("count"), 3);
        ASSERT_TRUE(defaults.sync().has_value());
        EXPECT_EQ(defaults.value(QStringLiteral("count")).toInt(), 3);
        ASSERT_TRUE(QDir().rmdir(file));
        EXPECT_EQ(defaults.sync(), std::nullopt);
        ASSERT_EQ(seen.size(), 2);
        EXPECT_TRUE(seen.at(0).has_value());
        EXPECT_EQ(seen.at(1), std::nullopt);
    }
    UserDefaults reread(file);
    EXPECT_EQ(reread.value(QStringLiteral("appearance")).toString(), QStringLiteral("light"));
    EXPECT_EQ(reread.value(QStringLiteral("count")).toInt(), 3);
}

} // namespace
} // namespace corbelan
