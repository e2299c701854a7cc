/*
 * Checks what a preparation snapshot takes from the planner and the preflight controller, and what
 * saving a kit does when there is no planner. The first test drives a real planner and controller
 * over fixture data: it sets review keys, takes a snapshot, derives the offer from it, then writes
 * a package to disk and takes further snapshots around a refresh. Each snapshot is a value taken
 * at one moment, so a later change shows only in a new one. The second test makes the engine fail
 * to build and presses save.
 */
#include "views/preparation/PreparationState.h"

#include "ControlsTesting.h"
#include "app/models/ModelTesting.h"
#include "app/models/PreflightTesting.h"
#include "compat/engine/CompatibilityError.h"
#include "compat/plan/PlannerProgressStoring.h"
#include "media/PatcherDownloadRegistry.h"
#include "models/PlannerModel.h"
#include "views/preparation/RecoveryKitStatus.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Gives the planner no stored progress and refuses every save, counting the attempts so a test can
// tell whether a setter tried to write.
class NoStore final : public PlannerProgressStoring
{
public:
    PlannerLoadResult load(const PlannerContext &) const override { return {}; }
    bool save(const PlannerProgress &, const PlannerContext &) override
    {
        ++saves;
        return false;
    }
    int saves = 0;
};

// A verified package of `offer` saved in `folder` and listed in the registry `file`.
PatcherDownloadRecord savePackage(const QString &folder, const QString &file, const PatcherDownloadOffer &offer)
{
    PatcherDownloadRecord record;
    record.version = offer.version;
    record.channel = offer.channel;
    record.path = folder + QStringLiteral("/OpenCore-Patcher.pkg");
    record.sha256 = offer.sha256.toLower();
    record.size = offer.size;
    record.sourceURL = offer.url;
    record.verifiedAt = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    QFile package(record.path);
    // The content is filler: only its length follows the offer, while the digest in the record is
    // copied from the offer and not computed from these bytes.
    if (package.open(QIODevice::WriteOnly))
        package.write(QByteArray(int(offer.size), 'x'));
    PatcherDownloadRegistry(file).add(record);
    return record;
}

TEST(PreparationInputs, CarryTheSessionReviewKeysAndTheSavedPackageOfTheReviewedOffer)
{
    CompatibilityService engine{testing::engineFolder("planner")};
    const HardwareProfile profile = testing::macProfile("Patched1,1", "12.7");
    const auto store = std::make_shared<NoStore>();
    PlannerModel planner(engine.assess(profile, 13.0), profile, false, store, engine, std::nullopt);
    testing::PreflightHarness harness;
    // The path has to be in the services before make() builds the controller from them, and
    // savePackage later writes to this same file.
    harness.services.patcherRegistryFile = harness.folder.filePath(QStringLiteral("Downloads.json"));
    const auto preflight = harness.make();

    // The spy must be connected before the setters run, as it records only signals emitted from
    // then on.
    QSignalSpy plans(&planner, &PlannerModel::planStateChanged);
    planner.setInstallationReviewedFor(QStringLiteral("install-key"));
    planner.setHandoffReviewedFor(QStringLiteral("handoff-key"));
    planner.setOfflineReviewedFor(QStringLiteral("offline-key"));
    ASSERT_EQ(plans.count(), 3);
    // Emissions are indexed from zero in call order, so at(1) is the one from
    // setHandoffReviewedFor, and at(0) is its first argument.
    EXPECT_EQ(plans.at(1).at(0).value<PlanState>().handoffReviewedFor, QStringLiteral("handoff-key"));
    // Review keys belong to the session: setting one saves nothing.
    EXPECT_EQ(store->saves, 0);

    PreparationInputs in = PreparationInputs::from(planner, *preflight);
    EXPECT_EQ(in.installationReviewedFor, QStringLiteral("install-key"));
    EXPECT_EQ(in.handoffReviewedFor, QStringLiteral("handoff-key"));
    EXPECT_EQ(in.offlineReviewedFor, QStringLiteral("offline-key"));
    const std::optional<PatcherDownloadOffer> offer = PreparationState(in).reviewedOffer();
    ASSERT_TRUE(offer) << "the fixture engine offers a patcher package for this Mac";
    EXPECT_FALSE(in.hasSavedPackage);

    // The package saved for the reviewed offer is in the snapshot once the controller has read the
    // registry; the snapshot itself reads nothing.
    const PatcherDownloadRecord record =
        savePackage(harness.folder.path(), harness.services.patcherRegistryFile, *offer);
    // The record is already on disk here, so this would fail if taking a snapshot read the
    // registry.
    EXPECT_FALSE(PreparationInputs::from(planner, *preflight).hasSavedPackage);
    preflight->refresh();
    harness.settle();
    in = PreparationInputs::from(planner, *preflight);
    // The whole record is compared, so path, digest, size and time must all survive being written
    // and read back.
    EXPECT_EQ(in.savedPackage, record);
    EXPECT_TRUE(in.hasSavedPackage);

    planner.setHandoffReviewedFor(std::nullopt);
    EXPECT_FALSE(PreparationInputs::from(planner, *preflight).handoffReviewedFor.has_value());
}

// Without a plan there is no kit: saving one says why on the kit error line and asks for no folder.
TEST(PreparationInputs, AKitThatCannotBePutTogetherSaysSoAndAsksNothing)
{
    // The factory throws instead of returning an engine, which leaves the model without a planner
    // once the program has settled.
    testing::ProgramControls program({}, [](AppModelServices &services) {
        services.makeEngine = []() -> std::unique_ptr<CompatibilityService> {
            throw CompatibilityError::unavailable();
        };
    });
    program.program.settle();
    ASSERT_EQ(program.program.model().planner(), nullptr);
    program.controls.saveToFolder();
    EXPECT_EQ(program.program.preflight().kitError(), QString::fromUtf8(RecoveryKitStatus::kContextFailed));
    EXPECT_FALSE(program.program.preflight().savingKit());
    EXPECT_TRUE(program.program.asked.isEmpty());
}

} // namespace
} // namespace corbelan
