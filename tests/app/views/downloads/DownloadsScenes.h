/*
 * Builds fixed states for the Downloads page, the recovery-kit panel and the kit confirmation, and
 * shows them one after another to a viewer callback. The state and action builders hold the sample
 * data, viewFullLength and viewPanel give a screen its size, and the two functions at the end walk
 * through the scenes. Clock, locale and motion are set here, so that the same scene looks the same
 * on another run. The windows are local to these functions, so a viewer has to finish with a
 * widget before it returns.
 */
#pragma once

#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"
#include "app/views/ViewTesting.h"
#include "app/views/downloads/DownloadsTesting.h"
#include "design/DisclosureButton.h"
#include "views/downloads/DownloadsView.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"
#include "views/downloads/RecoveryUSBPanel.h"

#include <QVBoxLayout>

#include <functional>

namespace corbelan::testing {

// The Downloads screens as a person sees them, shared by their layout test and their pictures:
// each scene is laid out on screen and handed, with its name, to a viewer.
using DownloadsSceneViewer = std::function<void(QWidget &shown, const QString &name)>;

// Widths in pixels. Only the widths are fixed; heights are worked out from the content.
inline constexpr int kDownloadsPageWidth = 760;
inline constexpr int kKitPanelWidth = 640;

// A Mac on the OpenCore route with two patcher packages offered, one saved and the other
// downloading, and Apple's installer being fetched.
inline DownloadsView::State downloadsPageState()
{
    // A fixed time, from which the relative times below are counted, so that texts about age do
    // not change from day to day.
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    DownloadsView::State state;
    state.now = now;
    state.hasAssessment = true;
    state.modelId = QStringLiteral("MacBookPro11,3");
    state.requiresOpenCore = true;
    state.releases = {{26, QStringLiteral("Tahoe")}, {15, QStringLiteral("Sequoia")}, {11, QStringLiteral("Big Sur")}};
    PatcherDownloadOffer stable = offerOfVersion(QStringLiteral("2.4.1"));
    // The version text ties the lists together: 2.4.1 appears as offer, review and saved record,
    // 2.5.0b1 as offer, review and running download. Changing a version in one place means
    // changing it in the others.
    PatcherDownloadOffer beta = offerOfVersion(QStringLiteral("2.5.0b1"));
    beta.channel = QStringLiteral("prerelease");
    beta.publishedAt = QStringLiteral("2025-12-02");
    state.offers = {stable, beta};
    state.reviewed = {{QStringLiteral("2.4.1"), QStringLiteral("stable"), QStringLiteral("2025-08-01"),
                       QList<double>{11, 15, 26}, QStringLiteral("2026-02-14")},
                      {QStringLiteral("2.5.0b1"), QStringLiteral("prerelease"), QStringLiteral("2025-12-02"),
                       QList<double>{26}, std::nullopt}};
    PatcherDownloadRecord record;
    record.verifiedAt = now.addSecs(-3600);
    state.saved.insert(QStringLiteral("2.4.1"), record);
    // 412 of 880 million bytes, so a bar a little under half full.
    state.download = PatcherDownloader::State::downloading(412'000'000, 880'000'000);
    state.downloadVersion = QStringLiteral("2.5.0b1");
    const QString tag = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/");
    // Checked ten minutes before now. Its prerelease, 2.6.0b2, is newer than the offered 2.5.0b1,
    // while the stable version matches the offer.
    state.snapshot = OfficialReleaseSnapshot{
        now.addSecs(-600),
        UpstreamPatcherRelease{QStringLiteral("2.4.1"), false, now.addDays(-200), tag + QStringLiteral("2.4.1")},
        UpstreamPatcherRelease{QStringLiteral("2.6.0b2"), true, now.addDays(-3), tag + QStringLiteral("2.6.0b2")}};
    PatcherStatus patcher;
    patcher.installedVersion = QStringLiteral("2.3.0");
    state.patcher = patcher;
    // Sonoma 14.6 is also in Apple's list below, so the page shows a version that is both on the
    // Mac and available to download.
    state.installers = {LocalInstaller{QStringLiteral("/Applications/Install macOS Sonoma.app"),
                                       QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.6"), std::nullopt}};
    state.appleInstallers = QList<AppleFullInstaller>{
        {QStringLiteral("macOS Sequoia"), QStringLiteral("15.3"), QStringLiteral("24D60"), 15'100'000'000},
        {QStringLiteral("macOS Sonoma"), QStringLiteral("14.6"), QStringLiteral("23G80"), 13'300'000'000},
        {QStringLiteral("macOS Ventura"), QStringLiteral("13.6.9"), QStringLiteral("22G830"), 12'100'000'000}};
    state.appleCheckedAt = now.addSecs(-1200);
    // Set along with fetch.fetching: the page and its progress block have separate flags, and the
    // page would contradict itself if only one were set.
    state.fetchingApple = true;
    state.fetch.fetching = true;
    state.fetch.status.phase = AppleInstallerDownloadStatus::Phase::Downloading;
    state.fetch.status.percent = 37;
    state.fetch.status.elapsed = 125;
    return state;
}

// Actions that do nothing, so every control is drawn as a person sees it.
inline DownloadsView::Actions downloadsPageActions()
{
    DownloadsView::Actions actions;
    actions.checkAppleInstallers = [] {};
    actions.fetchAppleInstaller = [](const AppleFullInstaller &) {};
    actions.stopAppleDownload = [] {};
    actions.revealInstaller = [](const QString &) {};
    actions.startDownload = [](const PatcherDownloadOffer &) {};
    actions.cancelDownload = [] {};
    actions.revealPackage = [](const PatcherDownloadRecord &) {};
    actions.checkOfficialReleases = [] {};
    actions.openLink = [](const QString &) {};
    return actions;
}

// Callbacks without effect for the panel. The two that must return something answer with an empty
// optional.
inline RecoveryUSBPanel::Actions kitPanelActions()
{
    RecoveryUSBPanel::Actions actions;
    actions.checkUSB = [](const std::optional<PatcherDownloadOffer> &) {};
    actions.verifyKit = [](const RecoveryKitFolderReport &, const std::optional<QString> &, const QString &) {};
    actions.openKitFolder = [](const QString &) { return std::optional<QString>(); };
    actions.requestKitCopy = [](const PendingKitCopy &) {};
    actions.cancelKitOperation = [] {};
    actions.dismissKitResult = [] {};
    actions.kitContext = [] { return std::optional<OfflineKit::Context>(); };
    actions.saveToFolder = [] {};
    actions.openLink = [](const QString &) {};
    return actions;
}

// The recovery-kit panel's main states; `details` opens every disclosure.
struct KitPanelScene
{
    // Becomes the end of the scene's name, as in "downloads-kit-drive", which DownloadsLayoutTest
    // compares word for word.
    const char *name;
    // A function, so that the state is built when the scene is shown and not when the list is
    // made.
    std::function<RecoveryUSBPanel::State()> state;
    bool details = false;
};

inline QList<KitPanelScene> kitPanelScenes()
{
    // Two drives that differ: disk4 holds installer files and has its connection filled in, disk5
    // keeps what usbDrive gives it.
    const auto drives = [] {
        RecoveryUSBReport installer = usbDrive(QStringLiteral("disk4"), QStringLiteral("SanDisk Ultra"));
        installer.connection = QStringLiteral("USB");
        installer.installerFiles = USBEvidence::Found;
        installer.installerName = QStringLiteral("Sequoia");
        installer.efiMounted = false;
        RecoveryUSBReport other = usbDrive(QStringLiteral("disk5"), QStringLiteral("Kingston DataTraveler"));
        return QList<RecoveryUSBReport>{installer, other};
    };
    // These lambdas capture by value because the scenes keep them after this function has
    // returned.
    const auto scan = [drives] {
        RecoveryUSBPanel::State state;
        state.scan = RecoveryUSBScan{drives(), std::nullopt};
        // Only disk4 gets a volume to copy to, which is also the drive the copying scenes use.
        state.destinations = {toolsVolume(QStringLiteral("disk4"))};
        return state;
    };
    // The drives while a kit is copied onto the installer's drive, at `phase` as `adjust` leaves it.
    const auto copying = [scan](RecoveryKitPhase phase, const std::function<void(KitOperation &)> &adjust) {
        // Takes its own copy of adjust. The parameter refers to a temporary that is gone by the
        // time the scene asks for its state.
        return [scan, phase, adjust] {
            RecoveryUSBPanel::State state = scan();
            KitOperation copy = runningCopy(QStringLiteral("disk4"), phase);
            // The job is adjusted before it is stored, because the state keeps a copy that later
            // changes would not reach.
            adjust(copy);
            state.operation = copy;
            return state;
        };
    };
    // The scenes are shown in this order, and DownloadsLayoutTest expects the same order.
    return {
        {"empty", [] { return RecoveryUSBPanel::State{}; }},
        {"drive", scan, true},
        {"copying", copying(RecoveryKitPhase::Copying,
                            [](KitOperation &copy) {
                                // 612 of 1,480 million bytes, about 41 percent.
                                copy.progress.doneBytes = 612'000'000;
                                copy.progress.totalBytes = 1'480'000'000;
                                copy.progress.item = QStringLiteral("OpenCore-Patcher-2.4.1.pkg");
                            })},
        {"copied", copying(RecoveryKitPhase::Completed,
                           [](KitOperation &copy) {
                               KitCopySuccess success;
                               success.folder = QStringLiteral("/Volumes/Tessary/Tessary Recovery Kit");
                               success.checkedFiles = 4;
                               success.includesTessary = true;
                               copy.result = KitOperation::Result(success);
                           })},
        {"failed", copying(RecoveryKitPhase::Copying,
                           [](KitOperation &copy) {
                               // The phase stays at Copying, so only the result tells this scene
                               // from a copy still running.
                               RecoveryKitFailure failure;
                               failure.kind = RecoveryKitFailure::Kind::NoSpace;
                               failure.message = QStringLiteral(
                                   "The USB has 412 MB free; the kit needs about 1.5 GB. Nothing was added.");
                               copy.result = KitOperation::Result(failure);
                           })},
    };
}

// Shows `page` on the canvas at its full length and hands it to `view`.
inline void viewFullLength(DownloadsView *page, const QString &name, const DownloadsSceneViewer &view)
{
    CanvasHost host(page);
    host.resize(kDownloadsPageWidth, 700);
    host.show();
    deliver();
    // The height is asked for twice because laying the page out at its width can change the height
    // it wants. A hint of 2400 gives a window of 2400, while 500 is raised to 700.
    for (int pass = 0; pass < 2; ++pass) {
        host.resize(kDownloadsPageWidth, std::max(page->widget()->sizeHint().height(), 700));
        deliver();
    }
    view(host, name);
}

// Shows `panel` padded on the backdrop, as tall as it needs, and hands it to `view`.
inline void viewPanel(QWidget &panel, const QString &name, const DownloadsSceneViewer &view)
{
    Backdrop host;
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(Theme::Space::xxl, Theme::Space::xl, Theme::Space::xxl, Theme::Space::xl);
    panel.setParent(&host);
    layout->addWidget(&panel);
    // Fixed before showing, so that text wraps at the final width and the height below is measured
    // for it.
    host.setFixedWidth(kKitPanelWidth);
    host.show();
    deliver();
    // heightForWidth gives -1 when the layout's height does not depend on its width; the size hint
    // is used then.
    host.resize(kKitPanelWidth, host.heightForWidth(kKitPanelWidth) > 0 ? host.heightForWidth(kKitPanelWidth)
                                                                        : host.sizeHint().height());
    deliver();
    view(host, name);
    // The panel is a local variable of the caller. Left as a child, it would be deleted by the
    // host's destructor and then destroyed a second time by its owner.
    panel.setParent(nullptr);
}

// The page ("downloads-page"), the recovery-kit panel in each main state
// ("downloads-kit-<state>") and the confirmation of a kit without an installer
// ("downloads-kit-confirm"), with their disclosures open.
inline void viewDownloadsScreens(const DownloadsSceneViewer &view)
{
    // Both scopes last until the function returns and so cover every scene, including the sheet at
    // the end.
    const LocaleScope locale(americanEnglish());
    const ReducedMotionScope reducedMotion;
    const DownloadsView::State state = downloadsPageState();
    viewFullLength(new DownloadsView([state] { return state; }, downloadsPageActions()),
                   QStringLiteral("downloads-page"), view);

    for (const KitPanelScene &scene : kitPanelScenes()) {
        // Declared before the panel that refers to it, so it is destroyed after it.
        IdleController live;
        RecoveryUSBPanel panel(live, panelConfig(), kitPanelActions());
        panel.setState(scene.state());
        if (scene.details) {
            // The buttons are collected once, before the first is opened, so a disclosure that
            // appears only through opening another stays closed. Opening comes before viewPanel,
            // which measures the height.
            for (auto *disclosure : panel.findChildren<DisclosureButton *>())
                disclosure->activate();
            deliver();
        }
        viewPanel(panel, QStringLiteral("downloads-kit-") + QString::fromUtf8(scene.name), view);
    }

    PendingKitCopy request = kitRequest(true);
    request.summary.installer = USBInstallerFinding::missing();
    request.context.offer = offerOfVersion(QStringLiteral("2.4.1"));
    // Filled in by hand, since no program runs here to work it out; it equals the total in the
    // copying scene.
    request.requiredBytes = 1'480'000'000;
    RecoveryKitConfirmationSheet sheet(
        request, [] {}, [] {}, nullptr, [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30)); });
    sheet.findChild<DisclosureButton *>(QStringLiteral("kit-confirm-details"))->activate();
    // The text comes from the presenter's own function, so the sheet is measured with the wording
    // the program uses.
    sheet.setBlockedReason(KitConfirmationPresenter::blockedReason(true, false));
    sheet.show();
    deliver();
    // The opened details and the blocked note both add height, so the sheet is resized after they
    // are laid out and given another round of events before it is viewed.
    sheet.adjustSize();
    deliver();
    view(sheet, QStringLiteral("downloads-kit-confirm"));
}

// The page when the knowledge package reviews no patcher package ("downloads-no-reviewed-package").
inline void viewPageWithoutReviewedPackage(const DownloadsSceneViewer &view)
{
    const LocaleScope locale(americanEnglish());
    DownloadsView::State state = downloadsPageState();
    // Offers, saved records and the download are emptied together, because the last two refer to
    // versions that are no longer offered.
    state.offers.clear();
    state.saved.clear();
    state.download = PatcherDownloader::State();
    state.downloadVersion.reset();
    // Both flags for Apple's download are cleared, the second by replacing the whole fetch state,
    // just as both were set in downloadsPageState().
    state.fetchingApple = false;
    state.fetch = AppleInstallerProgressView::State();
    viewFullLength(new DownloadsView([state] { return state; }, downloadsPageActions()),
                   QStringLiteral("downloads-no-reviewed-package"), view);
}

} // namespace corbelan::testing
