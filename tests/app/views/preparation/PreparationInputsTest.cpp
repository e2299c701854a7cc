#include "views/preparation/PreparationState.h"

#include "app/models/ModelTesting.h"
#include "app/models/PreflightTesting.h"
#include "compat/plan/PlannerProgressStoring.h"
#include "models/PlannerModel.h"
#include "views/preparation/RecoveryArea.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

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

TEST(PreparationInputs, CarryTheSessionReviewKeysAndTheSavedPackageOfTheReviewedOffer)
{
    CompatibilityService engine{testing::engineFolder("planner")};
    const HardwareProfile profile = testing::macProfile("Patched1,1", "12.7");
    const auto store = std::make_shared<NoStore>();
    PlannerModel planner(engine.assess(profile, 13.0), profile, false, store, engine, std::nullopt);
    testing::PreflightHarness harness;
    const auto preflight = harness.make();

    QSignalSpy plans(&planner, &PlannerModel::planStateChanged);
    planner.setInstallationReviewedFor(QStringLiteral("install-key"));
    planner.setHandoffReviewedFor(QStringLiteral("handoff-key"));
    planner.setOfflineReviewedFor(QStringLiteral("offline-key"));
    ASSERT_EQ(plans.count(), 3);
    EXPECT_EQ(plans.at(1).at(0).value<PlanState>().handoffReviewedFor, QStringLiteral("handoff-key"));
    // Review keys belong to the session: setting one saves nothing.
    EXPECT_EQ(store->saves, 0);

    QList<PatcherDownloadOffer> asked;
    PatcherDownloadRecord record;
    record.path = QStringLiteral("/tmp/OpenCore-Patcher.pkg");
    const PreparationInputs in =
        PreparationInputs::from(planner, *preflight, false, [&](const PatcherDownloadOffer &offer) {
            asked << offer;
            return std::optional<PatcherDownloadRecord>(record);
        });
    EXPECT_EQ(in.installationReviewedFor, QStringLiteral("install-key"));
    EXPECT_EQ(in.handoffReviewedFor, QStringLiteral("handoff-key"));
    EXPECT_EQ(in.offlineReviewedFor, QStringLiteral("offline-key"));

    const std::optional<PatcherDownloadOffer> offer = PreparationState(in).reviewedOffer();
    ASSERT_TRUE(offer) << "the fixture engine offers a patcher package for this Mac";
    EXPECT_EQ(asked, QList<PatcherDownloadOffer>{*offer});
    EXPECT_EQ(in.savedPackage, record);
    EXPECT_TRUE(in.hasSavedPackage);

    planner.setHandoffReviewedFor(std::nullopt);
    EXPECT_FALSE(PreparationInputs::from(planner, *preflight, false).handoffReviewedFor.has_value());
}

TEST(PreparationInputs, RecoveryActionsReachTheControllerAndFallSilentWithoutIt)
{
    CompatibilityService engine{testing::engineFolder("planner")};
    const HardwareProfile profile = testing::macProfile("Patched1,1", "12.7");
    PlannerModel planner(engine.assess(profile, 13.0), profile, false, std::make_shared<NoStore>(), engine,
                         std::nullopt);
    testing::PreflightHarness harness;
    QStringList shown;
    harness.services.showInFolder = [&](const QString &path) {
        shown << path;
        return true;
    };
    auto preflight = harness.make();

    RecoveryArea::Actions actions = RecoveryArea::modelActions(planner, *preflight);
    // Without a kit context the controller's error line says why, and no folder is asked for.
    actions.kit.context = [](const std::optional<PatcherDownloadOffer> &,
                             const std::optional<PatcherDownloadRecord> &) {
        return std::optional<OfflineKit::Context>();
    };
    QSignalSpy kitError(preflight.get(), &PreflightModel::kitJobsChanged);
    RecoveryKitStatus::saveToFolder(PreparationState(PreparationInputs::from(planner, *preflight, false)), actions.kit);
    EXPECT_EQ(preflight->kitError(), QString::fromUtf8(RecoveryKitStatus::kContextFailed));
    EXPECT_EQ(kitError.count(), 1);
    EXPECT_FALSE(preflight->savingKit());

    actions.showInFolder(QStringLiteral("/home/me/plan.html"));
    EXPECT_EQ(shown, QStringList{"/home/me/plan.html"});
    preflight.reset();
    actions.showInFolder(QStringLiteral("/home/me/other.html"));
    actions.openKitFolder(QStringLiteral("/home/me/Kit"));
    EXPECT_EQ(shown.size(), 1);
}

} // namespace
} // namespace corbelan
