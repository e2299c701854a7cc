/*
 * Checks the JSON shape of a SystemProbe, first for one filled by hand and then for one read from
 * the machine running the tests. The second can't know what it will find, so it checks the shape
 * and expects absent facts just where the folder, file or tool behind them doesn't exist.
 */
#include "system/SystemProbe.h"

#include "system/InstallerAndPatcherScanner.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(SystemProbeTest, AlwaysWritesItsFourMembers)
{
    SystemProbe probe;
    probe.storage.checkedAt = QDateTime(QDate(2024, 4, 10), QTime(8, 0), Qt::UTC);
    probe.timeMachine.checkedAt = probe.storage.checkedAt;
    const QJsonObject json = toJson(probe);
    // QJsonObject returns its keys sorted, so this list has to be in alphabetical order, whatever
    // order the members are written in.
    EXPECT_EQ(json.keys(), (QStringList{"installers", "patcher", "storage", "timeMachine"}));
    EXPECT_TRUE(json.value(QStringLiteral("installers")).isArray());
    EXPECT_TRUE(json.value(QStringLiteral("installers")).toArray().isEmpty());
    // With no facts about the patcher, its object stays and holds just the empty list.
    EXPECT_EQ(json.value(QStringLiteral("patcher")).toObject().keys(), QStringList{QStringLiteral("rootPatchSets")});

    probe.installers.append({QStringLiteral("/Applications/Install macOS Sonoma.app"),
                             QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.4.1"), std::nullopt});
    // The earlier object is a snapshot of the empty probe, so the changed probe has to be encoded
    // again.
    const QJsonArray installers = toJson(probe).value(QStringLiteral("installers")).toArray();
    ASSERT_EQ(installers.size(), 1);
    EXPECT_EQ(installers.first().toObject().value(QStringLiteral("version")).toString(), QStringLiteral("14.4.1"));
}

TEST(SystemProbeTest, ReadsThisMachineWithAbsentFactsRatherThanErrors)
{
    const SystemProbe probe = SystemProbe::run();
    const QJsonObject json = toJson(probe);
    EXPECT_EQ(json.keys(), (QStringList{"installers", "patcher", "storage", "timeMachine"}));
    EXPECT_TRUE(json.value(QStringLiteral("timeMachine")).toObject().contains(QStringLiteral("state")));
    EXPECT_TRUE(json.value(QStringLiteral("storage")).toObject().contains(QStringLiteral("checkedAt")));
    EXPECT_TRUE(json.value(QStringLiteral("installers")).isArray());
    EXPECT_TRUE(json.value(QStringLiteral("patcher")).toObject().value(QStringLiteral("rootPatchSets")).isArray());

    // Where this machine has none of a Mac's places, the probe says so with absent facts.
    if (!QDir(InstallerAndPatcherScanner::kApplicationsFolder).exists()) {
        EXPECT_TRUE(probe.installers.isEmpty());
    }
    if (!QFileInfo::exists(InstallerAndPatcherScanner::kRootPatchRecord)) {
        EXPECT_EQ(probe.patcher.rootPatchOS, std::nullopt);
        EXPECT_TRUE(probe.patcher.rootPatchSets.isEmpty());
    }
    // Each check below depends on its own tool or file, so a machine with some of them still tests
    // the rest.
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/nvram"))) {
        EXPECT_FALSE(probe.patcher.isBootedThroughOpenCore());
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/tmutil"))) {
        EXPECT_TRUE(probe.timeMachine.destinations.isEmpty());
    }
}

} // namespace
} // namespace corbelan
