#include "foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        defaults.sync();
    }
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));
    EXPECT_EQ(UserDefaults(file).value(QStringLiteral("appearance")).toString(), QStringLiteral("light"));
}

} // namespace
} // namespace corbelan
