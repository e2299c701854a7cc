#include "foundation/UserDefaults.h"

#include "CaseName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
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

// A kill during a save can leave an empty lock file. Its owner is gone, so it is taken over at
// once; a lock whose owner lives is left alone.
TEST(UserDefaults, StaleLockIsTakenOverAndALiveOneIsNot)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("defaults.json.lock"));
    {
        QLockFile live(lock);
        ASSERT_TRUE(live.tryLock(0));
        EXPECT_FALSE(UserDefaults::takeOverStaleLock(lock));
        EXPECT_TRUE(QFile::exists(lock));
    }
    EXPECT_FALSE(UserDefaults::takeOverStaleLock(lock)) << "nothing to take over";
    {
        QFile empty(lock);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(UserDefaults::takeOverStaleLock(lock));
    EXPECT_FALSE(QFile::exists(lock));
}

TEST(UserDefaults, SaveGoesThroughAnEmptyLockLeftByAKill)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("defaults.json"));
    {
        QFile empty(file + QStringLiteral(".lock"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    {
        UserDefaults defaults(file);
        defaults.setValue(QStringLiteral("appearance"), QStringLiteral("light"));
        EXPECT_EQ(defaults.sync(), std::nullopt);
    }
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));
    EXPECT_EQ(UserDefaults(file).value(QStringLiteral("appearance")).toString(), QStringLiteral("light"));
}

// A settings file the store cannot write, made so by the test (as the superuser it acts on a
// file owned by the unprivileged user the child then becomes).
struct UnsavableCase
{
    const char *name;
    // Breaks the store's file or folder; runs with the test's privileges.
    std::function<void(const QString &folder, const QString &file)> breakIt;
};

constexpr uid_t kNobody = 65534;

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
