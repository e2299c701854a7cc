/*
 * Draws the recovery USB panel from two inputs, a published state and a config, and turns clicks
 * into calls on a set of actions. setState and setConfig compare what arrives with what is held
 * and call rebuild when something differs; rebuild asks shownDrive for a drive and replaces the
 * whole content with either driveView or emptyState. The builders read the held state and leave
 * two pointers for later steps: the picker, whose open list postpones a rebuild, and the result
 * block, which revealResult scrolls to. A click does not alter a job's state here: the action goes
 * out, and its effect comes back as a new state. Answers to opening a folder or the privacy
 * settings are the exception, kept in members so that they outlive the widgets.
 */
#include "views/downloads/RecoveryUSBPanel.h"

#include "design/Announcer.h"
#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/DisclosureButton.h"
#include "design/Divider.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/ScrollAnchors.h"
#include "design/Spinner.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/ThemedLabel.h"
#include "foundation/Error.h"
#include "models/LiveValues.h"
#include "models/PreflightModel.h"
#include "platform/SystemNames.h"
#include "views/common/ClearLayout.h"
#include "views/common/OfficialLinks.h"
#include "views/common/PaneLayout.h"
#include "views/common/PatcherReleaseNote.h"
#include "views/common/PreflightWidgets.h"
#include "views/common/ScreenBinding.h"
#include "views/common/VerdictGlyphs.h"
#include "views/downloads/DownloadsWidgets.h"
#include "views/downloads/KitJobProgressView.h"
#include "views/downloads/RecoveryKitWording.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corbelan {

namespace {

using namespace RecoveryKitWording;

// The inset is a left margin of a wrapping frame, so the line starts further in but still runs to
// the right edge.
QWidget *insetDivider(int inset, QWidget *parent)
{
    auto *frame = new QWidget(parent);
    QVBoxLayout *layout = stacked(frame, 0, QMargins(inset, 0, 0, 0));
    layout->addWidget(new Divider(Qt::Horizontal, frame));
    return frame;
}

// An empty action gives a link that is visible but disabled, so callers can pass on an optional
// callback without testing it first.
LinkButton *commandLink(const QString &title, const QString &identifier, std::function<void()> action, QWidget *parent)
{
    // Read before the move below: afterwards the moved-from function can no longer tell whether it
    // held anything.
    const bool available = static_cast<bool>(action);
    auto *link = new LinkButton(title, LinkButton::Kind::Command, identifier, std::move(action), parent);
    link->setEnabled(available);
    return natural(link);
}

// The same contract as commandLink, for a push button. A caller with further reasons to block the
// button must only disable it afterwards; enabling it would also revive a button that has no
// action.
NativeButton *nativeButton(const QString &title, NativeButton::Role role, const QString &identifier,
                           std::function<void()> action, QWidget *parent)
{
    const bool available = static_cast<bool>(action);
    auto *button = new NativeButton(title, role, identifier, std::move(action), parent);
    button->setEnabled(available);
    return natural(button);
}

// The plan needs OpenCore, this version reviewed no package of its release, and the drive's kit
// lacks one.
bool lacksUnreviewedPackage(const USBKitFinding &kit, const USBPanelConfig &config)
{
    // An offer rules this out, because a package is then at hand. The report is tested before
    // includesPatcher is read, since an incomplete kit may come without one.
    return config.packageUnreviewed && !config.offer && kit.kind == USBKitFinding::Kind::Incomplete && kit.report
           && !kit.report->includesPatcher;
}

// The kit folder the drive's "Open" action shows; empty when it offers none.
QString openedKit(const RecoveryUSBSummary &summary)
{
    // A copy, so that the primary action can be put in front: when the primary and a secondary
    // action both open a kit, the path of the primary one is returned.
    QList<USBKitAction> actions = summary.secondary;
    if (summary.primary)
        actions.prepend(*summary.primary);
    for (const USBKitAction &action : std::as_const(actions)) {
        if (action.kind == USBKitAction::Kind::OpenKit && action.kit)
            return action.kit->path;
    }
    return {};
}

// Used for a job's one-line result and for the next steps after a copy, so a change of font here
// shows in both.
QWidget *lineWidget(const Line &line, int glyphSize, const DynamicColor &color, QWidget *parent)
{
    return glyphLine(line.mark, line.tone, glyphSize, line.text, Theme::Font::supporting(), color, line.id, parent);
}

// The outcome's controls take the place of the job's "Cancel": a job that ends leaves the focus on
// what its outcome offers.
void takeOverFromCancel(QWidget *controls)
{
    // The search covers the descendants that exist at this moment, at any depth, so this must be
    // called after the last control has been added to the row.
    for (QWidget *control : controls->findChildren<QWidget *>()) {
        // A control that takes no focus, such as a plain label, cannot stand in for the button
        // that had it.
        if (control->focusPolicy() != Qt::NoFocus)
            KeptWidgets::standInFor(control, {QStringLiteral("kit-cancel")});
    }
}

// Whether two configs say the same of the plan. Their actions are made afresh by each drawing of
// the embedding screen and call the same operations: only whether one is offered counts.
bool sameSettings(const USBPanelConfig &a, const USBPanelConfig &b)
{
    // The callbacks are compared by presence because std::function has no equality between two
    // functions. The picked drive is left out, as setConfig looks at it on its own. A new config
    // field that changes the drawing must be added here, or a change to it would be stored without
    // being drawn.
    return a.targetName == b.targetName && a.targetChosen == b.targetChosen && a.needsOpenCore == b.needsOpenCore
           && a.modelId == b.modelId && a.manual == b.manual && a.host == b.host && a.offer == b.offer
           && a.packageUnreviewed == b.packageUnreviewed && a.patcherAvailable == b.patcherAvailable
           && bool(a.getPatcher) == bool(b.getPatcher) && a.installerHint == b.installerHint
           && bool(a.showInstallerStep) == bool(b.showInstallerStep) && bool(a.drivePicked) == bool(b.drivePicked);
}

} // namespace

// Takes a snapshot of the model. The job passes through controlsOf instead of going in as
// published, and setState compares whole snapshots, so whatever is put in here decides how often
// the panel is rebuilt.
RecoveryUSBPanel::State RecoveryUSBPanel::State::from(const PreflightModel &preflight)
{
    std::optional<KitOperation> job;
    if (preflight.kitOperation())
        job = controlsOf(*preflight.kitOperation());
    return State{preflight.recoveryUSB(), preflight.verifyingRecoveryUSB(), job, preflight.usbDestinations(),
                 preflight.recheckedUSB()};
}

// The selection is initialised from m_config and not from the parameter, which has been moved from
// by then; this needs m_config to be declared before m_selectedDrive in the class. The model is
// held for the progress view and must outlive the panel. The constructor already draws once, with
// the default state, before any setState.
RecoveryUSBPanel::RecoveryUSBPanel(PreflightModel &live, USBPanelConfig config, Actions actions, QWidget *parent,
                                   const DownloadsStyle &style)
    : QWidget(parent)
    , m_live(live)
    , m_config(std::move(config))
    , m_actions(std::move(actions))
    , m_style(style)
    , m_selectedDrive(m_config.pickedDrive)
    , m_binding(new ScreenBinding(this))
    , m_kept(this)
{
    // This action and openLink are called further down without a test, and calling an empty
    // std::function throws, so both get a fallback here. The other actions may stay empty: their
    // controls are disabled or their handlers return early.
    if (!m_actions.openPrivacySettings)
        m_actions.openPrivacySettings = &OfficialLinks::openFilesAndFoldersPrivacy;
    if (!m_actions.openLink)
        m_actions.openLink = [](const QString &address) { ExternalLink::open(address); };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // This widget and its layout stay for the life of the panel; rebuild exchanges only what lies
    // inside the layout, so the surface around it is made once.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("usb-panel"));
    m_layout = stacked(content, 0);
    outer->addWidget(groupedSurface(content, this));
    rebuild();
}

// Wires a panel to the model: each model operation becomes an action, and the model's signals lead
// back to setState. The lambdas capture the model by reference, so it must outlive the panel. The
// kit context and the folder save come from the caller; with an empty kitContext, a click that
// asks for a copy does nothing.
RecoveryUSBPanel *RecoveryUSBPanel::forModel(PreflightModel &preflight, USBPanelConfig config,
                                             std::function<std::optional<OfflineKit::Context>()> kitContext,
                                             std::function<void()> saveToFolder, QWidget *parent)
{
    Actions actions;
    actions.checkUSB = [&preflight](const std::optional<PatcherDownloadOffer> &offer) {
        preflight.verifyRecoveryUSB(offer);
    };
    actions.verifyKit = [&preflight](const RecoveryKitFolderReport &kit, const std::optional<QString> &driveID,
                                     const QString &volumeName) { preflight.verifyKit(kit, driveID, volumeName); };
    actions.openKitFolder = [&preflight](const QString &folder) { return preflight.openKitFolder(folder); };
    actions.requestKitCopy = [&preflight](const PendingKitCopy &request) { preflight.requestKitCopy(request); };
    actions.cancelKitOperation = [&preflight] { preflight.cancelKitOperation(); };
    actions.dismissKitResult = [&preflight] { preflight.dismissKitResult(); };
    actions.kitContext = std::move(kitContext);
    actions.saveToFolder = std::move(saveToFolder);
    auto *panel = new RecoveryUSBPanel(preflight, std::move(config), std::move(actions), parent);
    // The scan and the USB check, the kit job, and the storage reading the destinations come from.
    panel->binding()
        .follow(preflight, &PreflightModel::connectedUSBChanged)
        .follow(preflight, &PreflightModel::kitJobsChanged)
        .follow(preflight, &PreflightModel::readingsChanged);
    // The binding is given a way to read a State and a way to deliver it. Signals may come more
    // often than the State changes, and setState drops the repeats.
    panel->binding().draw<State>([&preflight] { return State::from(preflight); },
                                 [panel](const State &state) { panel->setState(state); });
    // The constructor drew only the default state, so the model's present one, perhaps with a job
    // already running, is asked for now instead of at the next signal.
    panel->binding().redraw();
    return panel;
}

// The way in for everything the model publishes. Builders read m_state, so it is replaced before
// rebuild is called.
void RecoveryUSBPanel::setState(const State &state)
{
    // An equal state leaves the widgets alone, and with them the focus and the scroll position.
    if (state == m_state)
        return;
    // A new job or a cleared result leaves nothing for an earlier answer to explain.
    if (!state.operation || !m_state.operation || state.operation->id != m_state.operation->id) {
        // For example, a folder answer given under job 7 survives further states of job 7 and goes
        // when job 8 or no job arrives. With no job on either side, any changed state clears it
        // too, so an answer under a drive's own actions lasts until the next change.
        m_privacyProblem.reset();
        m_folderAnswer.reset();
    }
    m_state = state;
    rebuild();
}

// Takes over the plan and the embedding screen's pick. The comparison has to come first, because
// the config is moved into the member further down.
void RecoveryUSBPanel::setConfig(USBPanelConfig config)
{
    bool same = sameSettings(config, m_config);
    // The embedding screen keeps the pick: a panel made anew starts from it, and a pick it changed
    // is shown.
    if (config.pickedDrive && config.pickedDrive != m_selectedDrive) {
        // The test is against the current selection, not the previous config. A pick of drive B
        // made in this panel and handed back as B therefore causes no redraw, while a config that
        // says C moves the panel to C. A config without a pick leaves the selection as it was.
        m_selectedDrive = config.pickedDrive;
        same = false;
    }
    // Stored even when nothing is redrawn, so handlers that read m_config on a click, such as the
    // USB check and the report of a pick, use the newest one. Links built with a copy of a
    // callback keep that copy until the next rebuild.
    m_config = std::move(config);
    // The embedding screen hands a config on each of its drawings; the panel is drawn again only
    // when the plan says something new, so the controls in it keep their focus.
    if (!same)
        rebuild();
}

// Gives the drive to draw, or nothing when there is no scan, the scan carries a limitation, or no
// drive qualifies. Nothing sends rebuild to emptyState.
std::optional<RecoveryUSBReport> RecoveryUSBPanel::shownDrive() const
{
    const std::optional<RecoveryUSBScan> &scan = m_state.shownScan();
    if (!scan || scan->limitation)
        return std::nullopt;
    // The qualifier is needed: inside the class the bare name would find this method. The job goes
    // in along with the selection, so both can weigh on which drive is chosen.
    const auto index = corbelan::shownDrive(scan->drives, m_state.operation, m_selectedDrive);
    if (!index)
        return std::nullopt;
    // Returned by value, so the builders and the click handlers do not depend on the list in
    // m_state, which the next state replaces.
    return scan->drives.at(*index);
}

// Joins the plan from the config with the destinations from the state, anew for each driveView, so
// the summary follows a change in either. Without an offer the required version is left unset.
RecoveryUSBSummary::Context RecoveryUSBPanel::summaryContext() const
{
    RecoveryUSBSummary::Context context;
    // Without a target the summary names no release.
    context.targetName = m_config.targetChosen ? std::optional<QString>(m_config.targetName) : std::nullopt;
    context.needsOpenCore = m_config.needsOpenCore;
    context.modelId = m_config.modelId;
    if (m_config.offer)
        context.requiredPatcherVersion = m_config.offer->version;
    context.patcherAvailable = m_config.patcherAvailable;
    context.destinations = m_state.destinations;
    return context;
}

// Installed by header on the popup window of the picker. A hide matters only if rebuild was put
// off in the meantime. The rebuild is queued because it replaces the picker whose popup is still
// handling this event, and the queued call is dropped if the panel is destroyed first.
bool RecoveryUSBPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The picker's list closed: draw what arrived while it was open, once the closing is done.
    if (event->type() == QEvent::Hide && m_redrawWaiting && m_picker && watched == m_picker->view()->window())
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
    // The event is passed on in every case, so the popup closes as usual.
    return QWidget::eventFilter(watched, event);
}

// Replaces the content as a whole. The new widgets are built while the old ones still exist, then
// the layout is cleared and refilled, all between beginRedraw and endRedraw, so that KeptWidgets
// can carry over from the old controls to the new. revealResult comes last, when the result block
// has its place in the layout.
void RecoveryUSBPanel::rebuild()
{
    // Rebuilding would close the picker's open list under the person choosing from it.
    if (m_picker && m_picker->view()->isVisible()) {
        // Only a flag is needed: the new state or config is already stored, so three changes
        // during an open list end in one rebuild that draws the latest.
        m_redrawWaiting = true;
        return;
    }
    m_redrawWaiting = false;
    // The old picker is about to be removed, and header makes a new one only when two or more
    // drives are listed. Until then the test above and eventFilter must not act on the old one.
    m_picker = nullptr;
    m_kept.beginRedraw();
    // Cleared so that the builders can report through it: still null after building means that no
    // outcome was drawn.
    m_resultBlock = nullptr;
    const std::optional<RecoveryUSBReport> drive = shownDrive();
    QWidget *content = drive ? driveView(*drive) : emptyState();
    clearLayout(m_layout);
    m_layout->addWidget(content);
    showLaidOut(m_layout);
    m_kept.endRedraw();
    revealResult(drive.has_value());
}

// Scrolls to a job's outcome when it first appears and once more when it moves into the drive
// view, but not on other rebuilds, which would pull the page away from someone reading elsewhere.
void RecoveryUSBPanel::revealResult(bool inDriveView)
{
    if (!m_resultBlock || !m_state.operation) {
        // The job's identifier is kept while this flag falls back. If the same outcome returns in
        // a drive view it is scrolled to again; if it returns in the empty state it is not.
        m_resultInDriveView = false;
        return;
    }
    // The outcome shows where the progress was, or below the drive's rows once the rescan after the
    // job lists the drive again: either way the page may have moved it out of view.
    const bool reveal = m_revealedJob != m_state.operation->id || (inDriveView && !m_resultInDriveView);
    // Example: job 5 ends while no drive is shown, so its outcome is scrolled to and the flag
    // becomes false. The rescan then shows a drive, the flag goes from false to true, and it is
    // scrolled to a second time. Later rebuilds for job 5 find both values unchanged and do
    // nothing.
    m_revealedJob = m_state.operation->id;
    m_resultInDriveView = inDriveView;
    // Queued so that the layout can settle before positions are used. Another rebuild may replace
    // the block before the call runs, which is why the block is tested inside.
    if (reveal)
        QMetaObject::invokeMethod(
            this,
            [block = m_resultBlock] {
                if (block)
                    bringIntoView(block);
            },
            Qt::QueuedConnection);
}

// Opens a folder and keeps the reply. The text in `where` names the place the reply belongs to;
// actions, failureView and completion each look it up with the same text, so the two sides must be
// changed together.
void RecoveryUSBPanel::openFolder(const QString &folder, const QString &where)
{
    if (!m_actions.openKitFolder)
        return;
    // The reply is stored in a member, since the widgets do not survive a rebuild. keepAnswer
    // tells whether there is something new to draw.
    if (keepAnswer(m_folderAnswer, where, folder, m_actions.openKitFolder(folder)))
        rebuild();
}

// Wraps openFolder for a button. Without an action it returns an empty function, which
// nativeButton and commandLink turn into a disabled control.
std::function<void()> RecoveryUSBPanel::opening(const QString &folder, const QString &where)
{
    if (!m_actions.openKitFolder)
        return {};
    // Folder and place are copied, because the click comes long after the builder's arguments are
    // gone.
    return [this, folder, where] { openFolder(folder, where); };
}

// Uses isOn, the same test by which driveView recognises its own job, so an outcome is never drawn
// both with its drive and again below it.
bool RecoveryUSBPanel::driveListed(const KitOperation &operation) const
{
    const std::optional<RecoveryUSBScan> &scan = m_state.shownScan();
    return scan
           && std::any_of(scan->drives.cbegin(), scan->drives.cend(),
                          [&operation](const RecoveryUSBReport &drive) { return operation.isOn(drive); });
}

// Gives the outcome of a finished job whose drive is not in the list, or null when there is no
// job, it saved to a folder, it has no result yet, or its drive is listed. Callers add nothing on
// null. An early return leaves m_resultBlock as driveView may have set it.
QWidget *RecoveryUSBPanel::outcomeOfAnotherDrive()
{
    const std::optional<KitOperation> &operation = m_state.operation;
    if (!operation || operation->kind == KitOperation::Kind::SaveToFolder || !operation->result
        || driveListed(*operation))
        return nullptr;
    // No summary is passed: the drive is not in the scan, so nothing current is known about its
    // contents.
    m_resultBlock = resultView(*operation->result, *operation, std::nullopt);
    // A check's one line says nothing of where the kit went: say so, as a copy's outcome does.
    if (resultLine(*operation->result) && driveGone(*operation)) {
        auto *block = new QWidget;
        QVBoxLayout *layout = stacked(block, Theme::Space::xs);
        layout->addWidget(m_resultBlock);
        layout->addWidget(
            supportingLabel(driveGoneLine(operation->volumeName), block, QStringLiteral("kit-drive-gone")));
        // The wrapper replaces the line as the result block, so scrolling brings the note into
        // view together with the line.
        m_resultBlock = block;
    }
    return m_resultBlock;
}

// Stricter than a drive merely not being listed. While a check runs, or when the scan was limited,
// a missing entry proves nothing, so the answer is false; the same goes for a job without a drive
// identifier.
bool RecoveryUSBPanel::driveGone(const KitOperation &operation) const
{
    return operation.driveID && m_state.scan && !m_state.verifying && !m_state.scan->limitation
           && !driveListed(operation);
}

// True only for a copy that succeeded on this drive. A failure or a verification gives false, so
// the usual actions stay available below its outcome.
bool RecoveryUSBPanel::completedHere(const RecoveryUSBReport &drive) const
{
    const std::optional<KitOperation> &operation = m_state.operation;
    return operation && operation->isOn(drive) && operation->result
           && std::holds_alternative<KitCopySuccess>(*operation->result);
}

// The check button of the empty state. It is made without a parent and gets one from the layout it
// is added to. The offer is read from m_config on the click, so a config that arrived without a
// redraw still counts.
QWidget *RecoveryUSBPanel::checkButton(const QString &title)
{
    auto *button =
        nativeButton(m_state.checking() ? QStringLiteral("Checking…") : title, NativeButton::Role::Secondary,
                     QStringLiteral("usb-check"),
                     m_actions.checkUSB ? std::function<void()>([this] { m_actions.checkUSB(m_config.offer); })
                                        : std::function<void()>(),
                     nullptr);
    // Only ever disables, so a button that has no checkUSB action is not switched on by an idle
    // state.
    if (m_state.checking() || m_state.busy())
        button->setEnabled(false);
    return button;
}

// Covers three cases in this order: a check is running, a scan has ended without a drive to show,
// and no scan has been made yet. The first one offers no button, since a check is already under
// way.
QWidget *RecoveryUSBPanel::emptyState()
{
    auto *view = new QWidget;
    const int inset = Theme::Space::l;
    QVBoxLayout *layout = stacked(view, Theme::Space::s, QMargins(inset, inset, inset, inset));
    if (m_state.checking()) {
        layout->addWidget(spinnerLine(m_style.smallSpinner,
                                      QStringLiteral("Checking drives and verifying recovery-kit checksums… Nothing is "
                                                     "changed."),
                                      Theme::Font::body(), QStringLiteral("recovery-usb-checking"), view));
    } else if (const std::optional<RecoveryUSBScan> &scan = m_state.shownScan()) {
        // A limitation wins over the sentence that no drive was found: a scan that was held back
        // cannot say that nothing is connected.
        layout->addWidget(textLabel(
            scan->limitation.value_or(QStringLiteral("No external USB drive found. Connect one, then check again.")),
            Theme::Font::body(), Theme::Color::text, view, QStringLiteral("recovery-usb-status")));
        layout->addWidget(checkButton(QStringLiteral("Check Again")), 0, Qt::AlignLeft);
    } else {
        layout->addWidget(headingLabel(QStringLiteral("Check your USB"), Theme::Font::rowTitle(), view));
        layout->addWidget(supportingLabel(QStringLiteral("Tessary reads the drive’s layout and files to see what’s "
                                                         "already there. Nothing is changed."),
                                          view));
        layout->addWidget(checkButton(QStringLiteral("Check USB")), 0, Qt::AlignLeft);
    }
    // Explains the disabled check button while a job runs. During a check the spinner line above
    // already does so.
    if (m_state.busy() && !m_state.checking())
        layout->addWidget(makeFactLabel(Fact(busyLine(m_state.operation), true), view));
    // A job's outcome must stay visible when its drive was the only one and has left, so the empty
    // state shows it as well.
    if (QWidget *outcome = outcomeOfAnotherDrive())
        layout->addWidget(outcome);
    return view;
}

// Lays out one drive from top to bottom: header, overview, status rows, then the job, the actions
// and the technical details. The summary is made once and handed to each part, so they agree with
// one another.
QWidget *RecoveryUSBPanel::driveView(const RecoveryUSBReport &drive)
{
    const bool busy = m_state.busy();
    const RecoveryUSBSummary summary = RecoveryUSBSummary::make(drive, summaryContext());
    const std::optional<KitOperation> &operation = m_state.operation;
    const bool onThisDrive = operation && operation->isOn(drive);

    auto *view = new QWidget;
    QVBoxLayout *layout = stacked(view, 0);
    layout->addWidget(header(drive, busy));
    layout->addWidget(overview(summary, drive));
    layout->addWidget(new Divider(Qt::Horizontal, view));
    for (qsizetype index = 0; index < summary.rows.size(); ++index) {
        // Dividers go between rows only: three rows get two inset lines, while the full-width
        // lines above and below close the block.
        if (index > 0)
            layout->addWidget(insetDivider(m_style.rowDividerInset, view));
        layout->addWidget(statusRow(summary.rows.at(index), summary, drive));
    }
    layout->addWidget(new Divider(Qt::Horizontal, view));

    auto *bottom = new QWidget(view);
    const int inset = Theme::Space::l;
    QVBoxLayout *bottomLayout = stacked(bottom, Theme::Space::s, QMargins(inset, inset, inset, inset));
    // A job that saves to a folder gets neither progress nor outcome here, the same exclusion that
    // outcomeOfAnotherDrive makes.
    if (onThisDrive && operation->kind != KitOperation::Kind::SaveToFolder) {
        // A job that no longer runs must hold a result, because the other branch reads it without
        // a test.
        if (operation->isRunning())
            bottomLayout->addWidget(progressView(*operation));
        else {
            m_resultBlock = resultView(*operation->result, *operation, summary);
            bottomLayout->addWidget(m_resultBlock);
        }
    }
    // The actions give way in two cases: a job running on this drive, whose progress view stands
    // here, and a finished copy, whose completion has its own buttons. A job on another drive
    // leaves them in place but disabled, with the reason above them.
    if (!(onThisDrive && busy) && !completedHere(drive))
        bottomLayout->addWidget(actions(summary, drive, busy));
    // Whether the details are open is kept in the panel and not in the button, so it survives
    // rebuilds and carries over to another drive. A toggle rebuilds the panel, and the details are
    // built only while they are open.
    auto *disclosure = new DisclosureButton(QStringLiteral("Technical Details"), m_detailsExpanded,
                                            QStringLiteral("usb-details-") + drive.id, bottom);
    connect(disclosure, &DisclosureButton::toggled, this, [this](bool expanded) {
        m_detailsExpanded = expanded;
        rebuild();
    });
    bottomLayout->addWidget(disclosure, 0, Qt::AlignLeft);
    if (m_detailsExpanded)
        bottomLayout->addWidget(technicalDetails(drive, summary));
    layout->addWidget(bottom);
    // A job's outcome stays with its own drive: one that left, or whose identifier another volume
    // took, is told apart below the drive shown, whatever else is listed.
    if (QWidget *outcome = outcomeOfAnotherDrive()) {
        layout->addWidget(new Divider(Qt::Horizontal, view));
        auto *other = new QWidget(view);
        other->setObjectName(QStringLiteral("usb-other-drive-outcome"));
        stacked(other, 0, QMargins(inset, inset, inset, inset))->addWidget(outcome);
        layout->addWidget(other);
    }
    return view;
}

// Shows the drive's title, or a picker from two drives on, with the link to check again and the
// line about the host.
QWidget *RecoveryUSBPanel::header(const RecoveryUSBReport &drive, bool busy)
{
    auto *block = new QWidget;
    QVBoxLayout *layout =
        stacked(block, Theme::Space::xxs, QMargins(Theme::Space::l, Theme::Space::m, Theme::Space::l, Theme::Space::m));
    QWidget *row = nullptr;
    QHBoxLayout *rowLayout = rowIn(row, Theme::Space::m, block);
    // The scan is read without a test: driveView is built only for a drive that shownDrive took
    // from it.
    const QList<RecoveryUSBReport> &drives = m_state.shownScan()->drives;
    if (drives.size() < 2) {
        rowLayout->addWidget(
            headingLabel(driveTitle(drive), Theme::Font::rowTitle(), row, QStringLiteral("usb-drive-name")), 1,
            Qt::AlignVCenter);
    } else {
        auto *picker = new QComboBox(row);
        picker->setObjectName(QStringLiteral("usb-drive-picker"));
        picker->setAccessibleName(QStringLiteral("USB drive"));
        // The identifier travels as item data, because two drives can have the same title; the
        // current entry is then found by it and not by its text.
        for (const RecoveryUSBReport &listed : drives)
            picker->addItem(driveTitle(listed), listed.id);
        picker->setCurrentIndex(picker->findData(drive.id));
        picker->setEnabled(!busy);
        // QComboBox emits activated only when a person chooses, not for setCurrentIndex above, so
        // drawing the picker never counts as a pick.
        connect(picker, &QComboBox::activated, this, [this, picker](int index) {
            // The pick is stored before anything else, since rebuild replaces this picker. The
            // callback below therefore reads m_selectedDrive and not the picker. By the time the
            // embedding screen hears of it the panel already shows the drive, so a config that
            // returns the same pick changes nothing.
            m_selectedDrive = picker->itemData(index).toString();
            rebuild();
            if (m_config.drivePicked)
                m_config.drivePicked(*m_selectedDrive);
        });
        // The popup is a window of its own, and its hiding is what eventFilter waits for, so the
        // filter goes there and not on the combo box.
        picker->view()->window()->installEventFilter(this);
        m_picker = picker;
        rowLayout->addWidget(picker, 0, Qt::AlignVCenter);
        rowLayout->addStretch(1);
    }
    if (m_state.checking()) {
        auto *spinner = new Spinner(row);
        spinner->setFixedSize(m_style.stepCircle, m_style.stepCircle);
        // Hidden from assistive technology because the link beside it already reads “Checking…”.
        markDecorative(spinner);
        rowLayout->addWidget(spinner, 0, Qt::AlignVCenter);
    }
    auto *check = commandLink(m_state.checking() ? QStringLiteral("Checking…") : QStringLiteral("Check Again"),
                              QStringLiteral("usb-check-again"),
                              m_actions.checkUSB ? std::function<void()>([this] { m_actions.checkUSB(m_config.offer); })
                                                 : std::function<void()>(),
                              row);
    // The controller would only note the check for later: say so by disabling it.
    if (m_state.checking() || busy)
        check->setEnabled(false);
    rowLayout->addWidget(check, 0, Qt::AlignVCenter);
    layout->addWidget(row);
    layout->addWidget(supportingLabel(hostLine(m_config), block, QStringLiteral("usb-host-line")));
    return block;
}

// Two lines: what is on the drive and what to do next, both worded by the summary. The check mark
// needs no condition, since this is built only for a drive in the scan.
QWidget *RecoveryUSBPanel::overview(const RecoveryUSBSummary &summary, const RecoveryUSBReport &drive)
{
    auto *block = new QWidget;
    QVBoxLayout *layout =
        stacked(block, Theme::Space::xs, QMargins(Theme::Space::l, 0, Theme::Space::l, Theme::Space::m));

    QWidget *connected = nullptr;
    QHBoxLayout *connectedRow = rowIn(connected, Theme::Space::s, block);
    connectedRow->addWidget(new StatusGlyph(GlyphMark::Check, Tone::Positive, m_style.overviewGlyph, connected), 0,
                            Qt::AlignVCenter);
    connectedRow->addWidget(new ThemedLabel(QStringLiteral("USB connected"), Theme::Font::label(), Theme::Color::text,
                                            ThemedLabel::Wrap::Off, connected),
                            0, Qt::AlignVCenter);
    connectedRow->addWidget(supportingLabel(QStringLiteral("On it: ") + summary.contents, connected,
                                            QStringLiteral("usb-contents-") + drive.id),
                            1, Qt::AlignVCenter);
    layout->addWidget(connected);

    QWidget *next = nullptr;
    QHBoxLayout *nextRow = rowIn(next, Theme::Space::s, block);
    nextRow->addWidget(new ThemedLabel(QStringLiteral("NEXT"), Theme::Font::eyebrow(), Theme::Color::accent,
                                       ThemedLabel::Wrap::Off, next),
                       0, Qt::AlignVCenter);
    nextRow->addWidget(textLabel(summary.nextStep, Theme::Font::bodyMedium(), Theme::Color::text, next,
                                 QStringLiteral("usb-next-") + drive.id),
                       1, Qt::AlignVCenter);
    layout->addWidget(next);
    return block;
}

// One row of the summary: a glyph column, then title, value and detail, with a link below where
// the row calls for one. Title and value share a line, the value at the right in the colour of the
// row's tone.
QWidget *RecoveryUSBPanel::statusRow(const USBSummaryRow &row, const RecoveryUSBSummary &summary,
                                     const RecoveryUSBReport &drive)
{
    auto *block = new QWidget;
    QHBoxLayout *layout = rowLayout(Theme::Space::m);
    block->setLayout(layout);
    layout->setContentsMargins(Theme::Space::l, Theme::Space::s + 2, Theme::Space::l, Theme::Space::s + 2);

    auto *glyphColumn = new QWidget(block);
    // A fixed width keeps the texts of the rows aligned, whichever glyph stands beside them.
    glyphColumn->setFixedWidth(m_style.rowGlyphColumn);
    QVBoxLayout *glyphLayout = stacked(glyphColumn, 0, QMargins(0, 1, 0, 0));
    glyphLayout->addWidget(new StatusGlyph(summaryRowMark(row), row.tone, m_style.rowGlyph, glyphColumn), 0,
                           Qt::AlignHCenter);
    glyphLayout->addStretch(1);
    layout->addWidget(glyphColumn, 0, Qt::AlignTop);

    auto *column = new QWidget(block);
    QVBoxLayout *columnLayout = stacked(column, 2);
    auto *text = new QWidget(column);
    text->setObjectName(QStringLiteral("usb-row-") + rowWord(row.kind) + QLatin1Char('-') + drive.id);
    // The three labels are joined into one spoken name on their container: title A, value B and
    // detail C read “A: B. C”.
    text->setAccessibleName(row.title + QStringLiteral(": ") + row.value + QStringLiteral(". ") + row.detail);
    QVBoxLayout *textLayout = stacked(text, 2);
    QWidget *line = nullptr;
    QHBoxLayout *lineLayout = rowIn(line, Theme::Space::s, text);
    lineLayout->addWidget(textLabel(row.title, Theme::Font::rowTitle(), Theme::Color::text, line), 1, Qt::AlignTop);
    auto *value = textLabel(row.value, Theme::Font::label(), Theme::Color::tone(row.tone), line);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lineLayout->addWidget(value, 0, Qt::AlignTop);
    textLayout->addWidget(line);
    textLayout->addWidget(supportingLabel(row.detail, text));
    columnLayout->addWidget(text);
    // A kit that lacks the package this version reviewed none of: where OCLP comes from instead.
    if (row.kind == USBSummaryRow::Kind::Kit && lacksUnreviewedPackage(summary.kit, m_config))
        columnLayout->addWidget(
            patcherReleaseNote(Fact(QString::fromUtf8(OfficialLinks::noReviewedPatcherPackage), true,
                                    QStringLiteral("usb-kit-no-reviewed-package-") + drive.id),
                               QStringLiteral("usb-kit-oclp-releases-") + drive.id, m_actions.openLink, column));
    // Nothing to check with OCLP on a drive without an EFI partition.
    const bool noEFI = summary.openCore.kind == USBOpenCoreFinding::Kind::Missing && summary.openCore.noEFIPartition;
    // The guide is left out once the finding is positive, as there is nothing more to check. The
    // handler holds its own copy of openLink and calls it untested, which the fallback set in the
    // constructor allows.
    if (row.kind == USBSummaryRow::Kind::OpenCore && row.tone != Tone::Positive && !noEFI) {
        columnLayout->addWidget(
            natural(new LinkButton(
                QStringLiteral("How to check with OCLP"), LinkButton::Kind::External,
                QStringLiteral("usb-opencore-guide-") + drive.id,
                [open = m_actions.openLink] { open(QString::fromLatin1(OfficialLinks::oclpBoot)); }, column)),
            0, Qt::AlignLeft);
    }
    layout->addWidget(column, 1);
    return block;
}

// Explanations come first, then at most one hint, then the buttons, so the reason for a disabled
// button stands above it.
QWidget *RecoveryUSBPanel::actions(const RecoveryUSBSummary &summary, const RecoveryUSBReport &drive, bool busy)
{
    auto *block = new QWidget;
    QVBoxLayout *layout = stacked(block, Theme::Space::s);
    const std::optional<KitOperation> &operation = m_state.operation;
    const bool onThisDrive = operation && operation->isOn(drive);
    // Names the other drive's job. For a job on this drive driveView leaves this block out, so
    // that case needs no line here.
    if (busy && !onThisDrive)
        layout->addWidget(makeFactLabel(Fact(busyLine(operation), true), block));
    if (const auto reason = waitReason(m_state.checking(), busy))
        layout->addWidget(makeFactLabel(Fact(*reason, true, QStringLiteral("usb-wait-") + drive.id), block));
    if (summary.note)
        layout->addWidget(makeFactLabel(Fact(*summary.note, true, QStringLiteral("usb-note-") + drive.id), block));

    // Captures by reference, which is fine because it is called only within this method. The “Show
    // Me” link appears only when the config can lead to the installer step.
    const auto hintRow = [&](const QString &text) {
        QWidget *row = nullptr;
        QHBoxLayout *rowLayout = rowIn(row, Theme::Space::s, block);
        rowLayout->addWidget(makeFactLabel(Fact(text, true), row), 1, Qt::AlignVCenter);
        if (m_config.showInstallerStep)
            rowLayout->addWidget(commandLink(QStringLiteral("Show Me"),
                                             QStringLiteral("usb-installer-step-") + drive.id,
                                             m_config.showInstallerStep, row),
                                 0, Qt::AlignVCenter);
        layout->addWidget(row);
    };
    // The two hints exclude each other by the kind of installer finding. The first one speaks of
    // the installer step, so it needs a way to get there; the second can stand without the link.
    if (summary.installer.kind == USBInstallerFinding::Kind::Mismatch && m_config.showInstallerStep)
        hintRow(QStringLiteral("Another USB works too. Making a replacement installer is in the installer step."));
    // The hint invites a kit: not on a drive whose layout takes none, where the note says why.
    else if (summary.installer.kind == USBInstallerFinding::Kind::Missing
             && summary.kit.kind == USBKitFinding::Kind::NotPresent && m_config.installerHint
             && drive.gptLayout == USBEvidence::Found)
        hintRow(*m_config.installerHint);

    // Without any action the row is left out, and with it the folder answer, which belongs to the
    // row's “Open” control.
    if (summary.primary || !summary.secondary.isEmpty()) {
        QWidget *row = nullptr;
        QHBoxLayout *rowLayout = rowIn(row, Theme::Space::l, block);
        // Neither a kit job nor a USB check leaves room for another request: the controller
        // would drop it, so the controls are disabled and the lines above say why.
        const bool canAct = !busy && !m_state.checking();
        if (summary.primary) {
            // The handler gets its own copies of the action, the drive and the summary: the click
            // comes after this method's references have ended, and it acts on what the person saw.
            const USBKitAction action = *summary.primary;
            auto *button = natural(new NativeButton(
                actionTitle(action.kind, true), NativeButton::Role::Primary, QStringLiteral("usb-primary-") + drive.id,
                [this, action, drive, summary] { perform(action, drive, summary); }, row));
            button->setEnabled(canAct);
            rowLayout->addWidget(button, 0, Qt::AlignVCenter);
        }
        for (const USBKitAction &action : summary.secondary) {
            auto *link = natural(new LinkButton(
                actionTitle(action.kind, false), LinkButton::Kind::Command,
                QStringLiteral("usb-secondary-") + actionWord(action.kind) + QLatin1Char('-') + drive.id,
                [this, action, drive, summary] { perform(action, drive, summary); }, row));
            link->setEnabled(canAct);
            rowLayout->addWidget(link, 0, Qt::AlignVCenter);
        }
        rowLayout->addStretch(1);
        layout->addWidget(row);
        // Looked up with the same place text that perform passes for OpenKit and with the path of
        // the kit on offer, so the reply to an open request turns up under the control that made
        // it.
        if (QWidget *answer =
                controlAnswerLine(m_folderAnswer, QStringLiteral("usb-actions-") + drive.id, openedKit(summary), block))
            layout->addWidget(answer);
    }
    return block;
}

// Carries out an action of the summary. An action that lacks its volume or kit, or whose callback
// is empty, does nothing. There is no default branch, so a compiler that warns about unhandled
// enumerators will point here when a kind is added.
void RecoveryUSBPanel::perform(const USBKitAction &action, const RecoveryUSBReport &drive,
                               const RecoveryUSBSummary &summary)
{
    switch (action.kind) {
    // Both kinds ask for a copy and differ only in the fresh flag. requestCopy can still raise it:
    // AddKit on a drive that already holds a kit folder is requested as fresh.
    case USBKitAction::Kind::AddKit:
    case USBKitAction::Kind::CopyFreshKit:
        if (action.volume)
            requestCopy(*action.volume, drive, summary, action.kind == USBKitAction::Kind::CopyFreshKit);
        return;
    case USBKitAction::Kind::VerifyKit:
        if (action.kit && m_actions.verifyKit)
            m_actions.verifyKit(*action.kit, drive.id, drive.name);
        return;
    case USBKitAction::Kind::OpenKit:
        if (action.kit)
            openFolder(action.kit->path, QStringLiteral("usb-actions-") + drive.id);
        return;
    case USBKitAction::Kind::CheckUSB:
        if (m_actions.checkUSB)
            m_actions.checkUSB(m_config.offer);
        return;
    case USBKitAction::Kind::SaveToFolder:
        if (m_actions.saveToFolder)
            m_actions.saveToFolder();
        return;
    }
}

// Only hands on a request; nothing is written here. The kit context is fetched at the click, so it
// is as recent as possible, and without one the request is not made. The summary goes along as it
// was drawn.
void RecoveryUSBPanel::requestCopy(const RecoveryToolsVolumeSelection &selection, const RecoveryUSBReport &drive,
                                   const RecoveryUSBSummary &summary, bool fresh)
{
    if (!m_actions.kitContext || !m_actions.requestKitCopy)
        return;
    const std::optional<OfflineKit::Context> context = m_actions.kitContext();
    if (!context)
        return;
    m_actions.requestKitCopy(PendingKitCopy(selection, drive.name, summary, *context,
                                            requestIsFresh(fresh, summary.kit), m_config.host, planFor(m_config),
                                            std::nullopt));
}

// --- Job progress and outcome ---------------------------------------------------------------

QWidget *RecoveryUSBPanel::progressView(const KitOperation &operation)
{
    // The view gets the model besides the job, because this panel's state holds only what
    // controlsOf keeps of it.
    return new KitJobProgressView(operation, m_live, m_actions.cancelKitOperation, m_style);
}

// Chooses the form of an outcome. One-line results come first, which covers verifications and
// cancelled copies; a failure or a finished copy gets a block of its own. The empty widget at the
// end spares callers a null, as they add the return value to a layout straight away.
QWidget *RecoveryUSBPanel::resultView(const KitOperation::Result &result, const KitOperation &operation,
                                      const std::optional<RecoveryUSBSummary> &summary)
{
    if (const auto line = resultLine(result))
        return lineWidget(*line, m_style.resultGlyph, Theme::Color::text, nullptr);
    if (const auto *failure = std::get_if<RecoveryKitFailure>(&result))
        return failureView(*failure, operation);
    if (const auto *success = std::get_if<KitCopySuccess>(&result))
        return completion(*success, operation, summary);
    return new QWidget;
}

// A critical panel with title, message, at most one remedy and “Dismiss”. Replies to the remedies
// stand below the panel, outside its tone.
QWidget *RecoveryUSBPanel::failureView(const RecoveryKitFailure &failure, const KitOperation &operation)
{
    auto *outer = new QWidget;
    QVBoxLayout *outerLayout = stacked(outer, Theme::Space::s);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("kit-failure-panel"));
    const int padding = Theme::Space::m;
    QVBoxLayout *layout = stacked(content, Theme::Space::s, QMargins(padding, padding, padding, padding));

    QWidget *top = nullptr;
    QHBoxLayout *topRow = rowIn(top, Theme::Space::s, content);
    auto *glyphFrame = new QWidget(top);
    QVBoxLayout *glyphLayout = stacked(glyphFrame, 0, QMargins(0, 1, 0, 0));
    glyphLayout->addWidget(new StatusGlyph(GlyphMark::Cross, Tone::Critical, m_style.failureGlyph, glyphFrame));
    topRow->addWidget(glyphFrame, 0, Qt::AlignTop);
    auto *texts = new QWidget(top);
    QVBoxLayout *textLayout = stacked(texts, Theme::Space::xxs);
    textLayout->addWidget(textLabel(failureTitle(failure), Theme::Font::rowTitle(), Theme::Color::text, texts,
                                    QStringLiteral("kit-failure-title")));
    textLayout->addWidget(textLabel(failure.message, Theme::Font::supporting(), Theme::Color::text, texts,
                                    QStringLiteral("kit-failure")));
    topRow->addWidget(texts, 1);
    layout->addWidget(top);

    QWidget *controls = nullptr;
    QHBoxLayout *controlRow = rowIn(controls, Theme::Space::l, content);
    // Each remedy adds one button before “Dismiss”, which is there in every case, so a failure can
    // be cleared even when nothing can help.
    switch (failureRemedy(failure)) {
    case Remedy::SaveToFolder:
        controlRow->addWidget(nativeButton(QStringLiteral("Save Kit to a Folder…"), NativeButton::Role::Secondary,
                                           QStringLiteral("kit-failure-folder"), m_actions.saveToFolder, controls),
                              0, Qt::AlignVCenter);
        break;
    case Remedy::OpenPrivacySettings:
        controlRow->addWidget(nativeButton(
                                  QStringLiteral("Open Privacy Settings"), NativeButton::Role::Secondary,
                                  QStringLiteral("kit-failure-privacy"),
                                  [this] {
                                      // The call returns a text only if the settings could not be
                                      // opened. It is kept in a member because the rebuild below
                                      // discards these widgets; the next drawing shows it under
                                      // the panel, and setState clears it when another job comes.
                                      m_privacyProblem = m_actions.openPrivacySettings();
                                      if (m_privacyProblem)
                                          Announcer::announce(*m_privacyProblem);
                                      rebuild();
                                  },
                                  controls),
                              0, Qt::AlignVCenter);
        break;
    case Remedy::OpenLeftFolder:
        // The folder left behind is on the drive, so with the drive gone the button is left out
        // and only “Dismiss” remains.
        if (driveGone(operation))
            break;
        // The folder is read without a test, so failureRemedy may choose this remedy only for a
        // failure that carries one.
        controlRow->addWidget(commandLink(QStringLiteral("Open in ") + SystemNames::current().fileManagerTitle,
                                          QStringLiteral("kit-failure-open"),
                                          opening(*failure.leftFolder, QStringLiteral("kit-failure-open")), controls),
                              0, Qt::AlignVCenter);
        break;
    case Remedy::None:
        break;
    }
    controlRow->addWidget(commandLink(QStringLiteral("Dismiss"), QStringLiteral("kit-failure-dismiss"),
                                      m_actions.dismissKitResult, controls),
                          0, Qt::AlignVCenter);
    controlRow->addStretch(1);
    // Called once the row is complete, because it looks only at controls that already exist.
    takeOverFromCancel(controls);
    layout->addWidget(controls);
    outerLayout->addWidget(tonePanel(content, Tone::Critical, outer));
    if (m_privacyProblem)
        outerLayout->addWidget(
            makeFactLabel(Fact(*m_privacyProblem, true, QStringLiteral("kit-failure-privacy-note")), outer));
    // Asks with the same place text and folder that were given to the button above. Most failures
    // carry no folder, which is why an empty text is passed instead of reading the optional
    // directly.
    if (QWidget *answer = controlAnswerLine(m_folderAnswer, QStringLiteral("kit-failure-open"),
                                            failure.leftFolder.value_or(QString()), outer))
        outerLayout->addWidget(answer);
    return outer;
}

// The block after a finished copy: heading, controls, then the next steps. It takes the place of
// the drive's actions, which completedHere keeps away until the result is dismissed.
QWidget *RecoveryUSBPanel::completion(const KitCopySuccess &success, const KitOperation &operation,
                                      const std::optional<RecoveryUSBSummary> &summary)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("kit-completion"));
    const int padding = Theme::Space::m;
    QVBoxLayout *layout = stacked(block, Theme::Space::s, QMargins(padding, padding, padding, padding));

    QWidget *header = nullptr;
    QHBoxLayout *headerRow = rowIn(header, Theme::Space::s, block);
    headerRow->addWidget(new StatusGlyph(GlyphMark::Check, Tone::Positive, m_style.completionGlyph, header), 0,
                         Qt::AlignVCenter);
    headerRow->addWidget(
        headingLabel(QStringLiteral("Files verified"), Theme::Font::section(), header, QStringLiteral("kit-complete")),
        1, Qt::AlignVCenter);
    layout->addWidget(header);

    // A drive the last scan no longer lists took the kit with it: nothing here can open it now.
    const bool gone = driveGone(operation);
    if (gone)
        layout->addWidget(
            supportingLabel(driveGoneLine(operation.volumeName), block, QStringLiteral("kit-drive-gone")));
    QWidget *controls = nullptr;
    QHBoxLayout *controlRow = rowIn(controls, Theme::Space::l, block);
    if (!gone)
        controlRow->addWidget(nativeButton(QStringLiteral("Open in ") + SystemNames::current().fileManagerTitle,
                                           NativeButton::Role::Primary, QStringLiteral("kit-open-finder"),
                                           opening(success.folder, QStringLiteral("kit-open-finder")), controls),
                              0, Qt::AlignVCenter);
    // Verifying again needs the kit as the scan found it, so the link is missing when there is no
    // summary or the scan has no kit at the copied folder.
    if (const auto report = copiedKitReport(success, summary)) {
        // The handler copies the action, the report, the drive and the volume name, so it depends
        // on neither this panel's members nor the job's later state.
        controlRow->addWidget(commandLink(QStringLiteral("Verify Again"), QStringLiteral("kit-verify-again"),
                                          m_actions.verifyKit ? std::function<void()>(
                                              [verify = m_actions.verifyKit, kit = *report, drive = operation.driveID,
                                               volume = operation.volumeName] { verify(kit, drive, volume); })
                                                              : std::function<void()>(),
                                          controls),
                              0, Qt::AlignVCenter);
    }
    // Dismissing leads to a state without this result, and the next rebuild then shows the drive's
    // actions again.
    controlRow->addWidget(
        commandLink(QStringLiteral("Done"), QStringLiteral("kit-dismiss"), m_actions.dismissKitResult, controls), 0,
        Qt::AlignVCenter);
    controlRow->addStretch(1);
    takeOverFromCancel(controls);
    layout->addWidget(controls);
    if (QWidget *answer = controlAnswerLine(m_folderAnswer, QStringLiteral("kit-open-finder"), success.folder, block))
        layout->addWidget(answer);

    auto *next = new QWidget(block);
    QVBoxLayout *nextLayout = stacked(next, Theme::Space::xs, QMargins(0, Theme::Space::xxs, 0, 0));
    for (const Line &line : completionLines(success, summary, m_config)) {
        QWidget *widget = lineWidget(line, m_style.nextGlyph, Theme::Color::text, next);
        // The line is recognised by its identifier, which must stay the same as the one
        // completionLines gives it. The link is added only while that step is still open and the
        // config offers a way to get the package.
        if (line.id == QStringLiteral("kit-next-oclp") && line.tone != Tone::Positive && m_config.getPatcher) {
            // The link follows its text; the room left over goes after both.
            QWidget *row = nullptr;
            QHBoxLayout *rowLayout = rowIn(row, Theme::Space::s, next);
            // With the Maximum policy the text does not grow beyond its size hint, so the link
            // sits directly after it and the stretch takes the rest.
            widget->setSizePolicy(QSizePolicy::Maximum, widget->sizePolicy().verticalPolicy());
            rowLayout->addWidget(widget);
            rowLayout->addWidget(
                commandLink(QStringLiteral("Get It"), QStringLiteral("kit-next-get-oclp"), m_config.getPatcher, row), 0,
                Qt::AlignTop);
            rowLayout->addStretch(1);
            // The row takes the line's place, so the shared addWidget below serves both forms.
            widget = row;
        }
        nextLayout->addWidget(widget);
    }
    // Added after every successful copy, whatever the lines above say: verified files are no proof
    // that the USB starts up.
    nextLayout->addWidget(supportingLabel(QString::fromUtf8(kBootNote), next, QStringLiteral("kit-next-boot")));
    layout->addWidget(next);
    return block;
}

// Draws the lines that the function of the same name supplies; the namespace is spelled out below
// because the bare name would find this method.
QWidget *RecoveryUSBPanel::technicalDetails(const RecoveryUSBReport &drive, const RecoveryUSBSummary &summary)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("usb-technical-") + drive.id);
    QVBoxLayout *layout = stacked(block, Theme::Space::xxs, QMargins(Theme::Space::l, 0, 0, 0));
    // An empty identifier is turned into no identifier, so lines without one are not all given the
    // same empty name.
    for (const DetailLine &line : RecoveryKitWording::technicalDetails(drive, summary, m_config))
        layout->addWidget(
            makeFactLabel(Fact(line.text, true, line.id.isEmpty() ? std::nullopt : std::optional(line.id)), block));
    return block;
}

} // namespace corbelan
