/*
 * Checks the downloads page, the kit confirmation sheet and the presenter that opens it, by
 * finding child widgets by object name, pressing them and reading what follows. The page tests
 * keep a state that the page reads through a reference: they change it, call refresh() and look
 * again, while PageRecorder notes the actions as text. The presenter tests drive a real controller
 * from a harness and let events run between steps, because the sheet opens and closes on a later
 * turn. The object names are therefore relied on here, and renaming one breaks these tests.
 */
#include "views/downloads/DownloadsView.h"

#include "app/models/PreflightTesting.h"
#include "app/views/ViewTesting.h"
#include "app/views/downloads/DownloadsTesting.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "views/common/ScreenBinding.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

namespace corbelan::testing {
namespace {

// Turns the page's callbacks into a list of words in the order they ran. The callbacks hold a
// pointer to the recorder, so it must outlive the page; the tests declare it first for that
// reason.
struct PageRecorder
{
    DownloadsView::Actions actions()
    {
        DownloadsView::Actions actions;
        actions.ensureAppleInstallers = [this] { calls << "ensure"; };
        actions.refreshPreparation = [this] { calls << "refresh"; };
        actions.checkAppleInstallers = [this] { calls << "check-apple"; };
        actions.fetchAppleInstaller = [this](const AppleFullInstaller &installer) {
            calls << "fetch " + installer.build;
        };
        actions.stopAppleDownload = [this] { calls << "stop"; };
        actions.revealInstaller = [this](const QString &path) { calls << "reveal " + path; };
        actions.startDownload = [this](const PatcherDownloadOffer &offer) { calls << "download " + offer.version; };
        actions.cancelDownload = [this] { calls << "cancel"; };
        actions.revealPackage = [this](const PatcherDownloadRecord &) { calls << "reveal package"; };
        actions.checkOfficialReleases = [this] { calls << "check-releases"; };
        actions.openLink = [this](const QString &address) { calls << "open " + address; };
        return actions;
    }

    QStringList calls;
};

// Gives null when no child has the name or when it is of another type, so the tests also use it to
// show that a control is absent.
template <typename Widget = QWidget> Widget *find(const QWidget &root, const QString &name)
{
    return root.findChild<Widget *>(name);
}

QString text(const QWidget &root, const QString &name)
{
    // A missing label gives a marker instead of a crash, and the marker can't be confused with a
    // label that is there but empty.
    const auto *label = find<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Two patcher offers and nothing else: Apple's list has not been fetched, no installer is on disk
// and this Mac's patcher has not been read. Tests add what they need.
DownloadsView::State baseState()
{
    DownloadsView::State state;
    state.now = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    PatcherDownloadOffer stable = offerOfVersion(QStringLiteral("2.4.1"));
    PatcherDownloadOffer beta = offerOfVersion(QStringLiteral("2.5.0b1"));
    // PatcherRowsFollowTheDownload relies on this capital S: the badge must read PRERELEASE for
    // anything but the exact word.
    beta.channel = QStringLiteral("Stable"); // not exactly "stable"
    state.offers = {stable, beta};
    return state;
}

// Walks Apple's list through never checked, checked but empty, filled, and busy with a download.
TEST(DownloadsView, AppleListStates)
{
    PageRecorder recorder;
    DownloadsView::State state = baseState();
    // The controller, the state and the recorder are declared before the page, so they are still
    // there when it is destroyed.
    IdleController live;
    DownloadsView page(
        live, [&state] { return state; }, recorder.actions());
    EXPECT_EQ(page.objectName(), QStringLiteral("downloads"));
    EXPECT_EQ(text(page, "downloads-apple-checked"), QStringLiteral("Not checked"));
    EXPECT_EQ(find<NativeButton>(page, "downloads-check-apple")->title(), QStringLiteral("Check Apple’s List"));

    // An empty list with a check time is not the same as no list: the button now offers to check
    // again, though there is still no row to fetch.
    state.appleInstallers = QList<AppleFullInstaller>{};
    state.appleCheckedAt = state.now;
    page.refresh();
    EXPECT_EQ(find<NativeButton>(page, "downloads-check-apple")->title(), QStringLiteral("Check Again"));
    EXPECT_TRUE(page.findChildren<QWidget *>(QRegularExpression("^downloads-apple-get-")).isEmpty());

    // The local installer's version, 14.6, equals the first Apple entry's, so that entry must get
    // no fetch link. The two Sequoia entries share version 15.3, so their links add the build to
    // the name, as in 15.3-24D60.
    state.installers = {LocalInstaller{QStringLiteral("/nowhere/Install macOS Sonoma.app"),
                                       QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.6"), std::nullopt}};
    state.appleInstallers = QList<AppleFullInstaller>{
        {QStringLiteral("macOS Sonoma"), QStringLiteral("14.6"), QStringLiteral("23G80"), 13'000'000'000},
        {QStringLiteral("macOS Sequoia"), QStringLiteral("15.3"), QStringLiteral("24D60"), 15'000'000'000},
        {QStringLiteral("macOS Sequoia"), QStringLiteral("15.3"), QStringLiteral("24D70"), 15'000'000'000}};
    page.refresh();
    EXPECT_EQ(find(page, "downloads-apple-get-14.6"), nullptr);
    auto *first = find<LinkButton>(page, "downloads-apple-get-15.3-24D60");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(find(page, "downloads-apple-get-15.3-24D70"), nullptr);
    first->activate();
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("fetch 24D60"));

    // One Apple download at a time: while one runs the others are disabled.
    state.fetchingApple = true;
    state.fetch.fetching = true;
    page.refresh();
    // The link is looked up again rather than reusing first, because a refresh may have drawn new
    // controls.
    EXPECT_FALSE(find<LinkButton>(page, "downloads-apple-get-15.3-24D60")->isEnabled());
    EXPECT_FALSE(find<NativeButton>(page, "downloads-check-apple")->isEnabled());
    EXPECT_NE(find(page, "installer-fetch-cancel"), nullptr);
    // The Apple block is kept across the page's drawings and shows in the new one.
    EXPECT_TRUE(page.progressView()->isVisibleTo(&page));
    // The page is never shown in this test, so isVisible() would be false in any case;
    // isVisibleTo() asks whether the widget would appear if the page did.
    EXPECT_TRUE(find(page, "installer-fetch-cancel")->isVisibleTo(&page));
}

TEST(DownloadsView, LocalInstallersKeepTheirRowWithoutTheFile)
{
    QTemporaryDir folder;
    // An empty folder is enough, since an installer app is a folder itself. The second path,
    // gone.app, is never created.
    const QString present = folder.filePath(QStringLiteral("Install macOS Sonoma.app"));
    QDir().mkpath(present);
    PageRecorder recorder;
    DownloadsView::State state = baseState();
    // Object names use the version when there is one, 14.6 here, and otherwise the title, which is
    // why the Ventura row is found under its full name.
    state.installers = {
        LocalInstaller{present, QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.6"), std::nullopt},
        LocalInstaller{folder.filePath(QStringLiteral("gone.app")), QStringLiteral("Install macOS Ventura"),
                       std::nullopt, std::nullopt}};
    IdleController live;
    DownloadsView page(
        live, [&state] { return state; }, recorder.actions());
    // The icon depends on the file being there. The reveal link doesn't, and it still passes on
    // the recorded path.
    EXPECT_NE(find(page, "downloads-installer-icon-14.6"), nullptr);
    EXPECT_EQ(find(page, "downloads-installer-icon-Install macOS Ventura"), nullptr);
    auto *reveal = find<LinkButton>(page, "downloads-installer-reveal-Install macOS Ventura");
    ASSERT_NE(reveal, nullptr);
    reveal->activate();
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("reveal ") + folder.filePath(QStringLiteral("gone.app")));
}

// Takes the 2.4.1 row through downloading, verifying, failed and saved, and then empties the list
// of offers.
TEST(DownloadsView, PatcherRowsFollowTheDownload)
{
    PageRecorder recorder;
    DownloadsView::State state = baseState();
    IdleController live;
    DownloadsView page(
        live, [&state] { return state; }, recorder.actions());
    EXPECT_EQ(find(page, "downloads-channel-2.5.0b1")->accessibleName(), QStringLiteral("PRERELEASE"));
    EXPECT_EQ(find(page, "downloads-channel-2.4.1")->accessibleName(), QStringLiteral("STABLE"));
    find<NativeButton>(page, "downloads-get-2.4.1")->activate();
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("download 2.4.1"));

    // A total of 0 allows no percentage to be worked out, yet the progress row and its cancel
    // button must still appear.
    state.download = PatcherDownloader::State::downloading(100, 0);
    state.downloadVersion = QStringLiteral("2.4.1");
    page.refresh();
    EXPECT_NE(find(page, "downloads-progress-2.4.1"), nullptr);
    EXPECT_NE(find(page, "downloads-cancel-2.4.1"), nullptr);
    // The other version can't be started while one download runs.
    EXPECT_FALSE(find<NativeButton>(page, "downloads-get-2.5.0b1")->isEnabled());

    // downloadVersion is not set again, so this state and the failed one below still belong to
    // 2.4.1. Cancelling must remain possible during verification.
    state.download = PatcherDownloader::State::verifying();
    page.refresh();
    EXPECT_NE(find(page, "downloads-verifying-2.4.1"), nullptr);
    find<NativeButton>(page, "downloads-cancel-2.4.1")->activate();
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("cancel"));

    // The message is shown word for word, and the button works again so that the download can be
    // retried.
    state.download = PatcherDownloader::State::failed(QStringLiteral("The package didn’t match its checksum."));
    page.refresh();
    EXPECT_EQ(text(page, "downloads-failed-2.4.1"), QStringLiteral("The package didn’t match its checksum."));
    EXPECT_TRUE(find<NativeButton>(page, "downloads-get-2.4.1")->isEnabled());

    // The download is still in its failed state here, so this also shows that a saved record
    // brings up the verified text after a failure.
    PatcherDownloadRecord record;
    record.verifiedAt = state.now;
    state.saved.insert(QStringLiteral("2.4.1"), record);
    page.refresh();
    EXPECT_TRUE(text(page, "downloads-saved-2.4.1").startsWith("Downloaded and verified "));
    find<LinkButton>(page, "downloads-reveal-2.4.1")->activate();
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("reveal package"));

    // The knowledge package was read but reviews no package: it says so, and where OCLP is got.
    state.offers.clear();
    page.refresh();
    EXPECT_TRUE(text(page, "downloads-no-reviewed-package")
                    .startsWith(QStringLiteral("No reviewed OpenCore Legacy Patcher package is included")));
    find<LinkButton>(page, "downloads-oclp-releases")->activate();
    EXPECT_EQ(recorder.calls.last(),
              QStringLiteral("open https://github.com/dortania/OpenCore-Legacy-Patcher/releases"));
}

TEST(DownloadsView, AppearingLoadsTheListAndReadsThisMacOnlyWhenNeeded)
{
    // "refresh" is expected only when the Mac was not entered by hand and its patcher status is
    // still unset. "ensure" is expected in each case and comes first.
    const struct
    {
        const char *name;
        bool manual;
        bool patcher;
        QStringList calls;
    } cases[] = {
        {"this Mac, never read", false, false, {"ensure", "refresh"}},
        {"this Mac, read", false, true, {"ensure"}},
        {"hand-entered", true, false, {"ensure"}},
    };
    for (const auto &c : cases) {
        PageRecorder recorder;
        DownloadsView::State state = baseState();
        state.manual = c.manual;
        if (c.patcher)
            state.patcher = PatcherStatus{};
        IdleController live;
        DownloadsView page(
            live, [&state] { return state; }, recorder.actions());
        // Building the page must not call anything; the work starts when it is shown.
        EXPECT_TRUE(recorder.calls.isEmpty()) << c.name;
        page.show();
        // Compared directly after show(), without running events, so the calls have to happen
        // during show() itself. The whole list is compared, which also catches an extra call or a
        // changed order.
        EXPECT_EQ(recorder.calls, c.calls) << c.name;
    }
}

// With an empty set of actions the controls are still drawn, but disabled. Apple's list has a
// single 15.3 entry here, so the link's name carries no build.
TEST(DownloadsView, MissingControllerCallsDisableTheirControls)
{
    DownloadsView::State state = baseState();
    state.appleInstallers = QList<AppleFullInstaller>{
        {QStringLiteral("macOS Sequoia"), QStringLiteral("15.3"), QStringLiteral("24D60"), 15'000'000'000}};
    IdleController live;
    DownloadsView page(
        live, [&state] { return state; }, DownloadsView::Actions{});
    EXPECT_FALSE(find<NativeButton>(page, "downloads-check-apple")->isEnabled());
    EXPECT_FALSE(find<LinkButton>(page, "downloads-apple-get-15.3")->isEnabled());
    EXPECT_FALSE(find<NativeButton>(page, "downloads-get-2.4.1")->isEnabled());
}

// Blocks and releases the confirm button, then answers. Confirms and cancels are counted
// separately, so a close after the answer can't pass as a second one.
TEST(KitConfirmationSheet, TheConfirmWaitsWhileTheControllerCannotCopy)
{
    int confirms = 0;
    int cancels = 0;
    RecoveryKitConfirmationSheet sheet(
        kitRequest(true), [&] { ++confirms; }, [&] { ++cancels; }, nullptr,
        [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30)); });
    EXPECT_EQ(find<NativeButton>(sheet, "kit-confirm-add")->title(), QStringLiteral("Add Fresh Kit"));
    EXPECT_EQ(KitConfirmationPresenter::blockedReason(false, false), std::nullopt);
    // A reason disables the button and adds a label that explains it; clearing the reason has to
    // undo both.
    sheet.setBlockedReason(KitConfirmationPresenter::blockedReason(true, false));
    EXPECT_FALSE(find<NativeButton>(sheet, "kit-confirm-add")->isEnabled());
    EXPECT_TRUE(text(sheet, "kit-confirm-blocked").startsWith("Tessary is checking the connected USB drives."));
    sheet.setBlockedReason(std::nullopt);
    EXPECT_EQ(find(sheet, "kit-confirm-blocked"), nullptr);
    find<NativeButton>(sheet, "kit-confirm-add")->activate();
    EXPECT_EQ(confirms, 1);
    // After an answer, closing the window does not also cancel.
    sheet.reject();
    EXPECT_EQ(cancels, 0);
}

TEST(KitConfirmationSheet, EveryWayOfClosingCancelsOnce)
{
    int cancels = 0;
    // Neither a parent nor a clock is passed, so this also covers the sheet's defaults.
    RecoveryKitConfirmationSheet sheet(
        kitRequest(false), [] {}, [&] { ++cancels; });
    EXPECT_EQ(find<NativeButton>(sheet, "kit-confirm-add")->title(), QStringLiteral("Add Recovery Kit"));
    // The details start closed, and their content doesn't exist until they are opened.
    EXPECT_EQ(find(sheet, "kit-confirm-details-content"), nullptr);
    find<NativeButton>(sheet, "kit-confirm-cancel")->activate();
    // Stands for closing the window after the cancel button has already answered; the count must
    // stay at one.
    sheet.reject();
    EXPECT_EQ(cancels, 1);
}

} // namespace
} // namespace corbelan::testing

namespace corbelan::testing {
namespace {

// Runs the presenter through a cancelled request and then a confirmed one with a USB check in
// between.
TEST(KitConfirmationPresenter, FollowsThePendingCopyAndWaitsForAUSBCheck)
{
    // The services are replaced before make() builds the controller, so the scan returns an empty
    // result instead of looking at real drives.
    PreflightHarness harness;
    harness.services.usbScan = [](const std::optional<TimeMachineStatus> &,
                                  const std::optional<PatcherDownloadOffer> &) { return RecoveryUSBScan{}; };
    // The copy is only started here, never run.
    harness.services.kitOperation = [](const OfflineKit::Context &, const RecoveryKitOperation::Destination &) {
        return std::shared_ptr<RecoveryKitOperation>();
    };
    const auto preflight = harness.make();
    QWidget window;
    // Declared after the controller and the window it refers to, so it is destroyed before them.
    KitConfirmationPresenter presenter(*preflight, &window, [] { return std::optional(offerOfVersion("2.4.1")); });
    EXPECT_EQ(presenter.sheet(), nullptr);
    // The presenter shows, updates and removes its sheet when events run, so a step that expects a
    // change in the sheet needs a turn first.
    const auto turn = [] { QCoreApplication::processEvents(); };

    preflight->requestKitCopy(kitRequest(false));
    turn();
    ASSERT_NE(presenter.sheet(), nullptr);
    EXPECT_TRUE(find<NativeButton>(*presenter.sheet(), "kit-confirm-add")->isEnabled());
    find<NativeButton>(*presenter.sheet(), "kit-confirm-cancel")->activate();
    // The controller drops the request during the press; the sheet itself goes only with the next
    // turn.
    EXPECT_FALSE(preflight->pendingKitCopy().has_value());
    turn();
    EXPECT_EQ(presenter.sheet(), nullptr);

    preflight->requestKitCopy(kitRequest(true));
    turn();
    ASSERT_NE(presenter.sheet(), nullptr);
    // A USB check that starts while the sheet is open: the controller would only drop the
    // request, so the sheet says why and waits.
    preflight->verifyRecoveryUSB(std::nullopt);
    turn();
    EXPECT_FALSE(find<NativeButton>(*presenter.sheet(), "kit-confirm-add")->isEnabled());
    EXPECT_NE(find(*presenter.sheet(), "kit-confirm-blocked"), nullptr);
    // settle() lets the started check finish, and the turn after it lets the sheet see that. It
    // must be the same request that becomes possible again, with no new one made.
    harness.settle();
    turn();
    EXPECT_FALSE(preflight->verifyingRecoveryUSB());
    ASSERT_NE(presenter.sheet(), nullptr);
    // Looked up again, since the sheet may have been drawn anew when the notice went away.
    auto *add = find<NativeButton>(*presenter.sheet(), "kit-confirm-add");
    EXPECT_TRUE(add->isEnabled());
    add->activate();
    EXPECT_FALSE(preflight->pendingKitCopy().has_value());
    // The operation is recorded as soon as the button is pressed. ASSERT guards the next line,
    // which reads through the optional.
    ASSERT_TRUE(preflight->kitOperation().has_value());
    EXPECT_EQ(preflight->kitOperation()->kind, KitOperation::Kind::CopyToUSB);
    turn();
    EXPECT_EQ(presenter.sheet(), nullptr);
}

// A USB check that began on the turn of the press, before the sheet was drawn again: the copy is
// not handed to a controller that would drop it; the sheet stays open and says why.
TEST(KitConfirmationPresenter, APressTheControllerWouldRefuseKeepsTheSheet)
{
    PreflightHarness harness;
    harness.services.usbScan = [](const std::optional<TimeMachineStatus> &,
                                  const std::optional<PatcherDownloadOffer> &) { return RecoveryUSBScan{}; };
    const auto preflight = harness.make();
    QWidget window;
    KitConfirmationPresenter presenter(*preflight, &window, [] { return std::optional(offerOfVersion("2.4.1")); });
    preflight->requestKitCopy(kitRequest(true));
    QCoreApplication::processEvents();
    ASSERT_NE(presenter.sheet(), nullptr);

    // No events may run between these two lines. A turn would let the sheet disable its button
    // first, and the press would no longer reach the check this test is about.
    preflight->verifyRecoveryUSB(std::nullopt);
    find<NativeButton>(*presenter.sheet(), "kit-confirm-add")->activate();
    // The request is kept and nothing has started, so the person can confirm once the check has
    // ended.
    ASSERT_TRUE(preflight->pendingKitCopy().has_value());
    EXPECT_FALSE(preflight->kitOperation().has_value());
    ASSERT_NE(presenter.sheet(), nullptr);
    EXPECT_TRUE(presenter.sheet()->isVisible());
    // The notice is there without another turn, so the press itself must have put it on the sheet.
    EXPECT_NE(find(*presenter.sheet(), "kit-confirm-blocked"), nullptr);
}

} // namespace
} // namespace corbelan::testing
