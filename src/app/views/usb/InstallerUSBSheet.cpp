/*
 * Draws one step of making an installer USB and passes the user's choices on as callbacks.
 * Readings come in through setReadings(): a change in what controlsOf() keeps goes to rebuild(),
 * which replaces toolbar, content and footer, while a change in progress or log alone goes to
 * updateProgress(), which edits the existing widgets. A binding on the controller feeds
 * takeLiveValues() by the same test. Both paths share m_readings, so it has to be replaced before
 * either draws. Closing is a request: reject() and closeEvent() ask the controller, and the dialog
 * closes only after dismiss() has set m_dismissed.
 */
#include "views/usb/InstallerUSBSheet.h"

#include "models/LiveValues.h"
#include "models/PreflightModel.h"
#include "views/common/ScreenBinding.h"

#include "design/Backdrop.h"
#include "design/BrandMark.h"
#include "design/DesignAccessibility.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/PlainAlert.h"
#include "views/common/ClearLayout.h"
#include "views/common/Formats.h"
#include "views/common/PaneLayout.h"
#include "views/common/PaneScrollArea.h"
#include "views/common/PreflightWidgets.h"
#include "views/usb/InstallerUSBChooser.h"
#include "views/usb/InstallerUSBProgressView.h"
#include "views/usb/InstallerUSBResultView.h"
#include "views/usb/InstallerUSBText.h"
#include "views/usb/UsbStyles.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace corbelan {

namespace {

using Stage = InstallerUSBGuide::Stage;
using Role = NativeButton::Role;

// Builds a button whose enabled state follows from its action: an empty function leaves it
// disabled. Callers with a further condition therefore combine it with isEnabled() instead of
// overwriting it, or a button without an action would become pressable.
NativeButton *button(const QString &title, Role role, const QString &identifier,
                     const InstallerUSBSheetActions::Action &action, QWidget *parent)
{
    auto *made = new NativeButton(title, role, identifier, action, parent);
    made->setEnabled(bool(action));
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button Return presses takes the focus when the control that had it goes with a stage.
    if (role == Role::Primary)
        KeptWidgets::standInFor(made, {QStringLiteral("*")});
    return made;
}

// An action that hands the guide's patcher offer to `call`.
InstallerUSBSheetActions::Action withOffer(const InstallerUSBSheetActions::OfferAction &call,
                                           const std::optional<PatcherDownloadOffer> &offer)
{
    // An empty call has to give an empty action. Wrapped in a lambda it would test as set, and
    // button() would enable a control that has nothing to call.
    if (!call)
        return {};
    // The offer is captured by value, because the readings it comes from may be replaced while the
    // button still exists.
    return [call, offer] { call(offer); };
}

} // namespace

// Reduces readings to the part that decides which widgets exist, so two readings can be compared
// for "same controls". Whether there is a log counts, its text does not: logs "a" and "b" both
// become an empty string and compare equal, while no log at all stays different from either.
InstallerUSBSheetReadings controlsOf(InstallerUSBSheetReadings readings)
{
    readings.guide.progress = controlsOf(readings.guide.progress);
    if (readings.installerLogText)
        readings.installerLogText = QString();
    readings.download = controlsOf(readings.download);
    return readings;
}

// Builds the lasting frame once: header, toolbar slot, scroll area and footer row. The labels
// start empty and the slot and footer hold nothing until rebuild() fills them, so the members
// rebuild() uses must all be set before it is called.
InstallerUSBSheet::InstallerUSBSheet(PreflightModel &live, InstallerUSBSheetReadings readings,
                                     InstallerUSBSheetActions actions, QWidget *parent)
    : QDialog(parent)
    , m_live(live)
    , m_readings(std::move(readings))
    , m_actions(std::move(actions))
    , m_kept(this)
{
    const UsbStyle &style = UsbStyle::standard();
    setObjectName(QStringLiteral("usb-guide"));
    setWindowTitle(QStringLiteral("Create Installer USB"));
    setWindowModality(Qt::WindowModal);
    // With the width fixed only the height varies, which lets rebuild() measure the content for
    // one known width.
    setFixedWidth(style.sheetWidth);

    auto *backdrop = Backdrop::filling(this);
    QVBoxLayout *stack = stacked(backdrop, Theme::Space::m,
                                 QMargins(Theme::Space::xl, Theme::Space::xl, Theme::Space::xl, Theme::Space::xl));

    auto *header = rowLayout(Theme::Space::m);
    header->addWidget(new BrandMark(style.brandSide, backdrop), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(Theme::Space::xxs);
    m_title = headingLabel(QString(), Theme::Font::section(), backdrop, QStringLiteral("usb-guide-title"));
    titles->addWidget(m_title);
    m_subtitle = textLabel(QString(), Theme::Font::body(), Theme::Color::secondaryText, backdrop,
                           QStringLiteral("usb-guide-subtitle"));
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    stack->addLayout(header);

    m_toolbarSlot = new QVBoxLayout;
    m_toolbarSlot->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_toolbarSlot);

    m_scroll = new PaneScrollArea(backdrop);
    m_scroll->setObjectName(QStringLiteral("usb-guide-content"));
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stack->addWidget(m_scroll);

    m_footer = rowLayout(Theme::Space::s);
    stack->addLayout(m_footer);
    // A resize is reported to the window, not to the page inside it, so the filter goes on the
    // parent's window. Without a parent there is no height to follow.
    if (parent)
        parent->window()->installEventFilter(this);
    (void)takeLiveValues(liveCreation());
    // The live values were merged just above, so this first build shows them at once. The result
    // of that merge is ignored because everything is drawn here anyway.
    rebuild(false);
    // Each step of a running creation moves the percent, bar, status and log in place.
    auto *binding = new ScreenBinding(this);
    binding->follow(m_live, &PreflightModel::connectedUSBChanged);
    binding->draw<std::optional<LiveCreation>>([this] { return liveCreation(); },
                                               [this](const std::optional<LiveCreation> &creation) {
                                                   if (takeLiveValues(creation))
                                                       updateProgress();
                                               });
    // Values equal to those already built are turned down by takeLiveValues(), so this draw moves
    // something only if the controller has changed since.
    binding->redraw();
}

// Gives nothing when the controller has no guide or one with another id. Without the id test, the
// progress of a new creation could be written into the sheet of the previous one before
// setReadings() has brought the new guide.
std::optional<InstallerUSBSheet::LiveCreation> InstallerUSBSheet::liveCreation() const
{
    const std::optional<InstallerUSBGuide> &guide = m_live.installerUSBGuide();
    if (!guide || guide->id != m_readings.guide.id)
        return std::nullopt;
    return LiveCreation{guide->progress, m_live.installerLogText()};
}

// Merges the live values into a copy first and keeps the copy only if it passes both tests, so a
// refused update leaves m_readings untouched.
bool InstallerUSBSheet::takeLiveValues(const std::optional<LiveCreation> &creation)
{
    if (!creation)
        return false;
    InstallerUSBSheetReadings live = m_readings;
    live.guide.progress = creation->progress;
    // The log is filled in only where the shown readings have one, and a log the controller no
    // longer has becomes an empty string. Either way its presence stays as it was, so the log
    // cannot make the comparison of controls below fail.
    if (m_readings.installerLogText)
        live.installerLogText = creation->log.value_or(QString());
    // Different controls mean the widgets on screen do not fit these values, so they are left for
    // setReadings() and its rebuild. Equal readings mean nothing moved and no label needs
    // touching.
    if (controlsOf(live) != controlsOf(m_readings) || live == m_readings)
        return false;
    m_readings = std::move(live);
    return true;
}

// Chooses between doing nothing, moving values in place and a full rebuild. Readings that are
// already reduced by controlsOf() and match the shown controls are dropped, since storing them
// would overwrite the live percent and log with their reduced forms.
void InstallerUSBSheet::setReadings(InstallerUSBSheetReadings readings)
{
    if (controlsOf(readings) == controlsOf(m_readings)) {
        // Readings that bring live values of their own (a guide drawn from a reading rather than the
        // controller's running creation) move them in place too.
        if (readings != controlsOf(readings) && readings != m_readings) {
            m_readings = std::move(readings);
            updateProgress();
        }
        return;
    }
    // A new creation (another guide) starts with the contents listing closed.
    if (readings.guide.id != m_readings.guide.id)
        m_contentsExpanded = false;
    // The new readings may carry reduced live values, so the controller's own are merged in before
    // the rebuild. Otherwise the new widgets would first show the reduced ones.
    m_readings = std::move(readings);
    (void)takeLiveValues(liveCreation());
    rebuild(true);
}

void InstallerUSBSheet::updateHeader()
{
    const InstallerUSBGuide &guide = m_readings.guide;
    m_title->setText(guide.title());
    const std::optional<QString> subtitle = guide.subtitle([](qint64 bytes) { return Formats::bytes(bytes); });
    m_subtitle->setText(subtitle.value_or(QString()));
    // A stage without a subtitle hides the label, so it takes no room in the header, which also
    // lowers the height fitToWindow() works with.
    m_subtitle->setVisible(subtitle.has_value());
}

// Finds the widgets by object name inside the current content. The names must match those the
// progress view gives its widgets; one that is not found is skipped, so the method can run for a
// stage that shows no bar or log.
void InstallerUSBSheet::updateProgress()
{
    updateHeader();
    QWidget *content = m_scroll->widget();
    if (!content)
        return;
    const InstallerUSBGuide &guide = m_readings.guide;
    const QList<StepBadge::State> states = InstallerUSBText::phaseStates(guide);
    // Rows are matched to states by position: state 0 belongs to "usb-guide-phase-0" and so on. A
    // row for which there is no percent keeps the text it has.
    for (qsizetype index = 0; index < states.size(); ++index) {
        const std::optional<QString> percent = InstallerUSBText::rowPercent(guide, index, states.at(index));
        auto *row = content->findChild<QWidget *>(QStringLiteral("usb-guide-phase-") + QString::number(index));
        auto *label = row ? row->findChild<QLabel *>(QStringLiteral("usb-guide-percent")) : nullptr;
        if (percent && label)
            label->setText(*percent);
    }
    const std::optional<int> percent = InstallerUSBText::barPercent(guide);
    if (auto *bar = content->findChild<DeterminateProgress *>(QStringLiteral("usb-guide-progress")); bar && percent) {
        // The percent is set against a total of 100 and spoken from the same number: 42 fills 42
        // of 100 and reads "42 percent". The name changes with the phase because one bar serves
        // both erasing and copying.
        bar->setProgress(*percent, 100);
        bar->setAccessibleName(guide.progress.phase == InstallerUSBPhase::Erasing ? QStringLiteral("Erasing")
                                                                                  : QStringLiteral("Copying macOS"));
        bar->setAccessibleDescription(QString::number(*percent) + QStringLiteral(" percent"));
    }
    if (auto *status = content->findChild<QLabel *>(QStringLiteral("usb-guide-status")))
        status->setText(InstallerUSBText::statusText(guide));
    if (auto *log = content->findChild<QWidget *>(QStringLiteral("usb-guide-log"));
        log && m_readings.installerLogText) {
        if (auto *text = log->findChild<QLabel *>())
            text->setText(*m_readings.installerLogText);
    }
}

// The one way the dialog really closes. The flag is set first, so that a reject() or close event
// from here on goes to QDialog and not back to the controller as another cancel.
void InstallerUSBSheet::dismiss()
{
    m_dismissed = true;
    // The confirmation asks about a creation that is gone by now, so it closes along with the
    // sheet.
    if (m_stopConfirmation)
        m_stopConfirmation->close();
    QDialog::done(QDialog::Accepted);
}

void InstallerUSBSheet::reject()
{
    // After dismiss() the normal dialog behaviour applies. Before it, the dialog stays open
    // whatever happens here, and only the controller dropping its guide leads to a close.
    if (m_dismissed) {
        QDialog::reject();
        return;
    }
    // The controller decides: while working it refuses, otherwise the guide goes and the page
    // closes the sheet.
    if (!m_readings.guide.isWorking() && m_actions.cancelInstallerUSB)
        m_actions.cancelInstallerUSB();
}

void InstallerUSBSheet::closeEvent(QCloseEvent *event)
{
    if (m_dismissed) {
        QDialog::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open. The request then takes the same path as Escape, so
    // the refusal while working holds for both.
    event->ignore();
    reject();
}

// Replaces everything that depends on the stage. beginRedraw() and endRedraw() must enclose the
// whole replacement, as the focused control may be among the widgets that go. The height is fitted
// only after toolbar, content and footer are in place, because all three count towards the sheet's
// size hint.
void InstallerUSBSheet::rebuild(bool keepPosition)
{
    m_kept.beginRedraw();
    const InstallerUSBGuide &guide = m_readings.guide;
    updateHeader();

    clearLayout(m_toolbarSlot);
    // Checking shows the same chooser but no toolbar, so the drives cannot be refreshed from here
    // while one is being checked.
    if (guide.stage == Stage::Choose)
        m_toolbarSlot->addWidget(makeToolbar());

    QWidget *content = makeContent();
    m_scroll->replaceContent(content, keepPosition);
    // The width left for the content is the sheet's less the backdrop's margin on both sides; the
    // two must stay in step, or wrapped text is measured at the wrong width.
    const int width = UsbStyle::standard().sheetWidth - 2 * Theme::Space::xl;
    // Wrapped text needs its height worked out for that width, and other content gives its size
    // hint. A plain widget without a layout hints a height of -1, which the lower bound turns into
    // 0.
    m_contentNeeded =
        std::max(content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height(), 0);

    clearLayout(m_footer);
    fillFooter();
    showLaidOut(m_toolbarSlot);
    showLaidOut(m_footer);
    fitToWindow();
    m_kept.endRedraw();
}

void InstallerUSBSheet::fitToWindow()
{
    const UsbStyle &style = UsbStyle::standard();
    // The layouts answer for a changed content height only once they are activated again.
    const auto setContentHeight = [this](int height) {
        m_scroll->setFixedHeight(height);
        m_scroll->parentWidget()->layout()->activate();
        layout()->activate();
    };
    // Starts again from the full wanted height each time, so the content grows back when the
    // window becomes taller.
    const int content = std::min(m_contentNeeded, style.sheetContentHeight);
    setContentHeight(content);
    const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    // The sheet's own frame, where the window system gives it one, counts too.
    const int frame = frameGeometry().height() - height();
    // How far the sheet, frame included, is taller than its window. With content of 500, a sheet
    // of 700 and a window of 640 this is 60, and the content is cut to 440.
    const int over = host ? sizeHint().height() + frame - host->height() : 0;
    // The cut stops at the style's least height, or at the content's own height if that is
    // smaller, so short content is never stretched to reach the minimum.
    if (over > 0)
        setContentHeight(std::max(content - over, std::min(content, style.sheetContentLeast)));
    adjustSize();
    // Placed over its window when first shown; content that grew since, or a window that shrank,
    // may leave its bottom edge below the window's, so it moves up into the window.
    if (host && isVisible()) {
        const QRect area = host->geometry();
        const QRect outer = frameGeometry();
        // The lowest top edge that keeps the bottom inside: a window from 100 to 699 and a sheet
        // 400 high give 699 - 400 + 1 = 300. A sheet taller than the window would give a value
        // above the window's top, and std::clamp needs its upper bound not to be below the lower
        // one, hence the maximum.
        const int lowest = std::max(area.top(), area.bottom() - outer.height() + 1);
        move(outer.left(), std::clamp(outer.top(), area.top(), lowest));
    }
}

bool InstallerUSBSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The window it belongs to was resized: the sheet follows its height.
    if (event->type() == QEvent::Resize && parentWidget() && watched == parentWidget()->window())
        fitToWindow();
    // The resize is only observed here; the window still handles it itself.
    return QDialog::eventFilter(watched, event);
}

QWidget *InstallerUSBSheet::makeToolbar()
{
    const InstallerUSBGuide &guide = m_readings.guide;
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::Space::s);
    NativeButton *refresh = button(m_readings.verifyingRecoveryUSB ? QStringLiteral("Checking and verifying…")
                                                                   : QStringLiteral("Refresh Drives"),
                                   Role::Secondary, QStringLiteral("usb-guide-refresh"),
                                   withOffer(m_actions.verifyRecoveryUSB, guide.config.offer), bar);
    // Another press is blocked while a verification runs, and the changed title says why.
    refresh->setEnabled(refresh->isEnabled() && !m_readings.verifyingRecoveryUSB);
    row->addWidget(refresh);
    row->addStretch(1);
    auto *terminal = new LinkButton(QStringLiteral("Use Terminal…"), LinkButton::Kind::Command,
                                    QStringLiteral("usb-guide-terminal"), m_actions.copyInstallerUSBCommand, bar);
    terminal->setEnabled(bool(m_actions.copyInstallerUSBCommand)
                         && InstallerUSBText::terminalEnabled(guide, m_readings.savedPackage, m_readings.recoveryUSB));
    row->addWidget(terminal, 0, Qt::AlignVCenter);
    return bar;
}

QWidget *InstallerUSBSheet::makeContent()
{
    switch (m_readings.guide.stage) {
    case Stage::Choose:
    case Stage::Checking:
        // The expanded flag is kept in the sheet because the chooser is thrown away at each
        // rebuild. The callback stores it first, so that the rebuild it starts already draws the
        // listing in its new state.
        return makeInstallerUSBChooser(m_readings, m_actions, m_contentsExpanded, [this](bool expanded) {
            m_contentsExpanded = expanded;
            rebuild(true);
        });
    case Stage::Authorizing:
    case Stage::Creating:
    case Stage::Verifying:
    case Stage::AddingKit:
        return makeInstallerUSBProgress(m_readings, m_actions);
    case Stage::Finished:
        return makeInstallerUSBResult(m_readings, m_actions);
    case Stage::Terminal:
        return makeInstallerUSBTerminalSteps(m_readings.guide);
    }
    // A stage that no case handles still gets a widget, since rebuild() measures whatever is
    // returned here.
    return new QWidget;
}

// Adds the controls for the stage to an emptied footer. Stages with their own footer return from
// the switch; Finished leaves it and is split by outcome below.
void InstallerUSBSheet::fillFooter()
{
    const InstallerUSBGuide &guide = m_readings.guide;
    auto *owner = m_scroll->parentWidget();
    const auto finish = withOffer(m_actions.finishInstallerUSB, guide.config.offer);
    switch (guide.stage) {
    case Stage::Choose:
    case Stage::Checking: {
        m_footer->addStretch(1);
        NativeButton *cancel = button(QStringLiteral("Cancel"), Role::Cancel, QStringLiteral("usb-guide-cancel"),
                                      m_actions.cancelInstallerUSB, owner);
        // The button stays in place but disabled during the check, so the footer keeps its
        // arrangement between the two stages.
        cancel->setEnabled(cancel->isEnabled() && guide.stage == Stage::Choose);
        m_footer->addWidget(cancel);
        NativeButton *create = button(
            guide.stage == Stage::Checking ? QStringLiteral("Checking the drive…") : QStringLiteral("Erase & Create"),
            Role::DestructivePrimary, QStringLiteral("usb-guide-continue"), m_actions.confirmInstallerUSB, owner);
        // Needs all three: an action, a guide that allows creation, and no kit being saved.
        create->setEnabled(create->isEnabled() && InstallerUSBText::canCreate(guide, m_readings.savedPackage)
                           && !m_readings.savingKit);
        // The controller takes no creation while a kit job runs; say so rather than ignore the press.
        if (m_readings.savingKit && guide.stage == Stage::Choose)
            m_footer->insertWidget(0,
                                   makeFactLabel(Fact(QStringLiteral("A recovery kit is being saved. Erase & "
                                                                     "Create is available when it has finished."),
                                                      true, QStringLiteral("usb-guide-kit-busy")),
                                                 owner),
                                   1);
        m_footer->addWidget(create);
        return;
    }
    case Stage::Authorizing:
        m_footer->addWidget(makeFactLabel(Fact(QStringLiteral("Use the password prompt macOS shows. If you close it, "
                                                              "nothing is changed."),
                                               true, QStringLiteral("usb-guide-auth-note")),
                                          owner),
                            1);
        return;
    case Stage::Creating: {
        m_footer->addWidget(
            makeFactLabel(Fact(QStringLiteral("Keep the USB plugged in and the Mac awake."), true), owner), 1);
        // The button opens the confirmation instead of calling the stop action, so a single press
        // cannot interrupt the writing.
        NativeButton *stop = button(
            QStringLiteral("Stop…"), Role::Secondary, QStringLiteral("usb-guide-stop"), [this] { askToStop(); }, owner);
        // The only control while the installer is made: it takes the focus the sheet held.
        KeptWidgets::standInFor(stop, {QStringLiteral("*")});
        m_footer->addWidget(stop);
        return;
    }
    // Nothing can be pressed in these stages, so the footer stays empty.
    case Stage::Verifying:
    case Stage::AddingKit:
        return;
    case Stage::Terminal: {
        auto *again = new LinkButton(QStringLiteral("Open Terminal Again"), LinkButton::Kind::Command,
                                     QStringLiteral("usb-guide-open-terminal"), m_actions.openTerminal, owner);
        again->setEnabled(bool(m_actions.openTerminal));
        m_footer->addWidget(again, 0, Qt::AlignVCenter);
        m_footer->addStretch(1);
        m_footer->addWidget(button(QStringLiteral("Not Now"), Role::Cancel, QStringLiteral("usb-guide-cancel"),
                                   m_actions.cancelInstallerUSB, owner));
        m_footer->addWidget(button(QStringLiteral("I’m Done — Check the USB"), Role::Primary,
                                   QStringLiteral("usb-guide-done"), finish, owner));
        return;
    }
    case Stage::Finished:
        break;
    }
    m_footer->addStretch(1);
    if (guide.outcome && guide.outcome->kind == InstallerUSBGuide::Outcome::Kind::Created) {
        // When OpenCore is needed the patcher is the next step, so its button takes the primary
        // role and Done becomes secondary. Otherwise Done is primary, which leaves one primary
        // button in either case.
        if (guide.config.needsOpenCore)
            m_footer->addWidget(m_readings.oclpInstalled
                                    ? button(QStringLiteral("Open OCLP"), Role::Primary,
                                             QStringLiteral("usb-guide-open-oclp"), m_actions.openPatcher, owner)
                                    : button(QStringLiteral("Get OCLP…"), Role::Primary,
                                             QStringLiteral("usb-guide-get-oclp"), m_actions.getPatcher, owner));
        m_footer->addWidget(button(QStringLiteral("Done"), guide.config.needsOpenCore ? Role::Secondary : Role::Primary,
                                   QStringLiteral("usb-guide-done"), finish, owner));
        return;
    }
    // Any other result, a missing outcome included, offers to close or to go back to choosing a
    // drive.
    m_footer->addWidget(button(QStringLiteral("Close"), Role::Cancel, QStringLiteral("usb-guide-cancel"),
                               m_actions.cancelInstallerUSB, owner));
    m_footer->addWidget(button(QStringLiteral("Choose a Drive Again"), Role::Primary, QStringLiteral("usb-guide-again"),
                               m_actions.restartInstallerUSBChoice, owner));
}

void InstallerUSBSheet::askToStop()
{
    // A second press while the question is open does nothing. The pointer clears itself when the
    // box is deleted on closing, after which the question can be asked again.
    if (m_stopConfirmation)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Stop creating the installer?"),
                                QStringLiteral("Stop creating the installer?"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("usb-guide-stop-confirmation"));
    setPlainAlertText(*box, QStringLiteral("Stop creating the installer?"),
                      QStringLiteral("The USB drive will be left half-written and won’t work as an installer "
                                     "until you create it again."));
    QPushButton *keep = box->addButton(QStringLiteral("Keep Creating"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("usb-guide-keep-creating"));
    QPushButton *stop = box->addButton(QStringLiteral("Stop"), QMessageBox::DestructiveRole);
    stop->setObjectName(QStringLiteral("usb-guide-confirm-stop"));
    // Return and Escape both lead to keeping the creation; stopping takes a deliberate choice of
    // the other button.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Only "Stop" reaches the controller; "Keep Creating" or closing the box changes nothing.
    connect(box, &QMessageBox::buttonClicked, this, [this, stop](QAbstractButton *clicked) {
        if (clicked == stop && m_actions.stopInstallerUSB)
            m_actions.stopInstallerUSB();
    });
    // The box belongs to the sheet and not to the content or footer, so a rebuild while it is open
    // leaves it standing.
    m_stopConfirmation = box;
    box->open();
}

} // namespace corbelan
