/*
 * Checks how the preparation pane guides a person through OpenCore: which step follows the
 * installer, what the root-patch lines say, how the patcher is reached and which release links
 * open. The tests start from paneInputs, change a few fields, then ask either a decision function
 * for an enum, text or facts, or a builder for a widget tree whose object names are compared.
 * Those names are the contract between tests and views, so renaming a widget breaks them. Inputs
 * are snapshots: what a pressed control writes to the planner reaches the next section once the
 * test copies it over and builds again.
 */
#include "views/preparation/OpenCoreGuidance.h"
#include "views/preparation/AfterInstall.h"

#include "ControlsTesting.h"
#include "PaneTesting.h"
#include "app/models/ModelTesting.h"
#include "app/views/ViewTesting.h"

#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/NativeCheckbox.h"
#include "models/PlannerModel.h"
#include "views/preparation/InstallationNextStep.h"

#include <QLabel>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan {
namespace {

using testing::namesUnder;
using testing::paneInputs;

QString labelText(const QWidget &root, const QString &name)
{
    const auto *label = root.findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// The OpenCore route with the installer on a USB whose OpenCore files were not read.
PreparationInputs installerFound()
{
    PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
    // Replaces the empty scan that paneInputs leaves. The drive is the ordinary installer drive
    // with its OpenCore evidence set to Unknown, so the installer counts as found while OpenCore
    // stays unconfirmed.
    in.recoveryUSB = testing::scanOf({testing::openCoreUnknownDrive()});
    return in;
}

// One row of the hand-off table. The inputs are a function, so they are built when the case runs
// and not when the table is registered. A row may leave status at its empty default, and the test
// then makes no claim about the status label.
struct HandoffCase
{
    const char *name;
    std::function<PreparationInputs()> inputs;
    bool compact = false;
    OpenCoreGuidance::Handoff handoff;
    const char *eyebrow;
    QStringList present;
    QStringList absent;
    const char *status = "";
};

// Carries the row as its parameter and has no state of its own, so cases share nothing through it.
class HandoffTable : public ::testing::TestWithParam<HandoffCase>
{
};

TEST_P(HandoffTable, ShowsTheNextStepOfTheRoute)
{
    const HandoffCase &c = GetParam();
    const PreparationInputs in = c.inputs();
    testing::ProgramControls program;
    program.view.compact = c.compact;
    // The decision takes the state alone, without the compact flag. Two rows with the same inputs
    // but different layouts must therefore name the same hand-off, and only the widgets may
    // differ.
    EXPECT_EQ(OpenCoreGuidance::handoff(PreparationState(in)), c.handoff);
    // The builder returns a raw pointer that the caller owns. Declared after program, the section
    // is destroyed before the view state and controls it was built with.
    const std::unique_ptr<QWidget> section(OpenCoreGuidance::installationHandoff(in, program.view, program.controls));
    EXPECT_EQ(labelText(*section, QStringLiteral("installation-handoff-eyebrow")), QString::fromUtf8(c.eyebrow));
    const QStringList names = namesUnder(*section);
    // Both lists are partial: a name in neither list goes unchecked. Names are collected below the
    // section, so the section's own object name never counts.
    for (const QString &name : c.present)
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    for (const QString &name : c.absent)
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
    if (*c.status) {
        EXPECT_EQ(labelText(*section, QStringLiteral("installation-handoff-status")), QString::fromUtf8(c.status));
    }
}

PreparationInputs handoffReviewed()
{
    PreparationInputs in = installerFound();
    // The key is taken while handoffReviewedFor is still empty and then stored there. That works
    // because the key does not depend on the field that holds it; otherwise storing it would make
    // it stale at once.
    in.handoffReviewedFor = PreparationState(in).reviewKey();
    return in;
}

PreparationInputs builtForAnotherMac()
{
    PreparationInputs in = installerFound();
    // Starts from the plain installer drive and marks OpenCore as Found, so what holds the route
    // back here is the recorded model and not unread files. MacPro5,1 differs from the plan's
    // MacBookPro11,4, and the expected status names both.
    RecoveryUSBReport drive = testing::installerDrive();
    drive.openCoreFiles = USBEvidence::Found;
    OpenCoreBuildInfo build;
    build.model = QStringLiteral("MacPro5,1");
    drive.openCoreBuild = build;
    // The scan has to be replaced before the review key is taken below. A key from the earlier
    // scan could be stale, and the case would then reach AddOpenCore for that reason instead of
    // the wrong model.
    in.recoveryUSB = testing::scanOf({drive});
    // A confirmed hand-off does not make OpenCore built for another Mac count.
    in.handoffReviewedFor = PreparationState(in).reviewKey();
    return in;
}

PreparationInputs officialFound()
{
    // Without the OpenCore route an installer drive is enough: no review key is set, and the table
    // still expects Install.
    PreparationInputs in = paneInputs(QStringLiteral("official"), false);
    in.recoveryUSB = testing::scanOf({testing::installerDrive()});
    return in;
}

PreparationInputs nothingFound(bool hostInstaller)
{
    // Keeps the empty USB scan from paneInputs, so the route stays at Prepare either way. The flag
    // decides whether a 15.6 installer is on this Mac, which changes the action offered: choosing
    // a USB or finding an installer first.
    PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
    if (hostInstaller)
        in.installers = {testing::localInstaller(QStringLiteral("15.6"), 15'000'000'000)};
    return in;
}

const QString kAddStatus = QStringLiteral("Installer files found. This Mac also needs OpenCore on the USB’s EFI "
                                          "partition before it can start the installer.");

// Rows are paired to isolate one difference. With installerFound, the wide layout says "Your next
// step" and offers a button to the OpenCore steps, while the compact one says "USB preparation"
// and holds the steps themselves; the hand-off is AddOpenCore in both. The last argument turns
// each row's name into the test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    OpenCoreGuidance, HandoffTable,
    ::testing::Values(
        HandoffCase{"add_opencore",
                    installerFound,
                    false,
                    OpenCoreGuidance::Handoff::AddOpenCore,
                    "Your next step",
                    {"installation-next-opencore", "installation-preview-guide"},
                    {"installation-opencore-steps", "installation-next-install"},
                    "Installer files found. This Mac also needs OpenCore on the USB’s EFI partition before it can "
                    "start the installer."},
        HandoffCase{"add_opencore_compact",
                    installerFound,
                    true,
                    OpenCoreGuidance::Handoff::AddOpenCore,
                    "USB preparation",
                    {"installation-opencore-steps", "opencore-instructions", "opencore-handoff-reviewed"},
                    {"installation-next-opencore"}},
        HandoffCase{"built_for_another_mac",
                    builtForAnotherMac,
                    false,
                    OpenCoreGuidance::Handoff::AddOpenCore,
                    "Your next step",
                    {"installation-next-opencore"},
                    {},
                    "Installer files found, but OpenCore on this USB was built for MacPro5,1. Rebuild it in OCLP for "
                    "MacBookPro11,4."},
        HandoffCase{"install_after_confirmed_handoff",
                    handoffReviewed,
                    false,
                    OpenCoreGuidance::Handoff::Install,
                    "Your next step",
                    {"installation-next-install"},
                    {"installation-next-opencore", "installation-opencore-steps"},
                    "Installer files found. You confirmed OpenCore was added in OCLP; Tessary couldn’t read it on the "
                    "USB."},
        HandoffCase{"install_compact",
                    handoffReviewed,
                    true,
                    OpenCoreGuidance::Handoff::Install,
                    "USB preparation",
                    {"installation-handoff-status"},
                    {"installation-next-install"}},
        HandoffCase{"install_official",
                    officialFound,
                    false,
                    OpenCoreGuidance::Handoff::Install,
                    "Your next step",
                    {"installation-next-install"},
                    {},
                    "Installer files found. Startup has not been tested on the destination Mac."},
        HandoffCase{"prepare_with_host_installer_compact",
                    [] { return nothingFound(true); },
                    true,
                    OpenCoreGuidance::Handoff::Prepare,
                    "Prepare your installer",
                    {"installation-next-create", "installation-check-existing", "installation-preview-guide",
                     "installer-download-status"},
                    {"installation-next-install", "path-find-installer"}},
        HandoffCase{"prepare_without_host_installer",
                    [] { return nothingFound(false); },
                    false,
                    OpenCoreGuidance::Handoff::Prepare,
                    "Prepare your installer",
                    // Without an installer in Applications the one action that gets Apple's installer
                    // takes the place of "Next: Choose USB…", Apple's list not read yet.
                    {"installation-check-existing", "path-find-installer", "installer-download-status"},
                    {"installation-next-create"}}),
    [](const ::testing::TestParamInfo<HandoffCase> &param) { return std::string(param.param.name); });

// Follows one review through its life: ticked, stored, accepted by the next section, voided by a
// changed drive state, and finally cleared.
TEST(OpenCoreGuidance, TheHandoffToggleStoresTheCurrentKeyAndTheSectionMovesOn)
{
    PreparationInputs in = installerFound();
    testing::ProgramControls program;
    // Opens the steps inside the wide section, where the checkbox lives. The add_opencore row of
    // the table leaves this flag alone and expects no steps, so the lookup below depends on it.
    program.view.showingOpenCoreSteps = true;
    int changes = 0;
    program.controls.setViewChanged([&changes] { ++changes; });
    // The controls write to this planner and not to the local inputs, which is why both are
    // consulted below.
    PlannerModel &planner = *program.program.model().planner();
    std::unique_ptr<QWidget> section(OpenCoreGuidance::installationHandoff(in, program.view, program.controls));
    auto *box = section->findChild<NativeCheckbox *>(QStringLiteral("opencore-handoff-reviewed"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    box->activate();
    EXPECT_EQ(planner.handoffReviewedFor(), PreparationState(in).reviewKey());
    EXPECT_EQ(changes, 1);
    // Does by hand what rebuilding the inputs from the planner would do. Without this copy the
    // next section would still see an unreviewed hand-off.
    in.handoffReviewedFor = planner.handoffReviewedFor();
    EXPECT_FALSE(InstallationNextStep::addOpenCoreFirst(in));
    // Resetting deletes the old section together with its checkbox, so box dangles from here until
    // it is looked up again.
    section.reset(OpenCoreGuidance::installationHandoff(in, program.view, program.controls));
    EXPECT_NE(section->findChild<QWidget *>(QStringLiteral("installation-next-install")), nullptr);

    // Another drive state voids the review: the box reads unticked, and unticking clears it.
    in.installerCreationRevision += 1;
    // The creation revision is part of the review key. The old key is still stored in the inputs,
    // but it no longer equals the current one, so the route falls back to AddOpenCore.
    EXPECT_EQ(OpenCoreGuidance::handoff(PreparationState(in)), OpenCoreGuidance::Handoff::AddOpenCore);
    section.reset(OpenCoreGuidance::beginnerOpenCore(in, program.controls));
    box = section->findChild<NativeCheckbox *>(QStringLiteral("opencore-handoff-reviewed"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    // Storing the current key makes the next box start ticked, so activating it is an untick. The
    // planner still holds the key from the first press, so an empty value at the end shows that it
    // was really cleared.
    in.handoffReviewedFor = PreparationState(in).reviewKey();
    section.reset(OpenCoreGuidance::beginnerOpenCore(in, program.controls));
    box = section->findChild<NativeCheckbox *>(QStringLiteral("opencore-handoff-reviewed"));
    box->activate();
    EXPECT_FALSE(planner.handoffReviewedFor());
}

// One recorded root patch seen from one host. The version and OS text are raw, as the patcher
// would record them; line and summary are the two sentences made from them. An empty optional
// means the fact is unknown, not blank.
struct RootPatchCase
{
    const char *name;
    const char *version;
    std::optional<QString> os;
    std::optional<QString> hostVersion;
    std::optional<QString> hostBuild;
    const char *line;
    const char *summary;
};

// Gives the root-patch rows a suite of their own, since a parameterized fixture takes a single
// parameter type.
class RootPatchTable : public ::testing::TestWithParam<RootPatchCase>
{
};

TEST_P(RootPatchTable, LineAndSummarySayTheSameVersion)
{
    const RootPatchCase &c = GetParam();
    PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
    PatcherStatus patcher;
    patcher.rootPatchVersion = QString::fromUtf8(c.version);
    patcher.rootPatchOS = c.os;
    in.patcher = patcher;
    // Overwrites the 12.7.6 and 21H1320 that paneInputs sets, also when the row has no value.
    // Otherwise a row for an unknown running build would be compared with 21H1320.
    in.osVersion = c.hostVersion;
    in.osBuild = c.hostBuild;
    // The line gets the host's version and build as arguments, while the summary reads them from
    // the inputs. Both come from the same row, so the two sentences cannot differ because of their
    // data.
    EXPECT_EQ(OpenCoreGuidance::rootPatchLine(patcher, c.hostVersion, c.hostBuild), QString::fromUtf8(c.line));
    EXPECT_EQ(AfterInstall::rootPatchSummary(in), QString::fromUtf8(c.summary));
}

// "24.6.0 (24G84)" is read as Darwin 24.6.0 and build 24G84, whereas "Sequoia (24G84)" gives a
// build but no Darwin number. Only a leading v is dropped from the version: v2.4.1 becomes 2.4.1,
// but dev-v2 stays whole. With no recorded build there is nothing to compare, so the last row says
// nothing about the running build although it is known.
INSTANTIATE_TEST_SUITE_P(
    OpenCoreGuidance, RootPatchTable,
    ::testing::Values(
        RootPatchCase{"same_build", "v2.4.1", QStringLiteral("24.6.0 (24G84)"), QStringLiteral("15.6"),
                      QStringLiteral("24G84"),
                      "Root patches from OCLP 2.4.1 for build 24G84 (Darwin 24.6.0). This Mac runs the same build "
                      "(macOS 15.6, build 24G84).",
                      "Root patches recorded by OCLP 2.4.1 for build 24G84, the build this Mac is running."},
        // The prefix goes the same way whatever its case.
        RootPatchCase{"other_build_capital_prefix", "V2.4.1", QStringLiteral("24.6.0 (24G84)"), std::nullopt,
                      QStringLiteral("24G90"),
                      "Root patches from OCLP 2.4.1 for build 24G84 (Darwin 24.6.0). This Mac runs build 24G90; OCLP "
                      "will need to patch again.",
                      "Root patches recorded by OCLP 2.4.1 for build 24G84; this Mac now runs build 24G90."},
        RootPatchCase{"running_build_unknown", "2.4.1", QStringLiteral("Sequoia (24G84)"), std::nullopt, std::nullopt,
                      "Root patches from OCLP 2.4.1 for build 24G84.",
                      "Root patches recorded by OCLP 2.4.1 for build 24G84."},
        RootPatchCase{"no_build_recorded", "dev-v2", std::nullopt, QStringLiteral("15.6"), QStringLiteral("24G84"),
                      "Root patches from OCLP dev-v2 for an unknown build.", "Root patches recorded by OCLP dev-v2."}),
    [](const ::testing::TestParamInfo<RootPatchCase> &param) { return std::string(param.param.name); });

// Runs the same collection twice on the same inputs with only the manual flag changed. The first
// pass proves that the patcher lines do appear, so their absence in the second pass means
// something.
TEST(OpenCoreGuidance, AHandEnteredMacShowsNoneOfThisMacsPatcherLines)
{
    PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
    in.patcher = testing::patchedMac();
    QStringList ids;
    QStringList texts;
    for (const Fact &fact : OpenCoreGuidance::offerFacts(in) + OpenCoreGuidance::thisMacFacts(in)) {
        // A fact without an id adds an empty string, which matches none of the ids looked for.
        ids << fact.id.value_or(QString());
        texts << fact.text;
    }
    EXPECT_TRUE(ids.contains(QStringLiteral("patcher-installed")));
    EXPECT_TRUE(ids.contains(QStringLiteral("patcher-rootpatch")));

    in.manual = true;
    // Both lists must be emptied, or ids left from the first pass would fail the absence checks
    // below.
    ids.clear();
    texts.clear();
    for (const Fact &fact : OpenCoreGuidance::offerFacts(in) + OpenCoreGuidance::thisMacFacts(in)) {
        ids << fact.id.value_or(QString());
        texts << fact.text;
    }
    EXPECT_FALSE(ids.contains(QStringLiteral("patcher-installed")));
    EXPECT_FALSE(ids.contains(QStringLiteral("patcher-rootpatch")));
    // Joining the texts lets the phrase be found inside any line. The contains check on the list
    // further down is stricter: it needs one whole line equal to the sentence.
    EXPECT_FALSE(texts.join('\n').contains(QStringLiteral("started up through OpenCore")));
    EXPECT_TRUE(ids.contains(QStringLiteral("patcher-manual-target")));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("OCLP is available on this Mac. Its installed state does not describe the Mac you entered.")));
    // The patcher status still carries a root patch, so it is the manual flag alone that
    // suppresses the summary.
    EXPECT_EQ(AfterInstall::rootPatchSummary(in), std::nullopt);
    // OpenCore for the entered Mac is still built in the patcher here.
    EXPECT_EQ(OpenCoreGuidance::patcherAccess(in), OpenCoreGuidance::PatcherAccess::OpenInstalled);
}

TEST(OpenCoreGuidance, TheStepsReachThePatcherTheFirstWayThatWorks)
{
    using Access = OpenCoreGuidance::PatcherAccess;
    // The three flags are the facts the choice depends on. The identifier is the one button
    // expected in the steps, and an empty one means that none of the three buttons may appear.
    struct Case
    {
        bool installed;
        bool offer;
        bool saved;
        Access access;
        const char *identifier;
    };
    testing::ProgramControls program;
    // Rows run from the strongest way to the weakest: an installed patcher wins even with a saved
    // package at hand, and a saved package counts only together with the offer. The last two rows
    // share GetPackageFirst and differ in the button alone, so the enum by itself does not settle
    // what the steps show.
    for (const Case &c : {Case{true, true, true, Access::OpenInstalled, "opencore-open-oclp"},
                          Case{false, true, true, Access::InstallSavedPackage, "patcher-open"},
                          Case{false, true, false, Access::GetPackageFirst, ""},
                          // A saved package without the reviewed offer is not this plan's; with
                          // no card to download from, the steps send the person to the releases.
                          Case{false, false, true, Access::GetPackageFirst, "opencore-oclp-releases"}}) {
        PreparationInputs in = installerFound();
        if (c.installed)
            in.patcher = testing::patchedMac();
        if (!c.offer)
            in.assessment.compatibility.reset();
        in.hasSavedPackage = c.saved;
        EXPECT_EQ(OpenCoreGuidance::patcherAccess(in), c.access) << c.identifier;
        const std::unique_ptr<QWidget> steps(OpenCoreGuidance::beginnerOpenCore(in, program.controls));
        // The anchors make the filter match whole names; unanchored, a longer name containing one
        // of these would slip in. Comparing the complete list also catches two ways being offered
        // at once.
        const QStringList buttons = namesUnder(*steps).filter(
            QRegularExpression(QStringLiteral("^(opencore-open-oclp|patcher-open|opencore-oclp-releases)$")));
        EXPECT_EQ(buttons, *c.identifier ? QStringList{QString::fromUtf8(c.identifier)} : QStringList{});
    }
}

TEST(OpenCoreGuidance, OnlyAnHttpsReleasePageOpens)
{
    QList<QUrl> opened;
    ExternalLink::setOpener([&opened](const QUrl &url) { opened << url; });
    testing::ProgramControls program;
    // Three pages are pressed and one may open. The http and javascript pages still get a link, so
    // the scheme is judged when the link is activated and not by leaving the link out.
    for (const char *page :
         {"http://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.5.0", "javascript:alert(1)",
          "https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.5.0"}) {
        PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
        in.newerReleasePage = QUrl(QString::fromUtf8(page));
        const std::unique_ptr<QWidget> detail(OpenCoreGuidance::patcherDetail(in, program.controls));
        auto *link = detail->findChild<LinkButton *>(QStringLiteral("patcher-newer-page"));
        ASSERT_NE(link, nullptr) << page;
        link->activate();
    }
    // The opener holds a reference to the local list. Left in place, it would outlive that list
    // and catch links pressed by later tests.
    ExternalLink::setOpener({});
    // Stops here unless exactly one page was opened, because first() on an empty list is not
    // allowed.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(),
              QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.5.0"));
}

TEST(OpenCoreGuidance, ReleaseLinesFollowTheChannelAndShowInFinderWaitsForTheDownload)
{
    // The published date is written in the locale's style, so 2026-06-30 reads "Jun 30, 2026"
    // under this one. Without the scope the expected text would depend on the machine.
    const testing::LocaleScope locale(testing::americanEnglish());
    PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
    // Both optionals can be followed without a check because paneInputs fills the record and its
    // download on the OpenCore route. The nightly channel is what turns the line into
    // "prerelease".
    in.assessment.compatibility->oclp.download->channel = QStringLiteral("nightly");
    const QList<Fact> facts = OpenCoreGuidance::offerFacts(in);
    ASSERT_FALSE(facts.isEmpty());
    EXPECT_EQ(facts.first().text, QStringLiteral("2.4.1 — prerelease, published Jun 30, 2026."));
    for (const Fact &fact : facts)
        EXPECT_FALSE(fact.text.startsWith(QStringLiteral("Dortania warns")));

    in.hasSavedPackage = true;
    testing::ProgramControls program;
    std::unique_ptr<QWidget> detail(OpenCoreGuidance::patcherDetail(in, program.controls));
    EXPECT_NE(detail->findChild<QWidget *>(QStringLiteral("patcher-reveal")), nullptr);
    in.download = PatcherDownloader::State::verifying();
    // The download state is matched to the offer by version, so the state alone would not be
    // enough. hasSavedPackage stays true, which means the missing reveal button is due to the
    // running check and not to a missing package.
    in.downloadVersion = in.assessment.compatibility->oclp.download->version;
    detail.reset(OpenCoreGuidance::patcherDetail(in, program.controls));
    EXPECT_EQ(detail->findChild<QWidget *>(QStringLiteral("patcher-reveal")), nullptr);
    EXPECT_NE(detail->findChild<QWidget *>(QStringLiteral("patcher-status")), nullptr)
        << "the offer's download-state lines follow its release line";
}

TEST(OpenCoreGuidance, OfflineNotesAppearOnlyOnTheOpenCoreRoute)
{
    testing::ProgramControls program;
    PreparationViewState &view = program.view;
    const PreparationControls &controls = program.controls;
    // The official route must have no name that starts with "installation-" and contains
    // "offline-"; other installation names are allowed.
    const std::unique_ptr<QWidget> official(
        OpenCoreGuidance::offlineRecoveryDetails(paneInputs(QStringLiteral("official"), false), view, controls));
    EXPECT_TRUE(namesUnder(*official, QStringLiteral("installation-")).filter(QStringLiteral("offline-")).isEmpty());

    PreparationInputs in = paneInputs(QStringLiteral("experimental"), true);
    // Details are still collapsed and no package is saved, so the notes point to the card above
    // and leave out the package list.
    const std::unique_ptr<QWidget> patched(OpenCoreGuidance::offlineRecoveryDetails(in, view, controls));
    const QStringList names = namesUnder(*patched);
    EXPECT_TRUE(names.contains(QStringLiteral("installation-oclp-missing-above")));
    EXPECT_TRUE(names.contains(QStringLiteral("installation-offline-limitation")));
    EXPECT_TRUE(names.contains(QStringLiteral("installation-offline-reviewed")));
    EXPECT_FALSE(names.contains(QStringLiteral("installation-patch-packages")));
    EXPECT_FALSE(names.contains(QStringLiteral("installation-oclp-releases")));

    // No reviewed package: no card above to get one from. Where this version reviewed none, the
    // release page; where no reviewed release covers the target, no link to one.
    PreparationInputs unreviewed = in;
    // Works on a copy, because the last part of the test needs the inputs with their reviewed
    // package intact.
    testing::withoutReviewedPackage(unreviewed);
    const std::unique_ptr<QWidget> without(OpenCoreGuidance::offlineRecoveryDetails(unreviewed, view, controls));
    const QStringList withoutNames = namesUnder(*without);
    EXPECT_FALSE(withoutNames.contains(QStringLiteral("installation-oclp-missing-above")));
    EXPECT_TRUE(withoutNames.contains(QStringLiteral("installation-oclp-not-reviewed")));
    EXPECT_TRUE(withoutNames.contains(QStringLiteral("installation-oclp-releases")));
    // Goes one step further than removing the package: with the whole compatibility record gone,
    // the not-reviewed note stays but its release link disappears.
    unreviewed.assessment.compatibility.reset();
    const std::unique_ptr<QWidget> uncovered(OpenCoreGuidance::offlineRecoveryDetails(unreviewed, view, controls));
    EXPECT_TRUE(namesUnder(*uncovered).contains(QStringLiteral("installation-oclp-not-reviewed")));
    EXPECT_FALSE(namesUnder(*uncovered).contains(QStringLiteral("installation-oclp-releases")));

    in.hasSavedPackage = true;
    // Set together with the saved package, so this last section reverses both earlier results: the
    // missing-package note is gone and the package list is there.
    view.offlineDetailsExpanded = true;
    const std::unique_ptr<QWidget> expanded(OpenCoreGuidance::offlineRecoveryDetails(in, view, controls));
    EXPECT_FALSE(namesUnder(*expanded).contains(QStringLiteral("installation-oclp-missing-above")));
    EXPECT_TRUE(namesUnder(*expanded).contains(QStringLiteral("installation-patch-packages")));
}

} // namespace
} // namespace corbelan
