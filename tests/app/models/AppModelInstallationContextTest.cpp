/*
 * Checks what the app model concludes from a plan and the connected drives: the installation
 * guide's key and snapshot, the drive that counts as the installer USB, and the context for a
 * recovery kit. The helpers build assessments and drive reports in memory, and each test passes
 * them to a PageHarness. Drives reach the model through the preflight controller, so connectDrives
 * must run its check to the end before the model is asked. The planner is the precondition for the
 * answers; without one they are "unknown" or empty.
 */
#include "app/views/ViewTesting.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// Apple supports Tahoe on this Mac: no patcher, no OpenCore.
CompatibilityAssessment officialAssessment()
{
    // Status, route and compatibility are the differences from the patched assessment; the
    // remaining fields carry over. Without compatibility there is no patcher section to take an
    // offer from.
    CompatibilityAssessment assessment = patchedAssessment();
    assessment.status = QStringLiteral("official");
    assessment.route = QStringLiteral("apple");
    assessment.compatibility.reset();
    return assessment;
}

HardwareProfile intelMac()
{
    HardwareProfile profile = macProfile("MacBookPro11,3", "11.7");
    profile.architecture = QStringLiteral("x86_64");
    return profile;
}

// A formatted drive with nothing on it: the partitions are found and the four content checks are
// Missing. Missing is a definite answer, unlike Unknown. The two helpers below take such a report
// by value, so adding files never alters the caller's copy.
RecoveryUSBReport drive(const char *id)
{
    RecoveryUSBReport report;
    report.id = QString::fromLatin1(id);
    report.gptLayout = USBEvidence::Found;
    report.efiPartition = USBEvidence::Found;
    report.openCoreFiles = USBEvidence::Missing;
    report.installerFiles = USBEvidence::Missing;
    report.offlineKit = USBEvidence::Missing;
    report.kitChecksums = USBEvidence::Missing;
    return report;
}

RecoveryUSBReport withInstaller(RecoveryUSBReport report)
{
    report.installerFiles = USBEvidence::Found;
    report.installerName = QStringLiteral("Tahoe");
    return report;
}

RecoveryUSBReport withKitFilesOnly(RecoveryUSBReport report)
{
    report.offlineKit = USBEvidence::Found;
    report.kitChecksums = USBEvidence::Found;
    report.tessaryApp = USBEvidence::Found;
    return report;
}

// The controller's connected-USB check finds `drives`.
void connectDrives(PageHarness &page, const QList<RecoveryUSBReport> &drives)
{
    // The answer has to be in place before the check starts, and settle() lets the check finish. A
    // failed ASSERT in this void helper leaves only the helper, so the calling test would carry
    // on.
    page.app.preflightFixtures.usbAnswer = RecoveryUSBScan{drives, std::nullopt};
    page.app.preflight().verifyRecoveryUSB(std::nullopt);
    page.app.settle();
    ASSERT_TRUE(page.app.preflight().recoveryUSB().has_value());
}

// An installer drive is connected on purpose: the empty answers then come from the absent planner
// and not from an absent drive.
TEST(AppModelInstallationContext, WithoutAPlannerEverythingIsUnknownOrNone)
{
    PageHarness page(officialAssessment(), std::nullopt, intelMac());
    ASSERT_EQ(page.model().planner(), nullptr);
    connectDrives(page, {withInstaller(drive("disk4"))});
    EXPECT_EQ(page.model().installationGuideKey(), QStringLiteral("unknown"));
    EXPECT_FALSE(page.model().matchingInstallerUSB());
    EXPECT_FALSE(page.model().installationGuideSnapshot());
    EXPECT_FALSE(page.model().recoveryKitContext(std::nullopt, std::nullopt));
}

TEST(AppModelInstallationContext, OnlyAnInstallerOnTheDriveEndsTheDirectAppleUpgrade)
{
    PageHarness page(officialAssessment(), planWith({}), intelMac());
    AppModel &model = page.model();
    ASSERT_NE(model.planner(), nullptr);
    EXPECT_EQ(model.installationGuideKey(), QStringLiteral("appleUpgrade"));

    // A kit and the app copied to a drive make no installer USB.
    connectDrives(page, {withKitFilesOnly(drive("disk4"))});
    EXPECT_FALSE(model.matchingInstallerUSB());
    EXPECT_EQ(model.installationGuideKey(), QStringLiteral("appleUpgrade"));
    // The snapshot says Unknown although disk4 itself reports its installer files as Missing: a
    // drive's findings enter the snapshot only once that drive matches.
    EXPECT_EQ(model.installationGuideSnapshot(),
              (InstallationGuideSnapshot{false, USBEvidence::Unknown, USBEvidence::Unknown, false}));

    // A protected drive never matches; the next one with the installer does.
    RecoveryUSBReport backup = withInstaller(drive("disk3"));
    backup.protectedReason = QStringLiteral("This is a Time Machine disk.");
    const RecoveryUSBReport installer = withInstaller(drive("disk5"));
    // disk3 has the installer but is protected, disk4 is unprotected but holds only a kit, and
    // disk5 passes both conditions. Taking the first drive, or the first installer, would give the
    // wrong one.
    connectDrives(page, {backup, withKitFilesOnly(drive("disk4")), installer});
    EXPECT_EQ(model.matchingInstallerUSB(), installer);
    EXPECT_EQ(model.installationGuideKey(), QStringLiteral("intel"));
    EXPECT_EQ(model.installationGuideSnapshot(),
              (InstallationGuideSnapshot{true, USBEvidence::Found, USBEvidence::Missing, false}));
    // The phone plan asks the app model for the same snapshot.
    ASSERT_TRUE(model.planner()->guideSnapshot());
    EXPECT_EQ(model.planner()->guideSnapshot()(), model.installationGuideSnapshot());
}

// The patched plan with the reviewed package it offers.
CompatibilityAssessment patchedWithOffer()
{
    CompatibilityAssessment assessment = patchedAssessment();
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.4.1");
    offer.channel = QStringLiteral("stable");
    offer.size = 1000;
    assessment.compatibility->oclp.download = offer;
    return assessment;
}

TEST(AppModelInstallationContext, APatcherPlanCountsASavedPackageAndFillsTheKitContext)
{
    PageHarness page(patchedWithOffer(), planWith({}), intelMac());
    AppModel &model = page.model();
    ASSERT_NE(model.planner(), nullptr);
    EXPECT_EQ(model.installationGuideKey(), QStringLiteral("oclp"));
    EXPECT_FALSE(model.installationGuideSnapshot()->package);

    // The offer is copied out of a temporary assessment; a reference would dangle after this
    // statement.
    const std::optional<PatcherDownloadOffer> offer = patchedWithOffer().compatibility->oclp.download;
    const PatcherDownloadRecord saved = page.app.preflightFixtures.savePackage(*offer);
    EXPECT_FALSE(model.installationGuideSnapshot()->package) << "nothing is read until the next reading";
    model.preflight().refresh();
    page.app.settle();
    EXPECT_TRUE(model.installationGuideSnapshot()->package);

    const std::optional<OfflineKit::Context> context = model.recoveryKitContext(offer, saved);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->modelName, model.displayName());
    EXPECT_EQ(context->modelId, QStringLiteral("MacBookPro11,3"));
    EXPECT_TRUE(context->currentOS.startsWith(QStringLiteral("macOS ")));
    EXPECT_TRUE(context->currentOS.endsWith(QStringLiteral(" 11.7")));
    EXPECT_EQ(context->targetName, QStringLiteral("Tahoe"));
    EXPECT_FALSE(context->routeLabel.isEmpty());
    EXPECT_FALSE(context->planHTML.isEmpty());
    EXPECT_EQ(context->planFileName, model.planner()->suggestedFileName());
    EXPECT_EQ(context->patcher, saved);
    EXPECT_EQ(context->offer, offer);
    EXPECT_EQ(context->knowledgeVersion, QStringLiteral("2026.02"));
    EXPECT_EQ(context->guideRoute, QStringLiteral("oclp"));
    EXPECT_EQ(context->guideSnapshot, model.installationGuideSnapshot());
    EXPECT_FALSE(context->manualDestination);
}

TEST(AppModelInstallationContext, AKitContextForAMacWithoutIdentityOrReadingSaysUnknown)
{
    // Both sources of identity are taken away, the assessment's model and the reading. The planner
    // still exists, so a context is made and filled with "unknown" instead of being refused.
    CompatibilityAssessment assessment = patchedAssessment();
    assessment.modelId.reset();
    PageHarness page(assessment, planWith({}), HardwareProfile{});
    const std::optional<OfflineKit::Context> context = page.model().recoveryKitContext(std::nullopt, std::nullopt);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->modelId, QStringLiteral("unknown"));
    EXPECT_EQ(context->currentOS, QStringLiteral("unknown"));
    EXPECT_FALSE(context->patcher);
}

} // namespace
} // namespace corbelan::testing
