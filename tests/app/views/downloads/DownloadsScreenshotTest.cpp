/*
 * Renders the downloads page, the recovery USB panel and the kit confirmation sheet with made-up
 * data and saves them as PNG files, in light and dark. The state builders fill in the data, and
 * the action builders give the controls callbacks that do nothing. The two shoot helpers put a
 * widget in a host, size it to its content, check for clipped labels and hand it to save(). No
 * image is compared with a stored one, so apart from clipped labels and failed writes the result
 * is judged by eye. Both tests skip themselves unless an environment variable is set.
 */
#include "TestPaths.h"
#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"
#include "app/views/ViewTesting.h"
#include "app/views/downloads/DownloadsTesting.h"
#include "design/DisclosureButton.h"
#include "design/FixedDesktopAppearance.h"
#include "views/downloads/DownloadsView.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"
#include "views/downloads/RecoveryUSBPanel.h"

#include <gtest/gtest.h>

#include <QDir>

namespace corbelan::testing {
namespace {

// The widths are fixed and the heights are worked out for each shot, because wrapped text makes
// the height depend on the width.
constexpr int kPageWidth = 760;
constexpr int kPanelWidth = 640;

// ASSERT_TRUE returns from this function only, so after a failed write the test is marked as
// failed but goes on to its next picture. An existing file of the same name is replaced.
void save(QWidget &widget, const QString &name)
{
    const QString folder = (TestPaths::binaryDir() + QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".png");
    ASSERT_TRUE(rendered(widget).save(path)) << path.toStdString();
}

// Shows several things at once: one patcher version is saved, the other is downloading, and an
// Apple installer is being fetched. Times are counted from a fixed now, so ages on the page don't
// change with the day the test runs.
DownloadsView::State pageState()
{
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    DownloadsView::State state;
    state.now = now;
    state.hasAssessment = true;
    state.modelId = QStringLiteral("MacBookPro11,3");
    state.requiresOpenCore = true;
    state.releases = {{26, QStringLiteral("Tahoe")}, {15, QStringLiteral("Sequoia")}, {11, QStringLiteral("Big Sur")}};
    PatcherDownloadOffer stable = offerOfVersion(QStringLiteral("2.4.1"));
    // offerOfVersion() gives every version the stable channel and the same date, so a prerelease
    // has to overwrite both.
    PatcherDownloadOffer beta = offerOfVersion(QStringLiteral("2.5.0b1"));
    beta.channel = QStringLiteral("prerelease");
    beta.publishedAt = QStringLiteral("2025-12-02");
    state.offers = {stable, beta};
    // These entries repeat the version, channel and date of the two offers above; change them
    // together.
    state.reviewed = {{QStringLiteral("2.4.1"), QStringLiteral("stable"), QStringLiteral("2025-08-01"),
                       QList<double>{11, 15, 26}, QStringLiteral("2026-02-14")},
                      {QStringLiteral("2.5.0b1"), QStringLiteral("prerelease"), QStringLiteral("2025-12-02"),
                       QList<double>{26}, std::nullopt}};
    // Verified one hour before now, at 08:30. The record is stored under the version, which is
    // what ties it to the 2.4.1 offer.
    PatcherDownloadRecord record;
    record.verifiedAt = now.addSecs(-3600);
    state.saved.insert(QStringLiteral("2.4.1"), record);
    // The total equals the size offerOfVersion() gives, so the bar stands at 412 of 880 million
    // bytes, about 47%. downloadVersion puts that progress on the beta's row.
    state.download = PatcherDownloader::State::downloading(412'000'000, 880'000'000);
    state.downloadVersion = QStringLiteral("2.5.0b1");
    const QString tag = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/");
    // The snapshot is ten minutes old. Its prerelease, 2.6.0b2, dates from three days before now,
    // 26 February, and is newer than both offers, so the page has an official release that it
    // doesn't offer.
    state.snapshot = OfficialReleaseSnapshot{
        now.addSecs(-600),
        UpstreamPatcherRelease{QStringLiteral("2.4.1"), false, now.addDays(-200), tag + QStringLiteral("2.4.1")},
        UpstreamPatcherRelease{QStringLiteral("2.6.0b2"), true, now.addDays(-3), tag + QStringLiteral("2.6.0b2")}};
    PatcherStatus patcher;
    patcher.installedVersion = QStringLiteral("2.3.0");
    state.patcher = patcher;
    // Sonoma 14.6 is on disk here and also in Apple's list below, so the picture includes a
    // version that appears in both places.
    state.installers = {LocalInstaller{QStringLiteral("/Applications/Install macOS Sonoma.app"),
                                       QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.6"), std::nullopt}};
    state.appleInstallers = QList<AppleFullInstaller>{
        {QStringLiteral("macOS Sequoia"), QStringLiteral("15.3"), QStringLiteral("24D60"), 15'100'000'000},
        {QStringLiteral("macOS Sonoma"), QStringLiteral("14.6"), QStringLiteral("23G80"), 13'300'000'000},
        {QStringLiteral("macOS Ventura"), QStringLiteral("13.6.9"), QStringLiteral("22G830"), 12'100'000'000}};
    state.appleCheckedAt = now.addSecs(-1200);
    // The page's own flag and the progress block's state are separate fields and have to agree;
    // NoReviewedPackage clears both for the same reason.
    state.fetchingApple = true;
    state.fetch.fetching = true;
    state.fetch.status.phase = AppleInstallerDownloadStatus::Phase::Downloading;
    state.fetch.status.percent = 37;
    state.fetch.status.elapsed = 125;
    return state;
}

// Actions that do nothing, so every control is drawn as a person sees it.
DownloadsView::Actions pageActions()
{
    // ensureAppleInstallers and refreshPreparation stay unset: the page runs those when it
    // appears, and no control depends on them.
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

// Does for the panel what pageActions() does for the page. kitContext has to return something, so
// it returns an empty optional.
RecoveryUSBPanel::Actions panelActions()
{
    RecoveryUSBPanel::Actions actions;
    actions.checkUSB = [](const std::optional<PatcherDownloadOffer> &) {};
    actions.verifyKit = [](const RecoveryKitFolderReport &, const std::optional<QString> &, const QString &) {};
    actions.openKitFolder = [](const QString &) {};
    actions.requestKitCopy = [](const PendingKitCopy &) {};
    actions.cancelKitOperation = [] {};
    actions.dismissKitResult = [] {};
    actions.kitContext = [] { return std::optional<OfflineKit::Context>(); };
    actions.saveToFolder = [] {};
    actions.openLink = [](const QString &) {};
    return actions;
}

// Shows the page at full length, the canvas behind it.
void shootPage(DownloadsView &page, const QString &name)
{
    CanvasHost host(&page);
    host.resize(kPageWidth, 700);
    host.show();
    deliver();
    // The content's height hint can change once it has been laid out at the real width, so it is
    // read again after the first resize has been delivered. The height never goes below 700: a
    // hint of 1900 gives 1900, a hint of 500 gives 700.
    for (int pass = 0; pass < 2; ++pass) {
        host.resize(kPageWidth, std::max(page.widget()->sizeHint().height(), 700));
        deliver();
    }
    // EXPECT rather than ASSERT, so the picture is still written and the clipped text can be seen
    // in it.
    EXPECT_EQ(clippedLabelTexts(host), "") << name.toStdString();
    save(host, name);
}

void shootPanel(QWidget &panel, const QString &name)
{
    // The host lives only for this call, while the panel belongs to the caller. The panel is
    // borrowed as a child for the shot and released at the end.
    Backdrop host;
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(Theme::Space::xxl, Theme::Space::xl, Theme::Space::xxl, Theme::Space::xl);
    panel.setParent(&host);
    layout->addWidget(&panel);
    host.setFixedWidth(kPanelWidth);
    host.show();
    deliver();
    // heightForWidth() gives -1 when the layout's height doesn't depend on its width; the size
    // hint is used then.
    host.resize(kPanelWidth,
                host.heightForWidth(kPanelWidth) > 0 ? host.heightForWidth(kPanelWidth) : host.sizeHint().height());
    deliver();
    EXPECT_EQ(clippedLabelTexts(host), "") << name.toStdString();
    save(host, name);
    // The caller's panel is a local variable. Left as a child, it would be deleted by the host's
    // destructor and then destroyed a second time when the caller's scope ends.
    panel.setParent(nullptr);
}

// One picture of the panel. The name becomes part of the file name, so it must be unique in the
// list; state is a function, so each appearance gets a newly built value; details asks for the
// disclosures to be opened first.
struct PanelCase
{
    const char *name;
    std::function<RecoveryUSBPanel::State()> state;
    bool details = false;
};

QList<PanelCase> panelCases()
{
    // Two drives side by side: disk4 carries an installer and an unmounted EFI partition, while
    // disk5 keeps the plain values from usbDrive().
    const auto drives = [] {
        RecoveryUSBReport installer = usbDrive(QStringLiteral("disk4"), QStringLiteral("SanDisk Ultra"));
        installer.connection = QStringLiteral("USB");
        installer.installerFiles = USBEvidence::Found;
        installer.installerName = QStringLiteral("Sequoia");
        installer.efiMounted = false;
        RecoveryUSBReport other = usbDrive(QStringLiteral("disk5"), QStringLiteral("Kingston DataTraveler"));
        return QList<RecoveryUSBReport>{installer, other};
    };
    // Captured by value here and in the cases below, because the returned functions run after this
    // function's locals are gone.
    const auto scan = [drives] {
        RecoveryUSBPanel::State state;
        state.scan = RecoveryUSBScan{drives(), std::nullopt};
        // The destination and the copies below use disk4 too, which ties them to the first drive.
        state.destinations = {toolsVolume(QStringLiteral("disk4"))};
        return state;
    };
    return {
        {"empty", [] { return RecoveryUSBPanel::State{}; }},
        {"drive", scan, true},
        {"copying",
         [scan] {
             // 612 of 1,480 million bytes is about 41%. The total matches requiredBytes on the
             // confirmation sheet.
             RecoveryUSBPanel::State state = scan();
             KitOperation copy = runningCopy(QStringLiteral("disk4"), RecoveryKitPhase::Copying);
             copy.progress.doneBytes = 612'000'000;
             copy.progress.totalBytes = 1'480'000'000;
             copy.progress.item = QStringLiteral("OpenCore-Patcher-2.4.1.pkg");
             state.operation = copy;
             return state;
         }},
        {"copied",
         [scan] {
             RecoveryUSBPanel::State state = scan();
             // The phase alone doesn't carry the outcome; the success with its folder and file
             // count goes into result.
             KitOperation copy = runningCopy(QStringLiteral("disk4"), RecoveryKitPhase::Completed);
             KitCopySuccess success;
             success.folder = QStringLiteral("/Volumes/Tessary/Tessary Recovery Kit");
             success.checkedFiles = 4;
             success.includesTessary = true;
             copy.result = KitOperation::Result(success);
             state.operation = copy;
             return state;
         }},
        {"failed",
         [scan] {
             RecoveryUSBPanel::State state = scan();
             // The phase stays at Copying, as in a copy that stopped partway, and the failure in
             // result is what sets this case apart from the running one.
             KitOperation copy = runningCopy(QStringLiteral("disk4"), RecoveryKitPhase::Copying);
             RecoveryKitFailure failure;
             failure.kind = RecoveryKitFailure::Kind::NoSpace;
             failure.message =
                 QStringLiteral("The USB has 412 MB free; the kit needs about 1.5 GB. Nothing was added.");
             copy.result = KitOperation::Result(failure);
             state.operation = copy;
             return state;
         }},
    };
}

// Writes the Downloads page and the recovery-kit panel in its main states, light and dark, to
// build/screenshots/downloads-*.png for a person to look at.
// TESSARY_SCREENSHOTS=1 build/tests/app_tests --gtest_filter='DownloadsScreenshots.*'
TEST(DownloadsScreenshots, PageAndKitPanelInBothAppearances)
{
    // Unset and empty both skip; any other value runs the test, even 0.
    if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
        GTEST_SKIP() << "set TESSARY_SCREENSHOTS to write the screenshots";
    LocaleScope locale(americanEnglish());
    // Reduced motion, so opened disclosures are drawn turned.
    Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>(std::nullopt, true));
    for (const bool dark : {false, true}) {
        // The appearance is set before the widgets are built, and they are built anew for each
        // pass.
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");

        const DownloadsView::State state = pageState();
        // The state is captured by value, so the page keeps its own copy for as long as it asks
        // for it.
        auto *page = new DownloadsView([state] { return state; }, pageActions());
        shootPage(*page, QStringLiteral("downloads-page") + suffix);

        for (const PanelCase &c : panelCases()) {
            RecoveryUSBPanel panel(panelConfig(), panelActions());
            panel.setState(c.state());
            if (c.details) {
                // The opened content must be laid out before shootPanel() measures the height,
                // hence the deliver() after the loop.
                for (auto *disclosure : panel.findChildren<DisclosureButton *>())
                    disclosure->activate();
                deliver();
            }
            shootPanel(panel, QStringLiteral("downloads-kit-") + QString::fromUtf8(c.name) + suffix);
        }

        PendingKitCopy request = kitRequest(true);
        // kitRequest() reports a matching installer and a context without an offer. Both are
        // changed so that the sheet shows a missing installer together with a chosen patcher
        // version.
        request.summary.installer = USBInstallerFinding::missing();
        request.context.offer = offerOfVersion(QStringLiteral("2.4.1"));
        request.requiredBytes = 1'480'000'000;
        // The last argument is the sheet's clock, fixed so that the picture doesn't change from
        // run to run.
        RecoveryKitConfirmationSheet sheet(
            request, [] {}, [] {}, nullptr, [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30)); });
        sheet.findChild<DisclosureButton *>(QStringLiteral("kit-confirm-details"))->activate();
        // With true as its first argument this gives the notice about a running USB check, so the
        // sheet is drawn with its notice and a disabled confirm button.
        sheet.setBlockedReason(KitConfirmationPresenter::blockedReason(true, false));
        sheet.show();
        deliver();
        // Sized only after the opened details and the notice have been laid out, then delivered
        // again so the picture has the final size.
        sheet.adjustSize();
        deliver();
        EXPECT_EQ(clippedLabelTexts(sheet), "");
        save(sheet, QStringLiteral("downloads-kit-confirm") + suffix);
    }
    // The desktop appearance is shared, and no scope object puts it back. An early return above
    // this line would leave reduced motion on for later tests.
    Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>());
}

// The Downloads page when the knowledge package reviews no patcher package:
// TESSARY_SCREENSHOTS=1 build/tests/app_tests --gtest_filter='DownloadsScreenshots.NoReviewedPackage'
// writes build/screenshots/downloads-no-reviewed-package-{light,dark}.png.
TEST(DownloadsScreenshots, NoReviewedPackage)
{
    if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
        GTEST_SKIP() << "set TESSARY_SCREENSHOTS to write the screenshots";
    LocaleScope locale(americanEnglish());
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        DownloadsView::State state = pageState();
        // Empty offers alone bring up the message. The saved record and the running download go
        // too, since they belong to versions that are no longer listed, and the Apple fetch is
        // reset to keep the page quiet.
        state.offers.clear();
        state.saved.clear();
        state.download = PatcherDownloader::State();
        state.downloadVersion.reset();
        state.fetchingApple = false;
        state.fetch = AppleInstallerProgressView::State();
        auto *page = new DownloadsView([state] { return state; }, pageActions());
        shootPage(*page, QStringLiteral("downloads-no-reviewed-package") + (dark ? "-dark" : "-light"));
    }
}

} // namespace
} // namespace corbelan::testing
