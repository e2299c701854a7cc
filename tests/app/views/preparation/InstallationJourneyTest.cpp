/*
 * Checks how the progress of an installation is worked out from a set of inputs and how widgets
 * show it. A scene starts from an assessment without a drive, gains a scan, an installer or a
 * confirmation, and is wrapped in a PreparationState; milestones() turns that into three stages,
 * and stepStatus() into six lines, or seven with OpenCore. The last test draws such results
 * through RouteMap and reads them back from labels and accessible names.
 */
#include "views/preparation/InstallationJourney.h"
#include "views/preparation/RouteMap.h"

#include "PreparationTesting.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::installerDrive;
using testing::preparationAssessment;
using testing::scanOf;

PreparationInputs officialInputs()
{
    PreparationInputs in;
    in.assessment = preparationAssessment(QStringLiteral("official"));
    return in;
}

// The second argument switches on the need for OpenCore, which inserts a line into the status list
// and changes when the highlight moves on.
PreparationInputs openCoreInputs()
{
    PreparationInputs in;
    in.assessment = preparationAssessment(QStringLiteral("experimental"), true);
    return in;
}

// Joins title and value, as in "1 · Plan=Completed", so one comparison covers order, numbering and
// state. Tone and detail are left out and have to be checked on the lines themselves.
QStringList values(const QList<JourneyStatusLine> &lines)
{
    QStringList out;
    for (const JourneyStatusLine &line : lines)
        out << line.title + QStringLiteral("=") + line.value;
    return out;
}

// One of the first two stages is current at a time, so startCurrent settles both. An installer on
// the drive is enough to move the highlight on the Apple route; on the OpenCore route it stays on
// the first stage, which then asks for a review of OpenCore.
TEST(InstallationJourneyMilestones, HighlightFollowsTheUSB)
{
    const struct
    {
        const char *name;
        PreparationInputs in;
        const char *prepareDetail;
        bool startCurrent;
    } cases[] = {
        {"nothing-yet", officialInputs(), "Download & create", false},
        {"installer-on-usb",
         [] {
             PreparationInputs in = officialInputs();
             in.recoveryUSB = scanOf({installerDrive()});
             return in;
         }(),
         "Files found", true},
        {"opencore-not-yet-added",
         [] {
             PreparationInputs in = openCoreInputs();
             in.recoveryUSB = scanOf({installerDrive()});
             return in;
         }(),
         "Review OpenCore", false},
    };
    for (const auto &c : cases) {
        const QList<RouteMilestone> stages = InstallationJourney::milestones(PreparationState(c.in));
        // Asserted rather than expected, because the stages are read by index right after it.
        ASSERT_EQ(stages.size(), 3) << c.name;
        EXPECT_EQ(stages[0].detail, QString::fromUtf8(c.prepareDetail)) << c.name;
        EXPECT_EQ(stages[0].current, !c.startCurrent) << c.name;
        EXPECT_EQ(stages[1].current, c.startCurrent) << c.name;
        EXPECT_FALSE(stages[2].current) << c.name << ": finishing setup is never highlighted";
    }
    PreparationInputs ready = officialInputs();
    ready.recoveryUSB = scanOf({installerDrive()});
    // The label joins title and detail, and adds "current stage" only for the highlighted
    // milestone.
    EXPECT_EQ(InstallationJourney::milestones(PreparationState(ready))[1].accessibleLabel(),
              "Start Mac, Follow the guide, current stage");
}

TEST(InstallationJourneyStatus, AppleRouteHasSixLines)
{
    PreparationInputs in = officialInputs();
    QList<JourneyStatusLine> lines = InstallationJourney::stepStatus(PreparationState(in));
    EXPECT_EQ(values(lines), (QStringList{"1 · Plan=Completed", "2 · Download=Needs action",
                                          "3 · Create USB=Needs action", "4 · Verify=Not checked",
                                          "5 · Install macOS=Needs action", "6 · Post-install=Not checked"}));
    EXPECT_EQ(lines[1].tone, Tone::Caution);
    EXPECT_TRUE(lines[1].detail.isEmpty());
    EXPECT_EQ(lines[5].detail, "Check your files and essential apps");

    // The inputs grow from block to block from here on: the installer stays in place when the
    // drive is added, so the order of the blocks matters.
    in.installers = {testing::localInstaller(QStringLiteral("15.1"), 15'000'000'000)};
    lines = InstallationJourney::stepStatus(PreparationState(in));
    EXPECT_EQ(lines[1].value, "Completed") << "an installer in Applications completes the download";
    EXPECT_TRUE(lines[1].detail.isEmpty());
    EXPECT_EQ(lines[2].value, "Needs action");

    in.recoveryUSB = scanOf({installerDrive()});
    lines = InstallationJourney::stepStatus(PreparationState(in));
    // The copy in Applications is still there, yet the line now speaks of the USB: a matching
    // drive takes precedence over the local installer.
    EXPECT_EQ(lines[1].detail, "Reusing the installer on USB");
    EXPECT_EQ(lines[2].detail, "Matching installer files · GUID + EFI found");
    EXPECT_EQ(lines[3].value, "Completed");

    // A scan that found nothing usable: the verify line asks for action.
    RecoveryUSBReport empty = installerDrive();
    empty.installerFiles = USBEvidence::Missing;
    in.recoveryUSB = scanOf({empty});
    // Without any scan the same line read "Not checked"; a scan whose drive lacks the installer
    // files counts as a check that failed.
    EXPECT_EQ(InstallationJourney::stepStatus(PreparationState(in))[3].value, "Needs action");
}

TEST(InstallationJourneyStatus, OpenCoreRouteHasSevenLines)
{
    PreparationInputs in = openCoreInputs();
    QList<JourneyStatusLine> lines = InstallationJourney::stepStatus(PreparationState(in));
    ASSERT_EQ(lines.size(), 7);
    // The comparison starts at the fourth line, where the routes part: Add OpenCore takes number
    // 4, and Verify, Install macOS and Post-install move from 4, 5 and 6 to 5, 6 and 7.
    EXPECT_EQ(values(lines).mid(3), (QStringList{"4 · Add OpenCore=Not checked", "5 · Verify=Not checked",
                                                 "6 · Install macOS=Needs action", "7 · Post-install=Not checked"}));
    EXPECT_EQ(lines[3].detail, "No EFI partition confirmed");
    EXPECT_EQ(lines[6].detail, "Check required root patches after macOS runs");

    // Files that were found complete the line, unless the build names another Mac, which puts it
    // back to "Not checked". Missing files ask for action. A confirmed hand-off turns unreadable
    // files into "User confirmed", but the detail goes on saying that they were not checked.
    const struct
    {
        const char *name;
        USBEvidence openCoreFiles;
        // Model named by the OpenCore build on the drive; without a value the drive carries no
        // build information from this table.
        std::optional<QString> builtFor;
        bool handoffConfirmed;
        const char *value;
        Tone tone;
        const char *detail;
    } cases[] = {
        {"found", USBEvidence::Found, std::nullopt, false, "Completed", Tone::Positive,
         "Files found · target configuration not verified"},
        {"missing", USBEvidence::Missing, std::nullopt, false, "Needs action", Tone::Neutral,
         "OpenCore files not found on readable EFI, or no EFI present"},
        {"unreadable", USBEvidence::Unknown, std::nullopt, false, "Not checked", Tone::Neutral,
         "EFI partition found · files not checked while unavailable"},
        {"another-mac", USBEvidence::Found, QStringLiteral("MacPro5,1"), false, "Not checked", Tone::Neutral,
         "EFI partition found · files not checked while unavailable"},
        {"confirmed-unreadable", USBEvidence::Unknown, std::nullopt, true, "User confirmed", Tone::Neutral,
         "EFI partition found · files not checked while unavailable"},
    };
    for (const auto &c : cases) {
        PreparationInputs scene = openCoreInputs();
        RecoveryUSBReport drive = installerDrive();
        drive.openCoreFiles = c.openCoreFiles;
        if (c.builtFor) {
            OpenCoreBuildInfo build;
            build.model = c.builtFor;
            drive.openCoreBuild = build;
        }
        scene.recoveryUSB = scanOf({drive});
        // The key is taken only after the scan is in place, because the drive is part of it. A key
        // made earlier would belong to a plan without a USB and would not count as a confirmation.
        if (c.handoffConfirmed)
            scene.handoffReviewedFor = PreparationState(scene).reviewKey();
        const JourneyStatusLine line = InstallationJourney::stepStatus(PreparationState(scene))[3];
        EXPECT_EQ(line.value, QString::fromUtf8(c.value)) << c.name;
        EXPECT_EQ(line.tone, c.tone) << c.name;
        EXPECT_EQ(line.detail, QString::fromUtf8(c.detail)) << c.name;
    }
}

TEST(InstallationJourneyWidgets, StatusListShowsDetailsOnlyWhenPresent)
{
    // The caller owns the returned widget, hence the smart pointer.
    std::unique_ptr<QWidget> list(RouteMap::stepStatus(PreparationState(officialInputs())));
    const QList<JourneyStatusView *> lines = list->findChildren<JourneyStatusView *>();
    ASSERT_EQ(lines.size(), 6);
    // The download line has an empty detail at this point and gets two labels; the plan line below
    // has one and gets three.
    EXPECT_EQ(lines[1]->findChildren<QLabel *>().size(), 2) << "title and value, no empty detail line";
    EXPECT_EQ(lines[0]->findChildren<QLabel *>().size(), 3);
    EXPECT_EQ(lines[0]->accessibleName(), "1 · Plan, Completed, Destination and target selected");

    std::unique_ptr<QWidget> map(RouteMap::card(PreparationState(officialInputs())));
    EXPECT_EQ(map->objectName(), "installation-route-map");
    auto *prepare = map->findChild<RouteMilestoneView *>(QStringLiteral("installation-route-prepare"));
    ASSERT_NE(prepare, nullptr);
    EXPECT_EQ(prepare->accessibleName(), "Prepare USB, Download & create, current stage");
}

} // namespace
} // namespace corbelan
