#include "foundation/UserDefaults.h"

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

} // namespace
} // namespace corbelan
