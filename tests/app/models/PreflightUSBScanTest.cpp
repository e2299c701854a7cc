/*
 * Checks how the preflight model turns drive events and explicit requests into USB scans, and how
 * a finished scan is put into words. The fixture swaps the scan service for a function that
 * records the offer it was given and returns a fixed answer, so a test sees what was asked as well
 * as what came back. Time and background work move by hand: advancing the timers queues a delayed
 * scan, and settling the harness runs it and delivers the result.
 */
#include "models/PreflightModel.h"

#include "CaseName.h"
#include "PreflightTesting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace std::chrono_literals;
using testing::deliver;
using testing::PreflightHarness;

RecoveryUSBReport drive(const char *id)
{
    RecoveryUSBReport report;
    report.id = QString::fromLatin1(id);
    report.name = QStringLiteral("USB ") + report.id;
    return report;
}

struct WordingCase
{
    std::string name;
    RecoveryUSBScan scan;
    QString expected;
};

class USBScanWording : public ::testing::TestWithParam<WordingCase>
{
};

TEST_P(USBScanWording, CountsTheDrives)
{
    EXPECT_EQ(PreflightModel::usbAnnouncement(GetParam().scan), GetParam().expected);
}

// The last two cases both have no drives, but the message in the second one replaces the "none
// found" sentence: a check that couldn't look must not read as a finding.
INSTANTIATE_TEST_SUITE_P(Cases, USBScanWording,
                         ::testing::Values(WordingCase{"one",
                                                       {{drive("disk4")}, std::nullopt},
                                                       QStringLiteral("USB check finished: 1 drive found.")},
                                           WordingCase{"three",
                                                       {{drive("disk4"), drive("disk5"), drive("disk6")}, std::nullopt},
                                                       QStringLiteral("USB check finished: 3 drives found.")},
                                           WordingCase{"none", {}, QStringLiteral("No external USB drive found.")},
                                           WordingCase{"limitation",
                                                       {{}, QStringLiteral("External drives couldn’t be inspected.")},
                                                       QStringLiteral("External drives couldn’t be inspected.")}),
                         CaseName());

class PreflightUSBScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before make() builds the model. The answer is read when the scan runs, not
        // when this function is set.
        harness.services.usbScan = [this](const std::optional<TimeMachineStatus> &,
                                          const std::optional<PatcherDownloadOffer> &offer) {
            offers.push_back(offer);
            return scanAnswer;
        };
        model = harness.make();
    }

    [[nodiscard]] QStringList announcements() const
    {
        // Dereferences the spy, so a test has to create it before calling this. The text is the
        // first argument of each recorded signal.
        QStringList result;
        for (const QList<QVariant> &call : *announced)
            result.append(call.at(0).toString());
        return result;
    }

    // Members are destroyed in reverse order: the spy goes before the model it watches, and the
    // model before the answer and the offers its scan function uses.
    PreflightHarness harness;
    RecoveryUSBScan scanAnswer{{drive("disk4")}, std::nullopt};
    std::vector<std::optional<PatcherDownloadOffer>> offers;
    std::unique_ptr<PreflightModel> model;
    std::unique_ptr<QSignalSpy> announced;
};

PatcherDownloadOffer offerOf(const char *version)
{
    PatcherDownloadOffer offer;
    offer.version = QString::fromLatin1(version);
    return offer;
}

TEST_F(PreflightUSBScanTest, ABurstOfVolumeEventsGivesOneScanAQuarterSecondAfterTheLast)
{
    model->setRecoveryUSBOffer(offerOf("2.0.2"));
    // Each event voids the installer evidence and the reading.
    QSignalSpy cleared(model.get(), &PreflightModel::connectedUSBChanged);
    announced = std::make_unique<QSignalSpy>(model.get(), &PreflightModel::announcementRequested);

    // The mount comes at 0 ms and the disk at 100 ms. The second event starts the 250 ms wait
    // afresh, so the scan is due at 350 ms.
    harness.volumes->send(VolumeEvent{VolumeEvent::Kind::Mounted, QStringLiteral("/media/me/A"), std::nullopt});
    harness.timers->advance(100ms);
    harness.volumes->send(DiskEvent{DiskEvent::Kind::Appeared, QStringLiteral("sdb"), false});
    EXPECT_EQ(model->installerCreationRevision(), 2);
    EXPECT_EQ(cleared.size(), 2);

    // This is 349 ms after the first event, whose own wait would have ended at 250 ms. One more
    // millisecond queues the scan.
    harness.timers->advance(249ms);
    EXPECT_EQ(harness.executor->pending(), 0u);
    harness.timers->advance(1ms);
    ASSERT_EQ(harness.executor->pending(), 1u);
    EXPECT_EQ(harness.executor->priorityAt(0), Executor::Priority::UserInitiated);
    EXPECT_TRUE(model->verifyingRecoveryUSB());
    harness.settle();

    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0]->version, QStringLiteral("2.0.2"));
    EXPECT_EQ(model->recoveryUSB(), scanAnswer);
    EXPECT_TRUE(model->storage());
    EXPECT_FALSE(model->verifyingRecoveryUSB());
    EXPECT_EQ(announcements(), (QStringList{QStringLiteral("Checking connected USB drives. Nothing is changed."),
                                            QStringLiteral("USB check finished: 1 drive found.")}));
    // A long quiet stretch shows that the first event left no second scan behind.
    harness.timers->advance(10s);
    EXPECT_EQ(harness.executor->pending(), 0u);
}

TEST_F(PreflightUSBScanTest, AnInternalDiskChangesNothing)
{
    // The last field is true for an internal disk, false for an external one and empty when that
    // isn't known. Only true makes the event count for nothing.
    harness.volumes->send(DiskEvent{DiskEvent::Kind::Appeared, QStringLiteral("nvme1n1"), true});
    EXPECT_EQ(model->installerCreationRevision(), 0);
    harness.timers->advance(1s);
    EXPECT_EQ(harness.executor->pending(), 0u);

    // A disk nothing is known about counts.
    harness.volumes->send(DiskEvent{DiskEvent::Kind::Disappeared, QStringLiteral("sdc"), std::nullopt});
    EXPECT_EQ(model->installerCreationRevision(), 1);
}

TEST_F(PreflightUSBScanTest, ARequestDuringAScanDropsItsResultAndScansAgainAtOnce)
{
    model->verifyRecoveryUSB(offerOf("1.0"));
    model->setRecoveryUSBOffer(offerOf("2.0"));
    model->verifyRecoveryUSB(offerOf("3.0")); // owed: a scan runs
    EXPECT_EQ(harness.executor->pending(), 1u);
    // Attached after the requests, so the one announcement seen after the first settle comes from
    // the start of the second scan.
    announced = std::make_unique<QSignalSpy>(model.get(), &PreflightModel::announcementRequested);

    harness.settle();
    // The first scan's result is not shown; the owed one started with the newest offer.
    EXPECT_FALSE(model->recoveryUSB());
    EXPECT_TRUE(model->verifyingRecoveryUSB());
    EXPECT_EQ(announcements(), QStringList{QStringLiteral("Checking connected USB drives. Nothing is changed.")});
    harness.settle();
    // Both scans reached the service, though the first result was dropped. The second got the 3.0
    // of the latest request, not the 2.0 set in between.
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[1]->version, QStringLiteral("3.0"));
    EXPECT_EQ(model->recoveryUSB(), scanAnswer);
    EXPECT_EQ(announcements().last(), QStringLiteral("USB check finished: 1 drive found."));
}

TEST_F(PreflightUSBScanTest, AScanThatReportsAfterAScenarioChangeIsDropped)
{
    model->verifyRecoveryUSB(std::nullopt);
    model->scenarioChanged();
    EXPECT_FALSE(model->verifyingRecoveryUSB());
    announced = std::make_unique<QSignalSpy>(model.get(), &PreflightModel::announcementRequested);

    // Unlike a repeated request, a scenario change leaves no scan owed: the queued work runs out
    // with no reading and no announcement.
    harness.settle();
    EXPECT_FALSE(model->recoveryUSB());
    EXPECT_FALSE(model->verifyingRecoveryUSB());
    EXPECT_TRUE(announced->isEmpty());
}

} // namespace
} // namespace corbelan
