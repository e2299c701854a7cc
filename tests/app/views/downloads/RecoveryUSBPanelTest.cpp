/*
 * Puts a RecoveryUSBPanel through hand-built states and checks which widgets it shows, what they
 * say and what they ask for. Tests pass a state to setState, look widgets up by object name, and
 * activate the buttons and links under test. Requests made through the panel's actions land in a
 * PanelRecorder, whose counters and lists the test then reads. A new state can replace child
 * widgets, so a lookup made before setState should be repeated after it.
 */
#include "views/downloads/RecoveryUSBPanel.h"

#include "app/views/ViewTesting.h"
#include "app/views/downloads/DownloadsTesting.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QProgressBar>

namespace corbelan::testing {
namespace {

// The panel's actions, recording what they were asked.
struct PanelRecorder
{
    // Every callback captures this recorder by address, so the recorder must outlive the panel and
    // stay where it is. The tests declare it before the panel, which means it is destroyed after
    // it.
    RecoveryUSBPanel::Actions actions()
    {
        RecoveryUSBPanel::Actions actions;
        actions.checkUSB = [this](const std::optional<PatcherDownloadOffer> &) { ++checks; };
        actions.verifyKit = [this](const RecoveryKitFolderReport &kit, const std::optional<QString> &driveID,
                                   const QString &volume) {
            // Joins the three arguments into one string that a test can compare in one go. A
            // missing drive ID is written as empty text: path "/K", no drive and volume "V" give
            // "/K||V".
            verified << kit.path + "|" + driveID.value_or("") + "|" + volume;
        };
        actions.openKitFolder = [this](const QString &folder) {
            opened << folder;
            // An empty optional reports no problem, in contrast to the privacy callback below,
            // which returns a text for the panel to show.
            return std::optional<QString>();
        };
        actions.requestKitCopy = [this](const PendingKitCopy &request) { requests << request; };
        actions.cancelKitOperation = [this] { ++cancels; };
        actions.dismissKitResult = [this] { ++dismissals; };
        // Reads the field at call time, so a test can change the context after the panel has been
        // built.
        actions.kitContext = [this] { return context; };
        actions.saveToFolder = [this] { ++folderSaves; };
        actions.openPrivacySettings = [this] {
            ++privacyOpens;
            return std::optional<QString>(QStringLiteral("Not on this system."));
        };
        actions.openLink = [this](const QString &address) { links << address; };
        return actions;
    }

    int checks = 0;
    QStringList verified;
    QStringList opened;
    QList<PendingKitCopy> requests;
    int cancels = 0;
    int dismissals = 0;
    int folderSaves = 0;
    int privacyOpens = 0;
    QStringList links;
    // Filled from the start so that a kit request can go ahead; resetting it stands for having no
    // plan.
    std::optional<OfflineKit::Context> context = kitContext();
};

// Searches all descendants by type and name and gives null when nothing matches. Hidden widgets
// are found too, so a non-null result proves that the widget exists, not that it can be seen. A
// null QString as the name matches on type alone.
template <typename Widget = QWidget> Widget *find(const QWidget &root, const QString &name)
{
    return root.findChild<Widget *>(name);
}

// The control named `name` that the panel shows; none when it is hidden or missing.
QWidget *shown(const QWidget &root, const QString &name)
{
    auto *widget = root.findChild<QWidget *>(name);
    // isVisibleTo asks whether the widget would be visible if the root were shown. Plain isVisible
    // would be false for every child of a panel that was never shown, as in most of these tests.
    return widget && widget->isVisibleTo(&root) ? widget : nullptr;
}

// A missing label and a blank one both give an empty string, so use find when the difference
// matters.
QString text(const QWidget &root, const QString &name)
{
    const auto *label = find<QLabel>(root, name);
    return label ? label->text() : QString();
}

RecoveryUSBPanel::State scanState(QList<RecoveryUSBReport> drives)
{
    RecoveryUSBPanel::State state;
    state.scan = RecoveryUSBScan{std::move(drives), std::nullopt};
    // The destinations are fixed to disk4 and disk5 whatever drives are passed in, so tests should
    // use those IDs for drives that need a place to put the kit.
    state.destinations = {toolsVolume(QStringLiteral("disk4")), toolsVolume(QStringLiteral("disk5"))};
    return state;
}

TEST(RecoveryUSBPanel, EmptyStatesFollowTheScan)
{
    PanelRecorder recorder;
    IdleController live;
    RecoveryUSBPanel panel(live, panelConfig(), recorder.actions());
    EXPECT_NE(find(panel, "usb-panel"), nullptr);
    EXPECT_TRUE(find<NativeButton>(panel, "usb-check")->isEnabled());
    EXPECT_EQ(find<NativeButton>(panel, "usb-check")->title(), QStringLiteral("Check USB"));
    find<NativeButton>(panel, "usb-check")->activate();
    EXPECT_EQ(recorder.checks, 1);

    RecoveryUSBPanel::State checking;
    checking.verifying = true;
    panel.setState(checking);
    EXPECT_NE(find(panel, "recovery-usb-checking"), nullptr);
    // The button must be gone from the panel's children straight after setState, not merely
    // hidden.
    EXPECT_EQ(find(panel, "usb-check"), nullptr);

    // A drive is listed along with the limitation, which shows that the limitation text still gets
    // the status line.
    RecoveryUSBPanel::State limited = scanState({usbDrive("disk4", "SanDisk")});
    limited.scan->limitation = QStringLiteral("diskutil isn’t available on this system.");
    panel.setState(limited);
    EXPECT_EQ(text(panel, "recovery-usb-status"), QStringLiteral("diskutil isn’t available on this system."));
    EXPECT_EQ(find<NativeButton>(panel, "usb-check")->title(), QStringLiteral("Check Again"));
    panel.setState(scanState({}));
    EXPECT_EQ(text(panel, "recovery-usb-status"),
              QStringLiteral("No external USB drive found. Connect one, then check again."));
}

TEST(RecoveryUSBPanel, BusyMatrix)
{
    const RecoveryUSBReport a = usbDrive("disk4", "Alpha");
    const RecoveryUSBReport b = usbDrive("disk5", "Beta");
    KitOperation finishedOnA = runningCopy("disk4");
    KitCopySuccess success;
    success.folder = QStringLiteral("/Volumes/Tessary/Kit");
    // Setting a result is what turns a running operation into a finished one; the drive it belongs
    // to stays the same.
    finishedOnA.result = KitOperation::Result(success);
    KitOperation failedOnA = runningCopy("disk4");
    RecoveryKitFailure failure;
    failure.kind = RecoveryKitFailure::Kind::Removed;
    failure.message = QStringLiteral("The USB was removed during the copy.");
    failedOnA.result = KitOperation::Result(failure);
    KitOperation folderSave = runningCopy("disk4", RecoveryKitPhase::Copying, KitOperation::Kind::SaveToFolder);
    // A save to a folder belongs to no drive. The panel therefore keeps showing disk4 with its
    // button, but disabled and with the busy line.
    folderSave.driveID.reset();

    const struct
    {
        const char *name;
        std::optional<KitOperation> operation;
        QString shown;      // the drive in the picker
        bool progress;      // the progress block
        bool result;        // a result block
        bool actions;       // the primary button
        bool actionsActive; // enabled
        // False in each row whose operation has no result yet, so the user can't switch drives
        // during a job; true when idle or finished.
        bool pickerEnabled;
        bool busyLine;
    } cases[] = {
        {"idle", std::nullopt, "disk4", false, false, true, true, true, false},
        {"copy on the shown drive", runningCopy("disk4", RecoveryKitPhase::Copying), "disk4", true, false, false, false,
         false, false},
        {"copy on the other drive is shown", runningCopy("disk5", RecoveryKitPhase::Copying), "disk5", true, false,
         false, false, false, false},
        {"folder save", folderSave, "disk4", false, false, true, false, false, true},
        {"copied here", finishedOnA, "disk4", false, true, false, false, true, false},
        {"failed here", failedOnA, "disk4", false, true, true, true, true, false},
    };
    for (const auto &c : cases) {
        // A new panel for each row keeps a drive choice or leftover widget from one row out of the
        // next.
        PanelRecorder recorder;
        IdleController live;
        RecoveryUSBPanel panel(live, panelConfig(), recorder.actions());
        RecoveryUSBPanel::State state = scanState({a, b});
        state.operation = c.operation;
        panel.setState(state);
        const auto *picker = find<QComboBox>(panel, "usb-drive-picker");
        ASSERT_NE(picker, nullptr) << c.name;
        EXPECT_EQ(picker->currentData().toString(), c.shown) << c.name;
        EXPECT_EQ(picker->isEnabled(), c.pickerEnabled) << c.name;
        EXPECT_EQ(find(panel, "kit-progress-block") != nullptr, c.progress) << c.name;
        EXPECT_EQ(find(panel, "kit-completion") != nullptr || find(panel, "kit-failure-panel") != nullptr, c.result)
            << c.name;
        // The button's name carries the drive's ID, so this lookup also checks that the button
        // belongs to the drive shown in the picker.
        const auto *primary = find<NativeButton>(panel, QStringLiteral("usb-primary-") + c.shown);
        EXPECT_EQ(primary != nullptr, c.actions) << c.name;
        // Rows without a primary button skip this, so their actionsActive value is not checked.
        if (primary) {
            EXPECT_EQ(primary->isEnabled(), c.actionsActive) << c.name;
        }
        const auto *check = find<LinkButton>(panel, "usb-check-again");
        // The expected value comes from the state's own busy() rather than a table column, tying
        // the link to the same rule.
        EXPECT_EQ(check->isEnabled(), !state.busy()) << c.name;
        // The line is looked for by its exact text among all labels, so a change of wording in the
        // panel must be made here as well.
        bool busyLine = false;
        for (const QLabel *label : panel.findChildren<QLabel *>())
            busyLine =
                busyLine || label->text() == QStringLiteral("Tessary is working on “Tessary”. Wait for it to finish.");
        EXPECT_EQ(busyLine, c.busyLine) << c.name;
    }
}

TEST(RecoveryUSBPanel, APickSurvivesARescanAndYieldsToARunningJob)
{
    PanelRecorder recorder;
    IdleController live;
    RecoveryUSBPanel panel(live, panelConfig(), recorder.actions());
    const RecoveryUSBReport a = usbDrive("disk4", "Alpha");
    const RecoveryUSBReport b = usbDrive("disk5", "Beta");
    panel.setState(scanState({a, b}));
    auto *picker = find<QComboBox>(panel, "usb-drive-picker");
    picker->setCurrentIndex(1);
    // setCurrentIndex doesn't send activated, which Qt keeps for a choice made by the user, so the
    // test sends it by hand.
    emit picker->activated(1);
    EXPECT_EQ(panel.shownDrive()->id, QStringLiteral("disk5"));
    // The drives come back in reverse order. Beta moves from index 1 to 0, so a choice remembered
    // by index would now give disk4; staying on disk5 shows that it is kept by ID.
    panel.setState(scanState({b, a}));
    EXPECT_EQ(panel.shownDrive()->id, QStringLiteral("disk5"));
    RecoveryUSBPanel::State busy = scanState({b, a});
    // The job's drive takes over the display without erasing the user's choice, which returns once
    // the operation is cleared.
    busy.operation = runningCopy("disk4");
    panel.setState(busy);
    EXPECT_EQ(panel.shownDrive()->id, QStringLiteral("disk4"));
    busy.operation.reset();
    panel.setState(busy);
    EXPECT_EQ(panel.shownDrive()->id, QStringLiteral("disk5"));
}

TEST(RecoveryUSBPanel, AddingAKitAsksForConfirmation)
{
    PanelRecorder recorder;
    IdleController live;
    RecoveryUSBPanel panel(live, panelConfig(), recorder.actions());
    panel.setState(scanState({usbDrive("disk4", "SanDisk")}));
    auto *add = find<NativeButton>(panel, "usb-primary-disk4");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->title(), QStringLiteral("Add Recovery Kit…"));
    add->activate();
    ASSERT_EQ(recorder.requests.size(), 1);
    // This refers into the recorder's list, so it is read before the button is activated again.
    const PendingKitCopy &request = recorder.requests.first();
    EXPECT_FALSE(request.fresh);
    EXPECT_EQ(request.selection.volumeName, QStringLiteral("Tessary"));
    EXPECT_EQ(request.driveName, QStringLiteral("SanDisk"));
    EXPECT_EQ(request.planFor, QStringLiteral("MacBookPro11,3 → macOS Sequoia"));
    EXPECT_EQ(request.requiredBytes, std::nullopt) << "the controller works the space out, off this thread";

    // No plan context asks nothing.
    recorder.context.reset();
    add->activate();
    EXPECT_EQ(recorder.requests.size(), 1);
}

TEST(RecoveryUSBPanel, ProgressShowsFileOneOfOneAndNoStopWhilePreparing)
{
    PanelRecorder recorder;
    IdleController live;
    RecoveryUSBPanel panel(live, panelConfig(), recorder.actions());
    RecoveryUSBPanel::State state = scanState({usbDrive("disk4", "SanDisk")});
    state.operation = runningCopy("disk4", RecoveryKitPhase::Verifying, KitOperation::Kind::Verify);
    // With a total of 100 and no progress added by the test, the bar must describe itself as 0
    // percent.
    state.operation->progress.totalBytes = 100;
    panel.setState(state);
    EXPECT_TRUE(text(panel, "kit-phase").endsWith("file 1 of 1"));
    EXPECT_EQ(find<QWidget>(panel, "kit-progress")->accessibleDescription(), QStringLiteral("0 percent"));
    EXPECT_EQ(find<NativeButton>(panel, "kit-cancel")->title(), QStringLiteral("Stop"));
    find<NativeButton>(panel, "kit-cancel")->activate();
    EXPECT_EQ(recorder.cancels, 1);

    state.operation = runningCopy("disk4", RecoveryKitPhase::Preparing);
    panel.setState(state);
    // Uses shown rather than find, because the panel may either hide these widgets or leave them
    // out.
    EXPECT_EQ(shown(panel, "kit-cancel"), nullptr);
    EXPECT_EQ(shown(panel, "kit-progress"), nullptr);
    EXPECT_EQ(find(panel, "kit-phase-0")->accessibleName(), QStringLiteral("Preparing the kit, in progress"));
    state.operation->progress.phase = RecoveryKitPhase::Completed;
    panel.setState(state);
    EXPECT_EQ(shown(panel, "kit-cancel"), nullptr);
}

TEST(RecoveryUSBPanel, FailureRemediesActAndThePrivacyPaneSaysWhyItDidNotOpen)
{
    PanelRecorder recorder;
    IdleController live;
    RecoveryUSBPanel panel(live, panelConfig(), recorder.actions());
    RecoveryUSBPanel::State state = scanState({usbDrive("disk4", "SanDisk")});
    KitOperation failed = runningCopy("disk4");
    RecoveryKitFailure failure;
    failure.kind = RecoveryKitFailure::Kind::Permission;
    failure.message = QStringLiteral("Tessary couldn’t write to the USB.");
    failed.result = KitOperation::Result(failure);
    state.operation = failed;
    panel.setState(state);
    // The title follows from the failure's kind and differs from the message set above.
    EXPECT_EQ(text(panel, "kit-failure-title"), QStringLiteral("Tessary isn’t allowed to write to this USB"));
    find<NativeButton>(panel, "kit-failure-privacy")->activate();
    testing::deliver();
    EXPECT_EQ(recorder.privacyOpens, 1);
    EXPECT_EQ(text(panel, "kit-failure-privacy-note"), QStringLiteral("Not on this system."));
    find<LinkButton>(panel, "kit-failure-dismiss")->activate();
    EXPECT_EQ(recorder.dismissals, 1);

    failure.kind = RecoveryKitFailure::Kind::VerificationFailed;
    failure.leftFolder = QStringLiteral("/Volumes/Tessary/Kit");
    // A new ID makes this a different operation, so the privacy note from the earlier failure must
    // not carry over to it.
    failed.id = QUuid::createUuid();
    failed.result = KitOperation::Result(failure);
    state.operation = failed;
    panel.setState(state);
    EXPECT_EQ(find(panel, "kit-failure-privacy-note"), nullptr);
    find<LinkButton>(panel, "kit-failure-open")->activate();
    EXPECT_EQ(recorder.opened, QStringList{"/Volumes/Tessary/Kit"});
}

TEST(RecoveryUSBPanel, AFinishedCopyWhoseDriveIsGoneShowsUnderTheEmptyState)
{
    PanelRecorder recorder;
    IdleController live;
    RecoveryUSBPanel panel(live, panelConfig(), recorder.actions());
    KitOperation copied = runningCopy("disk4");
    KitCopySuccess success;
    success.folder = QStringLiteral("/Volumes/Tessary/Kit");
    success.checkedFiles = 4;
    copied.result = KitOperation::Result(success);
    // While the drives are checked again after the copy, the kit can still be opened.
    RecoveryUSBPanel::State state;
    // No scan is set here, and that must not be taken as proof that the drive is gone.
    state.verifying = true;
    state.operation = copied;
    panel.setState(state);
    EXPECT_NE(find(panel, "recovery-usb-checking"), nullptr);
    EXPECT_NE(find(panel, "kit-completion"), nullptr);
    EXPECT_EQ(find(panel, "kit-drive-gone"), nullptr);
    find<NativeButton>(panel, "kit-open-finder")->activate();
    EXPECT_EQ(recorder.opened, QStringList{"/Volumes/Tessary/Kit"});

    // A check that lists no such drive: it was unplugged, and took the kit with it.
    state = scanState({});
    // scanState built a whole new state, so the finished copy has to be put back.
    state.operation = copied;
    panel.setState(state);
    EXPECT_NE(find(panel, "recovery-usb-status"), nullptr);
    EXPECT_NE(find(panel, "kit-completion"), nullptr);
    EXPECT_EQ(find(panel, "kit-verify-again"), nullptr);
    EXPECT_EQ(find(panel, "kit-next-installer"), nullptr);
    EXPECT_EQ(text(panel, "kit-drive-gone"),
              QStringLiteral("“Tessary” is no longer connected. Connect it again to open or check the kit."));
    EXPECT_EQ(find(panel, "kit-open-finder"), nullptr) << "the kit of an unplugged drive can't be opened";
    EXPECT_NE(find(panel, "kit-dismiss"), nullptr);
}

// "Get It" follows the line it belongs to, at every width the panel is given, rather than the
// panel's far edge.
TEST(RecoveryUSBPanel, GetItSitsBesideItsLine)
{
    PanelRecorder recorder;
    IdleController live;
    USBPanelConfig config = panelConfig();
    config.needsOpenCore = true;
    config.offer = offerOfVersion(QStringLiteral("2.4.1"));
    int asked = 0;
    config.getPatcher = [&asked] { ++asked; };
    RecoveryUSBPanel panel(live, config, recorder.actions());
    // A copy without the patcher package, finished on the drive shown.
    KitOperation copied = runningCopy("disk4");
    KitCopySuccess success;
    success.folder = QStringLiteral("/Volumes/Tessary/Kit");
    success.checkedFiles = 4;
    copied.result = KitOperation::Result(success);
    RecoveryUSBPanel::State state = scanState({usbDrive(QStringLiteral("disk4"), QStringLiteral("SanDisk"))});
    state.operation = copied;
    panel.setState(state);
    for (const int width : {420, 640, 900}) {
        // heightForWidth gives -1 when the height doesn't depend on the width; 800 is used then.
        panel.resize(width, panel.heightForWidth(width) > 0 ? panel.heightForWidth(width) : 800);
        panel.show();
        // Lets the layout settle so that the positions read below are those for this width.
        QApplication::processEvents();
        const QWidget *next = find(panel, "kit-next-oclp");
        ASSERT_NE(next, nullptr) << width;
        const auto *line = find<QLabel>(*next, QString());
        auto *get = find<LinkButton>(panel, "kit-next-get-oclp");
        ASSERT_TRUE(line && get) << width;
        EXPECT_EQ(line->text(), QStringLiteral("Offline kit incomplete — OCLP package missing."));
        // Where the text ends, not where its label's box does: a label stretched to the link
        // would put the text's end far from it.
        const QRect text = line->contentsRect();
        // Takes the smaller of the text's width and the label's. A 300-pixel text in a 500-pixel
        // label ends 300 pixels in; in a 200-pixel label it ends at 200.
        const int textEnd = line->mapTo(&panel, text.topLeft()).x()
                            + std::min(line->fontMetrics().horizontalAdvance(line->text()), text.width());
        const int linkStart = get->mapTo(&panel, QPoint(0, 0)).x();
        EXPECT_GE(linkStart, textEnd) << width;
        EXPECT_LE(linkStart - textEnd, Theme::Space::m) << width << ": the link is far from its line";
        get->activate();
    }
    EXPECT_EQ(asked, 3);
}

// A new state while the drive picker's list is open waits for the list to close.
TEST(RecoveryUSBPanel, AnOpenPickerListStaysOpenAcrossANewState)
{
    PanelRecorder recorder;
    IdleController live;
    RecoveryUSBPanel panel(live, panelConfig(), recorder.actions());
    RecoveryUSBPanel::State state = scanState({usbDrive(QStringLiteral("disk4"), QStringLiteral("SanDisk")),
                                               usbDrive(QStringLiteral("disk5"), QStringLiteral("Kingston"))});
    panel.setState(state);
    panel.show();
    // A QPointer turns null when the combo box is destroyed, which lets the test tell when the
    // panel replaces it.
    QPointer<QComboBox> picker = find<QComboBox>(panel, "usb-drive-picker");
    ASSERT_FALSE(picker.isNull());
    picker->showPopup();
    ASSERT_TRUE(picker->view()->isVisible());

    // Changes the state so that the comparison below can't pass on the old one.
    state.destinations = {toolsVolume(QStringLiteral("disk4"))};
    panel.setState(state);
    QCoreApplication::processEvents();
    // Carries out any pending deleteLater now. Otherwise a picker already marked for deletion
    // could still look alive here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(picker.isNull());
    EXPECT_TRUE(picker->view()->isVisible());
    // The panel reports the new state at once, even though drawing it has to wait.
    EXPECT_EQ(panel.state(), state);

    picker->hidePopup();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull()) << "the waiting state is drawn once the list closes";
    EXPECT_NE(find<QComboBox>(panel, "usb-drive-picker"), nullptr);
}

} // namespace
} // namespace corbelan::testing
