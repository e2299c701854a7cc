#include "views/preparation/RecoveryArea.h"

#include "RecoveryTesting.h"
#include "app/design/DesignTesting.h"
#include "app/models/ModelTesting.h"

#include "design/Callout.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/Spinner.h"
#include "design/StatusChip.h"
#include "design/StatusGlyph.h"
#include "design/ThemedLabel.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corbelan {
namespace {

using namespace testing;
using Kind = KitOperation::Kind;

struct ChipCase
{
    const char *name;
    bool openCore;
    std::function<void(PreparationInputs &)> setup;
    const char *text;
    Tone tone;
};

void savedKit(PreparationInputs &in, bool includesPatcher)
{
    in.savedLocalKit = kitFolder(RecoveryKitState::Verified, includesPatcher);
}

void usbKit(PreparationInputs &in, RecoveryKitState state, bool includesPatcher = true)
{
    in.recoveryUSB = scanOf({driveWithKit(kitFolder(state, includesPatcher, QStringLiteral("/media/me/TESSARY/Kit")))});
    in.usbDestinations = {toolsVolume()};
}

TEST(RecoveryAreaChip, TextAndToneFollowTheFirstRuleThatApplies)
{
    const ChipCase cases[] = {
        {"nothing known", false, [](PreparationInputs &) {}, "Not checked", Tone::Neutral},
        {"scan without drives", false, [](PreparationInputs &in) { in.recoveryUSB = scanOf({}); }, "Not on USB",
         Tone::Neutral},
        {"drive without a kit destination", false,
         [](PreparationInputs &in) {
             RecoveryUSBReport drive = installerDrive();
             drive.offlineKit = USBEvidence::Missing;
             in.recoveryUSB = scanOf({drive});
         },
         "Not on USB", Tone::Neutral},
        {"scan that could not read the drives", false,
         [](PreparationInputs &in) {
             in.recoveryUSB = scanOf({});
             in.recoveryUSB->limitation = QStringLiteral("External drives couldn’t be inspected.");
         },
         "Not checked", Tone::Neutral},
        // A kit on a stick without an installer (so without a kit destination) still speaks for itself.
        {"failed kit on a drive without an installer", false,
         [](PreparationInputs &in) {
             RecoveryUSBReport drive = driveWithKit(kitFolder(RecoveryKitState::FailedVerification, false));
             drive.gptLayout = USBEvidence::Missing;
             drive.installerFiles = USBEvidence::Missing;
             drive.installerName.reset();
             in.recoveryUSB = scanOf({drive});
         },
         "Verification failed", Tone::Critical},
        {"Apple route, saved kit without patcher", false, [](PreparationInputs &in) { savedKit(in, false); },
         "Saved locally", Tone::Positive},
        {"saved kit wins over a running save", false,
         [](PreparationInputs &in) {
             savedKit(in, false);
             in.kitOperation = kitJob(Kind::SaveToFolder);
         },
         "Saved locally", Tone::Positive},
        {"OpenCore, saved kit without patcher, USB kit verified", true,
         [](PreparationInputs &in) {
             savedKit(in, false);
             usbKit(in, RecoveryKitState::Verified);
         },
         "Verified on USB", Tone::Positive},
        {"OpenCore, saved kit without patcher", true, [](PreparationInputs &in) { savedKit(in, false); },
         "Local kit incomplete", Tone::Caution},
        {"saved kit not verified goes on", false,
         [](PreparationInputs &in) {
             in.savedLocalKit = kitFolder(RecoveryKitState::Incomplete, false);
             in.recoveryUSB = scanOf({});
         },
         "Not on USB", Tone::Neutral},
        {"checking the remembered kit", false, [](PreparationInputs &in) { in.checkingLocalKit = true; },
         "Checking local copy", Tone::Neutral},
        {"checking takes the tone of a failed USB kit", false,
         [](PreparationInputs &in) {
             in.checkingLocalKit = true;
             usbKit(in, RecoveryKitState::FailedVerification);
         },
         "Checking local copy", Tone::Critical},
        {"running save takes the tone of a verified USB kit", false,
         [](PreparationInputs &in) {
             in.kitOperation = kitJob(Kind::SaveToFolder);
             usbKit(in, RecoveryKitState::Verified);
         },
         "Copying", Tone::Positive},
        {"finished save", false,
         [](PreparationInputs &in) { in.kitOperation = kitJob(Kind::SaveToFolder, copied(false)); }, "Verified",
         Tone::Positive},
        {"finished save without patcher on OpenCore", true,
         [](PreparationInputs &in) { in.kitOperation = kitJob(Kind::SaveToFolder, copied(false)); }, "Incomplete",
         Tone::Caution},
        {"finished save that failed its later check", false,
         [](PreparationInputs &in) {
             KitCopySuccess success = copied(false);
             success.folder = QStringLiteral("/home/me/Kits/Kit");
             in.kitOperation = kitJob(Kind::SaveToFolder, success);
             in.savedLocalKit = kitFolder(RecoveryKitState::FailedVerification, false);
         },
         "Check failed", Tone::Critical},
        {"failed save", false,
         [](PreparationInputs &in) {
             in.kitOperation = kitJob(Kind::SaveToFolder, kitFailure(RecoveryKitFailure::Kind::Failed, "x"));
         },
         "Failed", Tone::Critical},
        {"verification jobs are ignored", false,
         [](PreparationInputs &in) { in.kitOperation = kitJob(Kind::Verify, KitOperation::Verified{}); }, "Not checked",
         Tone::Neutral},
        {"USB kit verified", false, [](PreparationInputs &in) { usbKit(in, RecoveryKitState::Verified); }, "Verified",
         Tone::Positive},
        {"USB kit lacks the patcher", true,
         [](PreparationInputs &in) { usbKit(in, RecoveryKitState::Verified, false); }, "Incomplete", Tone::Caution},
        {"USB kit not checked yet", false, [](PreparationInputs &in) { usbKit(in, RecoveryKitState::Unverified); },
         "Not verified", Tone::Neutral},
        {"USB kit failed", false, [](PreparationInputs &in) { usbKit(in, RecoveryKitState::FailedVerification); },
         "Verification failed", Tone::Critical},
        {"USB kit unreadable", false, [](PreparationInputs &in) { usbKit(in, RecoveryKitState::Unreadable); },
         "Unknown", Tone::Neutral},
        {"kit destination without a kit", false,
         [](PreparationInputs &in) {
             RecoveryUSBReport drive = installerDrive();
             drive.offlineKit = USBEvidence::Missing;
             in.recoveryUSB = scanOf({drive});
             in.usbDestinations = {toolsVolume()};
         },
         "Not on USB", Tone::Neutral},
    };
    for (const ChipCase &c : cases) {
        PreparationInputs in = recoveryInputs(c.openCore);
        c.setup(in);
        const PreparationState state(in);
        EXPECT_EQ(RecoveryArea::recoveryStatus(state), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(RecoveryArea::recoveryTone(state), c.tone) << c.name;
    }
}

TEST(RecoveryAreaLines, SaveTitleAndIncompleteKitLine)
{
    PreparationInputs in = recoveryInputs(true);
    EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(in)), QStringLiteral("Save to Folder…"));
    EXPECT_FALSE(RecoveryArea::incompleteKitLine(PreparationState(in)));

    savedKit(in, false);
    const std::optional<Fact> download = RecoveryArea::incompleteKitLine(PreparationState(in));
    ASSERT_TRUE(download);
    EXPECT_TRUE(download->text.contains(QStringLiteral("Download and verify it")));
    EXPECT_EQ(download->tone, Tone::Caution);

    in.hasSavedPackage = true;
    EXPECT_TRUE(
        RecoveryArea::incompleteKitLine(PreparationState(in))->text.contains(QStringLiteral("Save an updated")));
    EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(in)), QStringLiteral("Save Updated Kit to Folder…"));
    // A kit in any state that lacks the patcher is offered the update.
    in.savedLocalKit = kitFolder(RecoveryKitState::Incomplete, false);
    EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(in)), QStringLiteral("Save Updated Kit to Folder…"));
    EXPECT_FALSE(RecoveryArea::incompleteKitLine(PreparationState(in)));
    in.kitOperation = kitJob(Kind::Verify);
    EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(in)), QStringLiteral("Saving…"));

    PreparationInputs apple = recoveryInputs(false);
    savedKit(apple, false);
    apple.hasSavedPackage = true;
    EXPECT_FALSE(RecoveryArea::incompleteKitLine(PreparationState(apple)));
    EXPECT_EQ(RecoveryArea::saveButtonTitle(PreparationState(apple)), QStringLiteral("Save to Folder…"));
}

// Records the actions the area's controls call.
struct Calls
{
    QStringList log;

    RecoveryArea::Actions actions()
    {
        RecoveryArea::Actions a;
        a.restoreLocalKit = [this](const std::optional<QString> &key, bool force, bool open) {
            log << QStringLiteral("restore:%1:%2:%3").arg(key.value_or("none")).arg(force).arg(open);
        };
        a.kit.context = [this](const std::optional<PatcherDownloadOffer> &offer,
                               const std::optional<PatcherDownloadRecord> &) -> std::optional<OfflineKit::Context> {
            log << QStringLiteral("context:") + (offer ? offer->version : QStringLiteral("none"));
            if (!contextAvailable)
                return std::nullopt;
            OfflineKit::Context context;
            context.targetName = QStringLiteral("Sequoia");
            return context;
        };
        a.kit.setKitError = [this](const std::optional<QString> &message) {
            log << QStringLiteral("kitError:") + message.value_or(QStringLiteral("none"));
        };
        a.kit.saveOfflineKit = [this](const OfflineKit::Context &context, const std::optional<QString> &key) {
            log << QStringLiteral("save:") + context.targetName + QStringLiteral(":") + key.value_or("none");
        };
        a.startDownload = [this](const PatcherDownloadOffer &offer) {
            log << QStringLiteral("download:") + offer.version;
        };
        a.exportPlan = [this] { log << QStringLiteral("export"); };
        a.showInFolder = [this](const QString &path) { log << QStringLiteral("show:") + path; };
        a.openKitFolder = [this](const QString &folder) { log << QStringLiteral("openKit:") + folder; };
        a.usb.jump = [this](const QString &id) { log << QStringLiteral("jump:") + id; };
        a.usb.showInstallerUSBSection = [this] { log << QStringLiteral("installerUSB"); };
        a.usb.verifyRecoveryUSB = [this](const std::optional<PatcherDownloadOffer> &offer) {
            log << QStringLiteral("verify:") + (offer ? offer->version : QStringLiteral("none"));
        };
        return a;
    }

    bool contextAvailable = true;
};

template <typename T> T *child(QWidget &root, const char *name)
{
    return root.findChild<T *>(QString::fromLatin1(name));
}

TEST(RecoveryAreaKitContext, SavesUnderThePlanKeyOrSaysWhyNot)
{
    Calls calls;
    const PreparationState state(recoveryInputs(true));
    RecoveryKitStatus::saveToFolder(state, calls.actions().kit);
    EXPECT_EQ(calls.log, (QStringList{"context:2.4.1", "save:Sequoia:plan-key"}));

    calls.log.clear();
    calls.contextAvailable = false;
    RecoveryKitStatus::saveToFolder(state, calls.actions().kit);
    EXPECT_EQ(calls.log, (QStringList{"context:2.4.1", QStringLiteral("kitError:")
                                                           + QString::fromUtf8(RecoveryKitStatus::kContextFailed)}));
}

TEST(RecoveryAreaWorkspace, SavedKitControlsAndTheirState)
{
    Calls calls;
    PreparationInputs in = recoveryInputs(true);
    savedKit(in, false);
    in.checkingLocalKit = true;
    in.exportedURL = QUrl::fromLocalFile(QStringLiteral("/home/me/Tessary-MacBookPro11_4-Sequoia.html"));
    in.kitError = QStringLiteral("Kit error");
    std::unique_ptr<QWidget> area(RecoveryArea::recoveryWorkspace(PreparationState(in), calls.actions(), nullptr));

    auto *chip = child<StatusChip>(*area, "recovery-kit-state");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->title(), QStringLiteral("Local kit incomplete"));
    auto *open = child<NativeButton>(*area, "open-local-recovery-kit");
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->isEnabled()) << "disabled while the remembered kit is checked";
    EXPECT_TRUE(child<QWidget>(*area, "local-kit-contents"));
    EXPECT_TRUE(child<QLabel>(*area, "local-kit-checking"));
    EXPECT_EQ(child<QLabel>(*area, "recovery-local-kit-incomplete")->text().left(36),
              QStringLiteral("Your saved folder kit does not conta"));
    EXPECT_EQ(child<QLabel>(*area, "planner-kit-error")->text(), QStringLiteral("Kit error"));
    EXPECT_FALSE(child<QWidget>(*area, "recovery-usb-separate-state")) << "no drives scanned";

    child<LinkButton>(*area, "reveal-export")->activate();
    child<NativeButton>(*area, "recovery-download-oclp")->activate();
    child<LinkButton>(*area, "recovery-get-patcher")->activate();
    child<NativeButton>(*area, "planner-kit")->activate();
    EXPECT_EQ(calls.log, (QStringList{"show:/home/me/Tessary-MacBookPro11_4-Sequoia.html", "download:2.4.1",
                                      "jump:patcher", "context:2.4.1", "save:Sequoia:plan-key"}));

    in.checkingLocalKit = false;
    calls.log.clear();
    area.reset(RecoveryArea::recoveryWorkspace(PreparationState(in), calls.actions(), nullptr));
    child<NativeButton>(*area, "open-local-recovery-kit")->activate();
    EXPECT_EQ(calls.log, QStringList{"restore:plan-key:1:1"});
}

TEST(RecoveryAreaWorkspace, JobsDisableTheirButtons)
{
    Calls calls;
    PreparationInputs in = recoveryInputs(true);
    in.download = PatcherDownloader::State::downloading(5'000'000, 10'000'000);
    in.downloadVersion = QStringLiteral("2.4.1");
    in.kitOperation = kitJob(Kind::Verify);
    in.recoveryUSB = scanOf({});
    std::unique_ptr<QWidget> area(RecoveryArea::recoveryWorkspace(PreparationState(in), calls.actions(), nullptr));

    auto *get = child<NativeButton>(*area, "recovery-download-oclp");
    EXPECT_EQ(get->title(), QStringLiteral("Downloading…"));
    EXPECT_FALSE(get->isEnabled());
    EXPECT_TRUE(child<QWidget>(*area, "patcher-progress"));
    auto *save = child<NativeButton>(*area, "planner-kit");
    EXPECT_EQ(save->title(), QStringLiteral("Saving…"));
    EXPECT_FALSE(save->isEnabled()) << "every kit job, a verification too, disables the save";
    // A verification job brings the connected-USB panel's place up; without the panel built
    // the status line stays with its button disabled.
    auto *check = child<NativeButton>(*area, "usb-check");
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isEnabled());

    in.download = PatcherDownloader::State::failed(QStringLiteral("The download failed."));
    in.kitOperation.reset();
    area.reset(RecoveryArea::recoveryWorkspace(PreparationState(in), calls.actions(), nullptr));
    EXPECT_EQ(child<NativeButton>(*area, "recovery-download-oclp")->title(), QStringLiteral("Get OCLP 2.4.1…"));
    EXPECT_FALSE(child<QWidget>(*area, "patcher-status")) << "the download lines show only while it runs";
    EXPECT_TRUE(child<NativeButton>(*area, "planner-kit")->isEnabled());

    in.hasSavedPackage = true;
    area.reset(RecoveryArea::recoveryWorkspace(PreparationState(in), calls.actions(), nullptr));
    EXPECT_FALSE(child<QWidget>(*area, "recovery-download-oclp"));
    EXPECT_FALSE(child<QWidget>(*area, "recovery-get-patcher"));
}

TEST(RecoveryAreaWorkspace, OpenCoreWithoutAnOfferShowsOnlyTheChipAndDetails)
{
    Calls calls;
    PreparationInputs in = recoveryInputs(true);
    in.assessment.compatibility->oclp.download.reset();
    std::unique_ptr<QWidget> area(RecoveryArea::recoveryWorkspace(PreparationState(in), calls.actions(), nullptr));
    EXPECT_FALSE(child<QWidget>(*area, "recovery-download-oclp"));
    EXPECT_TRUE(child<QWidget>(*area, "recovery-get-patcher"));
}

TEST(RecoveryAreaFolderStatus, RunningSavedAndFailed)
{
    Calls calls;
    PreparationInputs in = recoveryInputs(false);
    const RecoveryArea::Actions actions = calls.actions();

    KitOperation job = kitJob(Kind::SaveToFolder);
    std::unique_ptr<QWidget> status(RecoveryArea::folderKitStatus(job, PreparationState(in), actions));
    EXPECT_TRUE(child<Spinner>(*status, "kit-folder-progress"));
    EXPECT_FALSE(child<DeterminateProgress>(*status, "kit-folder-progress"));
    EXPECT_EQ(child<QLabel>(*status, "kit-folder-phase")->text(), QStringLiteral("Preparing the kit…"));

    job.progress.phase = RecoveryKitPhase::Copying;
    job.progress.totalBytes = 0;
    status.reset(RecoveryArea::folderKitStatus(job, PreparationState(in), actions));
    EXPECT_TRUE(child<Spinner>(*status, "kit-folder-progress")) << "nothing to count yet";

    job.progress.doneBytes = 5'000'000;
    job.progress.totalBytes = 10'000'000;
    status.reset(RecoveryArea::folderKitStatus(job, PreparationState(in), actions));
    EXPECT_FALSE(child<Spinner>(*status, "kit-folder-progress"));
    auto *bar = child<DeterminateProgress>(*status, "kit-folder-progress");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), DeterminateProgress::kSteps / 2);
    EXPECT_EQ(child<QLabel>(*status, "kit-folder-phase")->text(), QStringLiteral("Copying files… 5 MB of 10 MB"));
    job.progress.phase = RecoveryKitPhase::Verifying;
    EXPECT_EQ(RecoveryKitStatus::phaseText(job.progress), QStringLiteral("Verifying integrity…"));

    KitCopySuccess success = copied(false);
    success.folder = QStringLiteral("/home/me/Kits/Kit");
    success.checkedFiles = 0;
    status.reset(RecoveryArea::folderKitStatus(kitJob(Kind::SaveToFolder, success), PreparationState(in), actions));
    EXPECT_EQ(child<StatusChip>(*status, "planner-kit-saved")->title(), QStringLiteral("0 files verified"));
    child<NativeButton>(*status, "reveal-kit")->activate();
    EXPECT_EQ(calls.log, QStringList{"openKit:/home/me/Kits/Kit"});
    // The remembered kit is already this folder: it opens from its own button.
    savedKit(in, false);
    status.reset(RecoveryArea::folderKitStatus(kitJob(Kind::SaveToFolder, success), PreparationState(in), actions));
    EXPECT_FALSE(child<QWidget>(*status, "reveal-kit"));

    const struct
    {
        RecoveryKitFailure::Kind kind;
        Tone tone;
        GlyphMark mark;
    } failures[] = {{RecoveryKitFailure::Kind::Cancelled, Tone::Neutral, GlyphMark::Info},
                    {RecoveryKitFailure::Kind::NoSpace, Tone::Critical, GlyphMark::Cross}};
    for (const auto &f : failures) {
        status.reset(RecoveryArea::folderKitStatus(kitJob(Kind::SaveToFolder, kitFailure(f.kind, "Not enough room.")),
                                                   PreparationState(in), actions));
        auto *callout = qobject_cast<Callout *>(status.get());
        ASSERT_TRUE(callout);
        EXPECT_EQ(callout->titleLabel()->objectName(), QStringLiteral("planner-kit-error"));
        EXPECT_EQ(callout->tone(), f.tone);
        EXPECT_EQ(callout->findChild<StatusGlyph *>()->mark(), f.mark);
        EXPECT_EQ(callout->titleLabel()->text(), QStringLiteral("The recovery kit wasn’t saved"));
    }
    EXPECT_EQ(RecoveryArea::folderKitStatus(kitJob(Kind::SaveToFolder, KitOperation::Verified{}), PreparationState(in),
                                            actions),
              nullptr);
}

TEST(RecoveryAreaWorkspace, AJumpToTheUSBSectionScrollsItIntoView)
{
    Calls calls;
    PreparationViewState view;
    PreparationArea selected = PreparationArea::Backup;
    const PreparationState state(recoveryInputs(true));
    state.jump(QStringLiteral("usb"), selected, view);
    EXPECT_EQ(selected, PreparationArea::Recovery);

    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.resize(600, 160);
    scroll.setWidget(RecoveryArea::recoveryWorkspace(state, calls.actions(), nullptr, view));
    scroll.show();
    testing::deliver();
    auto *usb = scroll.widget()->findChild<QWidget *>(QStringLiteral("recovery-usb-section"));
    ASSERT_TRUE(usb);
    EXPECT_GT(scroll.verticalScrollBar()->value(), 0);
    const QPoint top = usb->mapTo(scroll.viewport(), QPoint(0, 0));
    EXPECT_LT(top.y(), scroll.viewport()->height());
}

TEST(RecoveryAreaWorkspace, TheUSBPanelSavesToAFolderLikeTheArea)
{
    Calls calls;
    RecoveryArea::Actions actions = calls.actions();
    std::function<void()> panelSave;
    std::function<std::optional<OfflineKit::Context>()> panelContext;
    actions.usb.panel = [&](const ConnectedUSBSection::PanelConfig &config,
                            const std::function<std::optional<OfflineKit::Context>()> &kitContext,
                            const std::function<void()> &saveToFolder, QWidget *parent) {
        EXPECT_EQ(config.offer, patcherOffer());
        panelContext = kitContext;
        panelSave = saveToFolder;
        return new QWidget(parent);
    };
    PreparationInputs in = recoveryInputs(true);
    in.recoveryUSB = scanOf({installerDrive()});
    std::unique_ptr<QWidget> area(RecoveryArea::recoveryWorkspace(PreparationState(in), actions, nullptr));
    ASSERT_TRUE(panelSave && panelContext);
    panelSave();
    EXPECT_EQ(calls.log, (QStringList{"context:2.4.1", "save:Sequoia:plan-key"}));
    calls.contextAvailable = false;
    EXPECT_FALSE(panelContext());
}

} // namespace
} // namespace corbelan
