/*
 * Checks the rules that choose the next installation step: the key that ties a confirmed hand-off
 * to its plan and drive, whether OpenCore comes first, and whether the compact action shows.
 * reviewKey() joins parts of the plan with parts of the drive, and addOpenCoreFirst() weighs a
 * stored key against the current one, so a confirmation lapses when one of the parts changes. The
 * rules run through tables in which each row starts from fresh inputs.
 */
#include "views/preparation/InstallationNextStep.h"

#include "PreparationTesting.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::installerDrive;
using testing::preparationAssessment;

PreparationInputs bareInputs()
{
    PreparationInputs in;
    in.assessment.targetName = QStringLiteral("Sequoia");
    in.installerCreationRevision = 7;
    return in;
}

TEST(InstallationReviewKey, Parts)
{
    const PreparationInputs bare = bareInputs();
    // The nine parts are plan key, model, target, drive identifier, drive name, installer name,
    // size, creation revision and the drive's observed identity. An empty part keeps its
    // separator: without a drive, "no-usb" is followed by three empty parts before the 7.
    EXPECT_EQ(InstallationNextStep::reviewKey(bare, nullptr),
              QStringLiteral("unsaved|unknown|Sequoia|no-usb||||7|unverified"));

    PreparationInputs in = bareInputs();
    in.document.context.key = QStringLiteral("MacBookPro11,4-15");
    in.assessment.modelId = QStringLiteral("MacBookPro11,4");
    RecoveryUSBReport drive;
    drive.id = QStringLiteral("disk4");
    drive.name = QStringLiteral("USB");
    // Installer name and size are still unknown here and stay empty between "USB" and the 7, while
    // the identity reads "unverified" until the drive has been observed.
    EXPECT_EQ(InstallationNextStep::reviewKey(in, &drive),
              QStringLiteral("MacBookPro11,4-15|MacBookPro11,4|Sequoia|disk4|USB|||7|unverified"));
    drive.installerName = QStringLiteral("Sequoia");
    drive.sizeBytes = 32'000'000'000;
    drive.observationIdentity =
        USBObservationIdentity{.attachment = QStringLiteral("IOService:/usb@1"), .partitions = {}};
    EXPECT_EQ(
        InstallationNextStep::reviewKey(in, &drive),
        QStringLiteral("MacBookPro11,4-15|MacBookPro11,4|Sequoia|disk4|USB|Sequoia|32000000000|7|IOService:/usb@1"));
    // Partition names follow the attachment directly, without a separator, so the last part ends
    // in "disk4s1disk4s2". A changed partition list therefore changes the key.
    drive.observationIdentity->partitions = {QStringLiteral("disk4s1"), QStringLiteral("disk4s2")};
    EXPECT_TRUE(
        InstallationNextStep::reviewKey(in, &drive).endsWith(QStringLiteral("|7|IOService:/usb@1disk4s1disk4s2")));
}

TEST(InstallationReviewKey, DifferentDrivesNeverShareAKey)
{
    // Without escaping, both drives would join to "…|disk4|A|B||…".
    const PreparationInputs in = bareInputs();
    RecoveryUSBReport first;
    first.id = QStringLiteral("disk4");
    first.name = QStringLiteral("A|B");
    RecoveryUSBReport second;
    second.id = QStringLiteral("disk4");
    second.name = QStringLiteral("A");
    second.installerName = QStringLiteral("B");
    EXPECT_NE(InstallationNextStep::reviewKey(in, &first), InstallationNextStep::reviewKey(in, &second));

    // The bar moves from the start of the installer name to the end of the drive name. Joined as
    // they are, both pairs would read A\||B, so the key has to treat the backslash in a name with
    // as much care as the bar.
    RecoveryUSBReport slash = first;
    slash.name = QStringLiteral("A\\");
    slash.installerName = QStringLiteral("|B");
    RecoveryUSBReport other = first;
    other.name = QStringLiteral("A\\|");
    other.installerName = QStringLiteral("B");
    EXPECT_NE(InstallationNextStep::reviewKey(in, &slash), InstallationNextStep::reviewKey(in, &other));
}

struct OpenCoreCase
{
    const char *name;
    bool openCore;
    bool installer;
    USBEvidence openCoreFiles;
    std::optional<QString> builtFor;
    // True stores the key of this very drive as the confirmation; false stores a text that matches
    // no key.
    bool reviewCurrentKey;
    bool expected;
};

TEST(InstallationNextStepRules, AddOpenCoreFirst)
{
    // Has to be the model of the assessed Mac, or the "found" row would become a case of a build
    // made for another Mac.
    const QString model = QStringLiteral("MacBookPro11,4");
    // Found files end the question only when the build fits this Mac; a build for another model
    // asks again even after a confirmed hand-off. For missing or unreadable files the confirmation
    // decides. Without an installer on the drive, or without a need for OpenCore, the step is not
    // offered.
    const OpenCoreCase cases[] = {
        {"not-opencore", false, true, USBEvidence::Missing, std::nullopt, false, false},
        {"no-installer", true, false, USBEvidence::Missing, std::nullopt, false, false},
        {"found", true, true, USBEvidence::Found, model, false, false},
        {"other-mac-even-reviewed", true, true, USBEvidence::Found, QStringLiteral("iMac14,2"), true, true},
        {"missing-unreviewed", true, true, USBEvidence::Missing, std::nullopt, false, true},
        {"missing-reviewed", true, true, USBEvidence::Missing, std::nullopt, true, false},
        {"unknown-reviewed", true, true, USBEvidence::Unknown, std::nullopt, true, false},
    };
    for (const OpenCoreCase &c : cases) {
        PreparationInputs in;
        in.assessment = preparationAssessment(QStringLiteral("experimental"), c.openCore);
        RecoveryUSBReport drive = installerDrive();
        if (!c.installer)
            drive.installerFiles = USBEvidence::Missing;
        drive.openCoreFiles = c.openCoreFiles;
        if (c.builtFor)
            drive.openCoreBuild = OpenCoreBuildInfo{.model = c.builtFor, .version = std::nullopt};
        in.recoveryUSB = testing::scanOf({drive});
        // The key is computed from the finished drive, the same one that went into the scan. A
        // change to the drive after this point would make the confirmation stale.
        if (c.reviewCurrentKey)
            in.handoffReviewedFor = InstallationNextStep::reviewKey(in, &drive);
        else
            in.handoffReviewedFor = QStringLiteral("stale");
        EXPECT_EQ(InstallationNextStep::addOpenCoreFirst(in), c.expected) << c.name;
    }
}

struct VisibleCase
{
    const char *name;
    const char *status;
    const char *scope;
    double current;
    bool installer;
    bool expected;
};

TEST(InstallationNextStepRules, CompactActionVisible)
{
    // The first three rows show the statuses that allow the action. Each later row breaks a single
    // condition, namely the installer, the current version, the scope or the status, so a failure
    // points to the rule concerned. A current version of 15 equals the target and leaves nothing
    // to install.
    const VisibleCase cases[] = {
        {"official-with-installer", "official", "reported-hardware", 12, true, true},
        {"downgrade-with-installer", "downgrade", "reported-hardware", 12, true, true},
        {"experimental-with-installer", "experimental", "reported-hardware", 12, true, true},
        {"no-installer", "official", "reported-hardware", 12, false, false},
        {"already-on-target", "official", "reported-hardware", 15, true, false},
        {"catalog-only", "official", "catalog-only", 12, true, false},
        {"blocked", "blocked", "reported-hardware", 12, true, false},
        {"unavailable", "unavailable", "reported-hardware", 12, true, false},
    };
    for (const VisibleCase &c : cases) {
        PreparationInputs in;
        in.assessment = preparationAssessment(QString::fromLatin1(c.status));
        in.assessment.assessmentScope = QString::fromLatin1(c.scope);
        in.assessment.currentOs = c.current;
        RecoveryUSBReport drive = installerDrive();
        if (!c.installer)
            drive.installerFiles = USBEvidence::Missing;
        in.recoveryUSB = testing::scanOf({drive});
        EXPECT_EQ(InstallationNextStep::compactActionVisible(in), c.expected) << c.name;
    }
}

} // namespace
} // namespace corbelan
