/*
 * Checks how readings of a Mac become the rows of a runtime report, in three layers. The classify
 * tests hand ready-made readings to one function at a time and compare result and detail text. The
 * fixture then performs a full run with readers that need no real disk, installer or patcher, and
 * checks that eight rows come out in a fixed order even when the engine cannot be built. The last
 * test takes a report to JSON and back.
 */
#include "selftest/RuntimeCheck.h"

#include "compat/engine/CompatibilityError.h"
#include "compat/engine/CompatibilityService.h"
#include "foundation/JsonCoding.h"
#include "foundation/Sha256.h"
#include "media/InstallerAndPatcherScanner.h"
#include "selftest/SelfTestJson.h"
#include "system/HardwareScanner.h"
#include "system/StorageScanner.h"
#include "system/TimeMachineScanner.h"
#include "testing/FixtureToolRunner.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using RuntimeCheck::Item;
using RuntimeCheck::Result;

// Stands in for the real scanner and returns the profile it was built with on each scan, so the
// result does not depend on the computer running the test.
class FixedHardware final : public HardwareScanning
{
public:
    explicit FixedHardware(HardwareProfile profile)
        : m_profile(std::move(profile))
    {
    }
    HardwareProfile scan() const override { return m_profile; }

private:
    HardwareProfile m_profile;
};

// Returns one prepared status at each read, so no Time Machine setup is needed.
class FixedTimeMachine final : public TimeMachineReading
{
public:
    explicit FixedTimeMachine(TimeMachineStatus status)
        : m_status(std::move(status))
    {
    }
    TimeMachineStatus read() const override { return m_status; }

private:
    TimeMachineStatus m_status;
};

// A profile with model, version, build, architecture and graphics filled in. Tests copy it and
// take single fields away, so each difference in the outcome comes from that one field.
HardwareProfile iMac()
{
    HardwareProfile profile;
    profile.modelIdentifier = QStringLiteral("iMac20,2");
    profile.osVersion = QStringLiteral("15.7");
    profile.osBuild = QStringLiteral("24G222");
    profile.architecture = QStringLiteral("x86_64");
    profile.graphics = {QStringLiteral("AMD Radeon Pro 5700 XT")};
    return profile;
}

// The date and limitation are absent unless given, so a table row names only what matters to it.
TimeMachineStatus status(TimeMachineStatus::State state, std::optional<QDateTime> lastBackup = std::nullopt,
                         std::optional<QString> limitation = std::nullopt)
{
    TimeMachineStatus result;
    result.state = state;
    result.lastBackup = std::move(lastBackup);
    result.limitation = std::move(limitation);
    return result;
}

TEST(RuntimeCheckClassify, HardwareNeedsModelAndVersion)
{
    EXPECT_EQ(RuntimeCheck::classifyHardware(iMac()), (Item{QStringLiteral("Hardware and macOS identity"), Result::Pass,
                                                            QStringLiteral("iMac20,2, macOS 15.7")}));
    // Missing graphics names add a remark to the detail text, while the model and version are
    // still shown.
    HardwareProfile noGraphics = iMac();
    noGraphics.graphics.clear();
    EXPECT_EQ(RuntimeCheck::classifyHardware(noGraphics).detail,
              QStringLiteral("iMac20,2, macOS 15.7 (graphics names unavailable)"));
    // Pointers to members let one loop clear either field. Both must have the same type for the
    // list to compile, and each pass starts from a full profile, so one missing field alone is
    // enough to fail.
    for (auto strip : {&HardwareProfile::modelIdentifier, &HardwareProfile::osVersion}) {
        HardwareProfile partial = iMac();
        partial.*strip = std::nullopt;
        const Item item = RuntimeCheck::classifyHardware(partial);
        EXPECT_EQ(item.result, Result::Failed);
        EXPECT_EQ(item.detail, QStringLiteral("The model or macOS version couldn’t be read"));
    }
}

TEST(RuntimeCheckClassify, TimeMachineRowsInOrder)
{
    using State = TimeMachineStatus::State;
    // The 890 milliseconds are there on purpose: the detail must read 05:06:07Z, cut off and not
    // rounded up to 08.
    const QDateTime backup(QDate(2025, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    const QString limit = QStringLiteral("Local snapshots couldn’t be read.");
    struct Case
    {
        TimeMachineStatus status;
        Result result;
        QString detail;
    };
    // The state is weighed first: not configured passes even with a date and a limitation present.
    // An unavailable state is limited, with the limitation as text if there is one. For configured
    // and running, a limitation lowers the result to limited, but a known date still takes the
    // detail; the limitation is shown only when there is no date. With neither, the row passes and
    // says that the date is unavailable.
    const QList<Case> cases{
        {status(State::NotConfigured, backup, limit), Result::Pass, QStringLiteral("Not set up")},
        {status(State::Unavailable), Result::Limited, QStringLiteral("Not readable on this Mac")},
        {status(State::Unavailable, std::nullopt, limit), Result::Limited, limit},
        {status(State::Configured, backup), Result::Pass, QStringLiteral("Last backup 2025-03-04T05:06:07Z")},
        {status(State::Running, backup, limit), Result::Limited, QStringLiteral("Last backup 2025-03-04T05:06:07Z")},
        {status(State::Running, std::nullopt, limit), Result::Limited, limit},
        {status(State::Configured), Result::Pass, QStringLiteral("Set up; last backup date unavailable")},
    };
    // Counting by index lets a failure message say which row of the table was wrong.
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Item item = RuntimeCheck::classifyTimeMachine(cases[index].status);
        EXPECT_EQ(item.name, QStringLiteral("Time Machine status"));
        EXPECT_EQ(item.result, cases[index].result) << "case " << index;
        EXPECT_EQ(item.detail, cases[index].detail) << "case " << index;
    }
}

TEST(RuntimeCheckClassify, StorageFailsOnlyWithoutStartupCapacity)
{
    struct Case
    {
        std::optional<qint64> available;
        // No value means the list of disks could not be read, while zero means it was read and was
        // empty. The two lead to different results.
        std::optional<qsizetype> disks;
        std::optional<QString> limitation;
        Result result;
        QString detail;
    };
    const QString limit = QStringLiteral("The list of connected drives couldn’t be read.");
    // Without startup capacity the row fails, whatever is known about disks. With it, a known
    // number of disks passes and the limitation is ignored, as in the third row, which reads "0
    // external disks". An unknown number is limited, and only then does the limitation replace the
    // standard text. The row with one disk checks the singular.
    const QList<Case> cases{
        {std::nullopt, 2, std::nullopt, Result::Failed, QStringLiteral("Startup volume capacity unavailable")},
        {std::nullopt, std::nullopt, limit, Result::Failed, limit},
        {1000, 0, limit, Result::Pass, QStringLiteral("0 external disks")},
        {1000, 1, std::nullopt, Result::Pass, QStringLiteral("1 external disk")},
        {1000, 3, std::nullopt, Result::Pass, QStringLiteral("3 external disks")},
        {1000, std::nullopt, std::nullopt, Result::Limited, QStringLiteral("External disk list unavailable")},
        {1000, std::nullopt, limit, Result::Limited, limit},
    };
    for (qsizetype index = 0; index < cases.size(); ++index) {
        StorageInventory inventory;
        inventory.startupAvailableBytes = cases[index].available;
        // Only the number of disks is under test, so default-built entries are enough.
        if (cases[index].disks)
            inventory.externalDisks = QList<ExternalDisk>(*cases[index].disks);
        inventory.limitation = cases[index].limitation;
        const Item item = RuntimeCheck::classifyStorage(inventory);
        EXPECT_EQ(item.result, cases[index].result) << "case " << index;
        EXPECT_EQ(item.detail, cases[index].detail) << "case " << index;
    }
}

TEST(RuntimeCheckClassify, USBAndDigest)
{
    // Zero drives still has its own sentence, which says that the inspection ran; one and two
    // drives check singular and plural.
    EXPECT_EQ(RuntimeCheck::classifyUSB({0, std::nullopt}).detail,
              QStringLiteral("Ran; no external USB drive attached"));
    EXPECT_EQ(RuntimeCheck::classifyUSB({1, std::nullopt}).detail, QStringLiteral("1 drive inspected"));
    EXPECT_EQ(RuntimeCheck::classifyUSB({2, std::nullopt}).detail, QStringLiteral("2 drives inspected"));
    // A limitation replaces the count, so the two drives do not appear in the detail.
    const Item limited = RuntimeCheck::classifyUSB({2, QStringLiteral("The drive list was cut short.")});
    EXPECT_EQ(limited.result, Result::Limited);
    EXPECT_EQ(limited.detail, QStringLiteral("The drive list was cut short."));

    // The stored constant must be the digest of the name, and a different digest fails.
    EXPECT_EQ(sha256Hex(QByteArrayView("Tessary")), QLatin1String(RuntimeCheck::kExpectedNameDigest));
    EXPECT_EQ(RuntimeCheck::classifyDigest(sha256Hex(QByteArrayView("Tessary"))).result, Result::Pass);
    // One letter in another case changes the digest, so this input has to fail.
    EXPECT_EQ(RuntimeCheck::classifyDigest(sha256Hex(QByteArrayView("tessary"))).result, Result::Failed);
}

// A computer whose every reader answers: no disk, no installer, no patcher.
class RuntimeCheckRun : public ::testing::Test
{
protected:
    // The Applications folder exists but is empty, which lets the installer scan succeed and find
    // nothing. The canned answer is stored under the tool path together with its arguments, so the
    // list here must match the command that the storage scanner sends.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Applications")));
        tools->responses.insert(FixtureToolRunner::commandKey(QStringLiteral("/usr/sbin/diskutil"),
                                                              {QStringLiteral("list"), QStringLiteral("-plist"),
                                                               QStringLiteral("external"), QStringLiteral("physical")}),
                                CommandResult{0, kEmptyDiskList, {}});
    }

    // Assembles the readers and runs the check once. The engine comes as a factory, not as a
    // finished object, so that building it happens inside the run and a throw there can turn into
    // a failed row. The USB summary is returned as given, which lets a test choose it freely.
    RuntimeCheck::Report run(const RuntimeCheck::EngineFactory &engine, const HardwareProfile &profile,
                             const RuntimeCheck::USBScanSummary &usb = {})
    {
        const FixedHardware hardware(profile);
        const FixedTimeMachine timeMachine(status(TimeMachineStatus::State::NotConfigured));
        // The function replaces the list of mounted volumes with one startup volume that has 200
        // of 500 GB free, so the storage row has the capacity it needs to pass.
        const StorageScanner storage(tools, [] {
            MountedVolume root;
            root.url = QUrl::fromLocalFile(QStringLiteral("/"));
            root.name = QStringLiteral("Macintosh HD");
            root.available = 200'000'000'000;
            root.total = 500'000'000'000;
            return std::optional<QList<MountedVolume>>(QList<MountedVolume>{root});
        });
        // Neither the property list nor the patcher app is created in the temporary folder, which
        // leads to the "Not installed" row.
        const InstallerAndPatcherScanner installers(tools, folder.filePath(QStringLiteral("Applications")),
                                                    folder.filePath(QStringLiteral("root-patch.plist")),
                                                    folder.filePath(QStringLiteral("OpenCore-Patcher.app")));
        // Filled by the callback below, so it stays empty if the scan is never called or is called
        // without a status.
        std::optional<TimeMachineStatus> seen;
        const RuntimeCheck::Report report =
            RuntimeCheck::run(engine, hardware, timeMachine, storage, installers,
                              [&](const std::optional<TimeMachineStatus> &timeMachineStatus) {
                                  seen = timeMachineStatus;
                                  return usb;
                              },
                              {15, 1, 0});
        EXPECT_TRUE(seen.has_value()) << "the USB scan gets the Time Machine reading";
        return report;
    }

    // A well-formed answer with three empty lists: the disks were read and there are none. That
    // gives "0 external disks" instead of an unavailable list.
    static inline const QByteArray kEmptyDiskList =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>AllDisks</key><array/>"
        "<key>AllDisksAndPartitions</key><array/><key>WholeDisks</key><array/></dict></plist>\n";
    QTemporaryDir folder;
    // Shared because the storage scanner, the installer scanner and the prepared answers all use
    // the same runner.
    std::shared_ptr<FixtureToolRunner> tools = std::make_shared<FixtureToolRunner>();
};

TEST_F(RuntimeCheckRun, FixtureMacPassesWithEightItems)
{
    const RuntimeCheck::Report report = run([] { return std::make_unique<CompatibilityService>(); }, iMac());
    // Fatal on purpose, since the lines below index up to the eighth item.
    ASSERT_EQ(report.items.size(), 8);
    for (const Item &item : report.items)
        EXPECT_NE(item.result, Result::Failed) << item.name.toStdString() << ": " << item.detail.toStdString();
    EXPECT_TRUE(report.passed());
    // The version comes from the numbers passed to the run, 15, 1 and 0, and not from the profile,
    // which says 15.7. The build does come from the profile.
    EXPECT_EQ(report.macOS, QStringLiteral("15.1.0"));
    EXPECT_EQ(report.build, QStringLiteral("24G222"));
    EXPECT_EQ(report.architecture, QStringLiteral("x86_64"));
    const QStringList names{QStringLiteral("Hardware and macOS identity"),
                            QStringLiteral("Compatibility engine (JavaScriptCore)"),
                            QStringLiteral("Time Machine status"),
                            QStringLiteral("Storage and external disks"),
                            QStringLiteral("macOS installers in Applications"),
                            QStringLiteral("OpenCore Legacy Patcher status"),
                            QStringLiteral("Read-only USB inspection (diskutil)"),
                            QStringLiteral("SHA-256 verification (CryptoKit)")};
    // The order is part of the contract, and the fixed positions used below rely on it.
    for (qsizetype index = 0; index < names.size(); ++index)
        EXPECT_EQ(report.items[index].name, names[index]);
    // Only the fixed middle of the sentence is compared, so the number of models and the verdict
    // are free to change.
    EXPECT_TRUE(report.items[1].detail.contains(QLatin1String(" models; this Mac: ")))
        << report.items[1].detail.toStdString();
    EXPECT_EQ(report.items[3].detail, QStringLiteral("0 external disks"));
    EXPECT_EQ(report.items[4].detail, QStringLiteral("None found"));
    EXPECT_EQ(report.items[5].detail, QStringLiteral("Not installed"));
    EXPECT_EQ(report.items[6].detail, QStringLiteral("Ran; no external USB drive attached"));

    // Limited items still pass.
    EXPECT_TRUE(run([] { return std::make_unique<CompatibilityService>(); }, iMac(),
                    {0, QStringLiteral("The drive list couldn’t be read.")})
                    .passed());
}

TEST_F(RuntimeCheckRun, BrokenEngineFailsOnlyItsItem)
{
    // The lambda only throws, so its return type has to be written out; otherwise it would be void
    // and not fit the factory type.
    const RuntimeCheck::Report report = run(
        []() -> std::unique_ptr<CompatibilityService> { throw CompatibilityError::unavailable(); }, HardwareProfile{});
    ASSERT_EQ(report.items.size(), 8);
    EXPECT_FALSE(report.passed());
    // This row fails because of the empty profile, which has no model or version, and not because
    // of the engine.
    EXPECT_EQ(report.items[0].result, Result::Failed);
    EXPECT_EQ(report.items[1].result, Result::Failed);
    EXPECT_EQ(report.items[1].detail, QStringLiteral("The local compatibility engine could not be loaded."));
    // The last row passing shows that the run carries on after the engine has thrown.
    EXPECT_EQ(report.items[7].result, Result::Pass);
    EXPECT_FALSE(report.build.has_value());
}

TEST(RuntimeCheckJson, LeavesOutAbsentFieldsAndRoundTrips)
{
    RuntimeCheck::Report report{QStringLiteral("15.1.0"),
                                std::nullopt,
                                QStringLiteral("arm64"),
                                {{QStringLiteral("A"), Result::Limited, QStringLiteral("a")},
                                 {QStringLiteral("B"), Result::Failed, QStringLiteral("b")}}};
    const QJsonObject object = toJson(report);
    // An absent build leaves the key out altogether, instead of writing a null.
    EXPECT_FALSE(object.contains(QStringLiteral("build")));
    EXPECT_EQ(object.value(QStringLiteral("items")).toArray().at(0).toObject().value(QStringLiteral("result")),
              QJsonValue(QStringLiteral("limited")));
    EXPECT_EQ(runtimeCheckReportFromJson(object), report);

    // Qt hands out JSON arrays and objects by value, so the changed item must be put back into the
    // array and the array into the object. The written names are lower case, as in "limited", so
    // "Pass" is unknown and must be refused instead of being read as a pass.
    QJsonObject unknownResult = object;
    QJsonArray items = unknownResult.value(QStringLiteral("items")).toArray();
    QJsonObject first = items.at(0).toObject();
    first.insert(QStringLiteral("result"), QStringLiteral("Pass"));
    items.replace(0, first);
    unknownResult.insert(QStringLiteral("items"), items);
    EXPECT_THROW((void)runtimeCheckReportFromJson(unknownResult), JsonDecodeError);
}

} // namespace
} // namespace corbelan
