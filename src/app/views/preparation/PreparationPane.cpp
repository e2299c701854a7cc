/*
 * Builds the Preparation screen from a snapshot of the models and keeps it current. Model signals,
 * the minute tick and changes of the view state all reach the binding, which takes snapshot() and
 * passes it to draw(). draw() settles a pending jump first, then replaces the scrolled content and
 * brings the compact bar and the guide sheet, which live outside that content, into line. Widgets
 * that must survive a drawing are held in m_kept and view choices in m_view, which is part of the
 * snapshot. Code that changes m_view has to ask for a drawing itself.
 */
#include "views/preparation/PreparationPane.h"

#include "compat/advice/VerdictPresentation.h"
#include "compat/plan/InstallationGuide.h"
#include "design/Callout.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/SectionHeading.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "models/ModelTimers.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "views/common/PaneHeader.h"
#include "views/common/PaneLayout.h"
#include "views/common/PaneScrollArea.h"
#include "views/common/ScreenBinding.h"
#include "views/common/SharePlanButton.h"
#include "views/common/TargetTitle.h"
#include "views/preparation/AreaRail.h"
#include "views/preparation/CompactActionBar.h"
#include "views/preparation/HandoffSheet.h"
#include "views/preparation/InstallationWorkspace.h"
#include "views/preparation/PreparationAreaText.h"
#include "views/preparation/PreparationRows.h"
#include "views/preparation/RecoveryArea.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <array>

namespace corbelan {

namespace {

constexpr int kRailSpacing = 4;
constexpr int kHeaderGap = 8;
constexpr int kSaveGlyphSize = 13;

using Route = PreparationState::Route;

// A widget that places `content` inside padding on all sides.
QWidget *padded(QWidget *content, int padding, QWidget *parent)
{
    auto *frame = new QWidget(parent);
    stacked(frame, 0, QMargins(padding, padding, padding, padding))->addWidget(content);
    return frame;
}

} // namespace

// The controls keep a reference to the object m_neighbours owns, so `neighbours` must not be null
// and m_neighbours has to be declared before m_controls, because members are initialised in
// declaration order.
PreparationPane::PreparationPane(AppModel &app, std::unique_ptr<PreparationNeighbours> neighbours, QWidget *parent)
    : QWidget(parent)
    , m_neighbours(std::move(neighbours))
    , m_controls(app, *m_neighbours)
    , m_binding(new ScreenBinding(this))
    , m_kept(this)
{
    setObjectName(QStringLiteral("section-preparation"));
    m_controls.setViewChanged([this] { m_binding->schedule(); });
    // One share button for the whole life of the pane per place it is shown, so a redraw keeps
    // its open menu.
    m_controls.setSharePlanButtons([this](QWidget *owner) {
        // The key is the button's position in the drawing, since draw() sets the counter back to
        // 0. Two buttons get share-plan-1 and share-plan-2, and the next drawing asks for the same
        // two keys. If the first place disappears, the second place takes over share-plan-1.
        const QString key = QStringLiteral("share-plan-") + QString::number(++m_sharedButtons);
        return m_kept.get<QWidget>(key, owner, [this](QWidget *buttonParent) -> QWidget * {
            // Made by hand here: m_controls.sharePlanButton() would call this same function again
            // without end.
            auto *button = new SharePlanButton(m_controls.planner());
            button->followPlanner(
                [app = QPointer<AppModel>(&m_controls.app())] { return app ? app->planner() : nullptr; });
            button->setParent(buttonParent);
            return button;
        });
    });

    // The connected-USB panel and Apple's download block keep the drive picked and the
    // disclosures opened in them across redraws.
    m_controls.setKeeper([this](const QString &key, QWidget *owner, const std::function<QWidget *(QWidget *)> &make) {
        return m_kept.get<QWidget>(key, owner, make);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll = new PaneScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("preparation"));
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_scroll, 1);
    // An empty layout below the scroll area that receives the compact bar. Outside the scrolled
    // content, the bar stays in place while the content moves and is not replaced with it.
    m_barHolder = new QVBoxLayout;
    m_barHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_barHolder);

    // Every family the snapshot reads, and only here. The Mac's reading reaches the pane with the
    // plan made for it.
    const PreflightModel &preflight = app.preflight();
    m_binding->follow(app, &AppModel::assessmentStateChanged)
        .follow(app, &AppModel::planChanged)
        .follow(app.navigation(), &NavigationState::stateChanged)
        .follow(preflight, &PreflightModel::readingsChanged)
        .follow(preflight, &PreflightModel::connectedUSBChanged)
        .follow(preflight, &PreflightModel::kitJobsChanged)
        .follow(preflight, &PreflightModel::patcherDownloadChanged)
        .follow(preflight, &PreflightModel::appleInstallerStateChanged);
    // draw() works from the snapshot and from m_view, so anything new that should cause a drawing
    // belongs in Snapshot, with its signal followed above.
    m_binding->draw<Snapshot>([this] { return snapshot(); }, [this](const Snapshot &next) { draw(next); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationActivated();
    });
    m_neighbours->presentInstallerUSBSheet(this, installerUSBRoutes());
    m_binding->redraw();
}

PreparationPane::~PreparationPane()
{
    // The sheet's finished() handler uses m_binding and m_view, so the connection is cut before
    // the sheet goes. It is deleted here because the child cleanup of the base class runs only
    // after this class's members have been destroyed.
    if (m_guideSheet) {
        m_guideSheet->disconnect(this);
        delete m_guideSheet;
    }
}

InstallerUSBSheetRoutes PreparationPane::installerUSBRoutes()
{
    const PreparationControls *controls = &m_controls;
    // Filled by position, so the order has to match the members of InstallerUSBSheetRoutes. The
    // callbacks point at m_controls and read the offer anew when pressed; they may not be called
    // after the pane is gone.
    return {[controls] { controls->preflight().openInstalledPatcher(); },
            [this, controls] {
                if (const std::optional<PatcherDownloadOffer> offer = reviewedPatcherOffer(controls->app())) {
                    controls->preflight().startDownload(*offer);
                    return;
                }
                // Without a reviewed package the installation area's patcher section says where
                // to get one; a working flow keeps its sheet.
                controls->preflight().cancelInstallerUSB();
                // A guide that is still present means the cancellation did not end the flow.
                // Jumping then would change the area beneath an open sheet.
                if (!controls->preflight().installerUSBGuide())
                    controls->jump(QStringLiteral("patcher"), m_view);
            },
            [controls] {
                controls->preflight().finishInstallerUSB(reviewedPatcherOffer(controls->app()));
                controls->showArea(PreparationArea::Recovery);
            }};
}

void PreparationPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window
    // returns. hideEvent() passes over the matching hide, so the minute tick is still held and
    // nothing has to start again.
    if (event->spontaneous())
        return;
    // Relative dates and the backup's freshness move on with the clock while the pane is shown.
    m_minuteTick = m_controls.preflight().everyMinute(this, [this] { m_binding->schedule(); });
    m_controls.app().refreshPreparation(false);
    // Covers a pane that appears with the installation area already selected. draw() asks for the
    // list only on a change into that area.
    if (m_controls.navigation().preparationArea() == PreparationArea::Installation)
        m_controls.preflight().ensureAppleInstallers();
}

void PreparationPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_minuteTick.reset();
}

void PreparationPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the limit causes a drawing, so dragging the window edge does not rebuild the
    // content at every step. A height of exactly kCompactHeight is not compact.
    const bool compact = event->size().height() < kCompactHeight;
    if (compact == m_view.compact)
        return;
    m_view.compact = compact;
    // Comes after the flag is set, because snapshot() copies m_view.
    m_binding->redraw();
}

void PreparationPane::applicationActivated()
{
    // Only while the pane is shown.
    if (isVisible())
        m_controls.app().refreshPreparation(false);
}

void PreparationPane::rebuild()
{
    m_binding->redrawAlways();
}

PreparationPane::Snapshot PreparationPane::snapshot() const
{
    Snapshot next;
    next.inputs = m_controls.inputs();
    // unavailable() reads this text from the app model itself. It is in the snapshot so that a
    // changed error is drawn too.
    if (!next.inputs)
        next.plannerError = m_controls.app().plannerError();
    next.area = m_controls.navigation().preparationArea();
    next.view = m_view;
    return next;
}

void PreparationPane::draw(const Snapshot &snapshot)
{
    if (snapshot.inputs) {
        // Taking the jump removes it from the navigation state, so it is taken only when there are
        // inputs to resolve it. Without a plan it stays pending for a later drawing.
        if (const std::optional<QString> anchor = m_controls.navigation().takePreparationJump()) {
            PreparationArea area = snapshot.area;
            PreparationState(*snapshot.inputs).jump(*anchor, area, m_view);
            m_controls.navigation().setPreparationArea(area);
            // The view state changed: the next snapshot differs and draws the jump.
            m_binding->schedule();
            // Leaves before m_area is touched. The following drawing still compares with the area
            // last drawn, so a jump into the installation area also asks for the installer list.
            return;
        }
    }
    // Choosing the installation area asks for Apple's installer list.
    const bool enteredInstallation =
        m_area && *m_area != snapshot.area && snapshot.area == PreparationArea::Installation;
    // Set after the comparison above, which needs the area of the previous drawing, and before the
    // content is built, since workspace() and updateCompactBar() read it. On the first drawing
    // m_area is empty and nothing counts as entered; showEvent() handles that case.
    m_area = snapshot.area;
    m_sharedButtons = 0;
    // Kept widgets are asked for while the content is built, so the building has to lie between
    // beginRedraw() and endRedraw().
    m_kept.beginRedraw();
    m_scroll->replaceContent(content(snapshot.inputs), true);
    updateCompactBar(snapshot.inputs);
    m_kept.endRedraw();
    // An answer lives while its control shows what it answered about: drawn for another kit or
    // file, or not drawn at all, the control leaves the answer behind.
    if (m_view.answer
        && !m_scroll->widget()->findChild<QWidget *>(m_view.answer->control + QStringLiteral("-answer"))) {
        // The search goes by object name in the content just placed: the answer of a control named
        // "x" survives only if a widget named "x-answer" was drawn. A control that shows answers
        // has to name its line this way. The drawing asked for here works from a snapshot without
        // the answer.
        m_view.answer.reset();
        m_binding->schedule();
    }
    updateGuideSheet(snapshot.inputs);
    if (enteredInstallation)
        m_controls.preflight().ensureAppleInstallers();
}

QWidget *PreparationPane::content(const std::optional<PreparationInputs> &in)
{
    if (!in)
        return new PaneColumn(unavailable(), PaneColumn::Top::Standard);
    return new PaneColumn(body(*in), m_view.compact ? PaneColumn::Top::Compact : PaneColumn::Top::Standard);
}

QWidget *PreparationPane::unavailable()
{
    auto *stack = new QWidget;
    auto *layout = stacked(stack, Theme::Space::l);
    layout->addWidget(new PaneHeader(QStringLiteral("Preparation"), std::nullopt, nullptr, stack));
    auto *retry = new NativeButton(
        QStringLiteral("Try Again"), NativeButton::Role::Secondary, QStringLiteral("planner-reload"),
        [this] { m_controls.app().refresh(); }, stack);
    const std::optional<QString> error = m_controls.app().plannerError();
    layout->addWidget(new Callout(Tone::Critical, GlyphMark::Cross, QStringLiteral("Preparation is unavailable"),
                                  error.value_or(QStringLiteral("Preparation could not be loaded for this scenario.")),
                                  QStringLiteral("planner-error"), retry, stack));
    layout->addStretch(1);
    return stack;
}

QWidget *PreparationPane::body(const PreparationInputs &in)
{
    const PreparationState state(in);
    auto *stack = new QWidget;
    auto *layout = stacked(stack, Theme::Space::m);
    layout->addWidget(new PaneHeader(QStringLiteral("Preparation"), in.verdictLabel, nullptr, stack));

    const bool reviewRequired = in.document.progress.reviewRequired;
    // Placed at most once: as the action of the notice when there is one, otherwise alone below
    // the header. For the notice it is made without a parent and handed to the callout.
    const auto reviewButton = [&](QWidget *parent) {
        return new NativeButton(
            QStringLiteral("These Saved Answers Still Apply"), NativeButton::Role::Secondary,
            QStringLiteral("review-saved-answers"), [this] { m_controls.reviewSavedConfirmations(); }, parent);
    };
    if (in.plannerNotice)
        layout->addWidget(new Callout(Tone::Info, GlyphMark::Info, *in.plannerNotice, std::nullopt,
                                      QStringLiteral("planner-notice"),
                                      reviewRequired ? reviewButton(nullptr) : nullptr, stack));
    else if (reviewRequired)
        layout->addWidget(reviewButton(stack), 0, Qt::AlignLeft);

    layout->addWidget(workspace(in, stack));
    const Route route = state.route();
    if (in.manual && (route == Route::Official || route == Route::Downgrade || route == Route::OpenCore))
        layout->addWidget(new LinkButton(
                              in.scanning ? QStringLiteral("Refreshing…") : QStringLiteral("Refresh Tools on This Mac"),
                              LinkButton::Kind::Command, QStringLiteral("manual-refresh-host"),
                              [this] { m_controls.preflight().refresh(); }, stack),
                          0, Qt::AlignLeft);
    // A null result means there is nothing to report, and no empty row is added that would cost
    // spacing.
    if (QWidget *status = saveStatus(in, stack))
        layout->addWidget(status);
    layout->addStretch(1);
    return stack;
}

QWidget *PreparationPane::workspace(const PreparationInputs &in, QWidget *parent)
{
    const PreparationState state(in);
    // draw() sets m_area before it builds the content, so the fallback only covers an empty value.
    const PreparationArea selected = m_area.value_or(PreparationArea::Backup);
    auto *space = new QWidget(parent);
    space->setObjectName(QStringLiteral("preparation-workspace"));
    auto *layout = stacked(space, Theme::Space::l);

    auto *header = rowLayout(kHeaderGap);
    header->addWidget(textLabel(targetTitle(in.assessment), Theme::Font::rowTitle(), Theme::Color::text, space,
                                QStringLiteral("planner-readiness")),
                      0, Qt::AlignBottom);
    header->addStretch(1);
    header->addWidget(new ThemedLabel(QStringLiteral("Recovery kit optional"), Theme::Font::supporting(),
                                      Theme::Color::secondaryText, ThemedLabel::Wrap::Off, space),
                      0, Qt::AlignBottom);
    // Names the label added just above by taking the last item of the row. A widget added in
    // between would get the name instead.
    header->itemAt(header->count() - 1)->widget()->setObjectName(QStringLiteral("compact-progress"));
    layout->addLayout(header);

    auto *rail = rowLayout(kRailSpacing);
    for (const PreparationArea area : kPreparationAreas) {
        // The same stretch for every item divides the width of the rail evenly.
        rail->addWidget(
            new AreaRailItem(
                area, state.state(area), area == selected, [this, area] { m_controls.showArea(area); }, space),
            1);
    }
    layout->addLayout(rail);
    layout->addWidget(textLabel(
        preparationAreaTitle(selected) + QStringLiteral(" · ") + PreparationState::text(state.state(selected)),
        Theme::Font::supporting(), Theme::Color::secondaryText, space, QStringLiteral("preparation-area-status")));

    auto *panelContent = new QWidget;
    stacked(panelContent, Theme::Space::m)->addWidget(areaContent(in, selected, panelContent));
    SurfacePanel *panel = groupedSurface(panelContent, space);
    panel->setObjectName(QStringLiteral("preparation-area-panel"));
    layout->addWidget(panel);

    auto *navigation = rowLayout(0);
    // Returns the click handler for a step of `offset` areas. The handler copies `selected`
    // because it runs after this method has returned; the next drawing makes new buttons for the
    // new area. moveArea() can give none, and the press then does nothing.
    const auto move = [this, selected](int offset) {
        return [this, selected, offset] {
            const std::optional<PreparationArea> next = PreparationState::moveArea(selected, offset);
            if (next)
                m_controls.showArea(*next);
        };
    };
    auto *previous = new NativeButton(QStringLiteral("Previous"), NativeButton::Role::Secondary,
                                      QStringLiteral("prep-previous"), move(-1), space);
    // Backup and Installation are taken as the two ends of the row of areas. An area added before
    // the one or after the other has to take its place in these two tests.
    previous->setEnabled(selected != PreparationArea::Backup);
    auto *next = new NativeButton(QStringLiteral("Next"), NativeButton::Role::Secondary, QStringLiteral("prep-next"),
                                  move(1), space);
    next->setEnabled(selected != PreparationArea::Installation);
    navigation->addWidget(previous);
    navigation->addStretch(1);
    navigation->addWidget(next);
    layout->addLayout(navigation);
    return space;
}

QWidget *PreparationPane::areaContent(const PreparationInputs &in, PreparationArea area, QWidget *parent)
{
    const PreparationState state(in);
    const auto anchor = [this](const char *id) { return PreparationState::anchor(m_view, QString::fromLatin1(id)); };
    switch (area) {
    case PreparationArea::Backup:
        return PreparationRows::backupRow(state, m_controls, anchor("backup"), parent);
    case PreparationArea::Storage:
        return PreparationRows::storageRow(state, m_controls, anchor("storage"), parent);
    case PreparationArea::Recovery:
        // The workspace is made without a parent; the frame's layout gives it one when padded()
        // adds it.
        return padded(RecoveryArea::recoveryWorkspace(state, m_controls, m_view), Theme::Space::l, parent);
    case PreparationArea::Apps:
        return PreparationRows::appsRow(state, m_controls, anchor("apps"), parent);
    case PreparationArea::Installation:
        return padded(new InstallationWorkspace(state, m_view, m_controls), Theme::Space::l, parent);
    }
    // For a value outside the cases above. An empty widget is returned because workspace() adds
    // the result to a layout without checking for null.
    return new QWidget(parent);
}

QWidget *PreparationPane::saveStatus(const PreparationInputs &in, QWidget *parent)
{
    // No block at all when there is neither an error nor a save to report. Otherwise the two parts
    // below are independent, and both can show at once.
    if (!in.plannerError && in.saveIdle)
        return nullptr;
    auto *block = new QWidget(parent);
    auto *layout = stacked(block, Theme::Space::s);
    if (in.plannerError) {
        auto *retry = new NativeButton(
            QStringLiteral("Retry saving preparation"), NativeButton::Role::Secondary,
            QStringLiteral("Retry saving preparation"), [this] { m_controls.savePlan(); }, block);
        layout->addWidget(new Callout(Tone::Critical, GlyphMark::Cross,
                                      QStringLiteral("Your latest answers weren’t saved"), *in.plannerError,
                                      QStringLiteral("planner-error"), retry, block));
    }
    if (!in.saveIdle) {
        auto *row = rowLayout(Theme::Space::xs);
        if (in.saved)
            row->addWidget(new StatusGlyph(GlyphMark::Check, Tone::Neutral, kSaveGlyphSize, block), 0,
                           Qt::AlignVCenter);
        row->addWidget(textLabel(in.saveStatus, Theme::Font::supporting(), Theme::Color::secondaryText, block,
                                 QStringLiteral("planner-save-status")),
                       1);
        layout->addLayout(row);
    }
    return block;
}

void PreparationPane::updateCompactBar(const std::optional<PreparationInputs> &in)
{
    // An empty m_area compares unequal, so there is no bar before an area has been drawn.
    const bool installation = m_area == PreparationArea::Installation;
    if (!m_view.compact || !in || !installation) {
        if (m_bar) {
            // Deleted later: one of its controls may be what asked for this drawing.
            m_bar->hide();
            // Takes the old bar out of the pane and its layout at once, although its deletion
            // waits for the event loop.
            m_bar->setParent(nullptr);
            m_bar->deleteLater();
        }
        m_bar = nullptr;
        return;
    }
    // One bar while it shows, told each new drawing: its button keeps the focus.
    if (m_bar) {
        m_bar->setInputs(*in);
        return;
    }
    // Makes a handler that sets the one view flag named by the member pointer and asks for a
    // drawing. With showingInstallGuide, the press only sets the flag; updateGuideSheet() opens
    // the sheet in the drawing that follows.
    const auto raise = [this](bool PreparationViewState::*flag) {
        return [this, flag] {
            m_view.*flag = true;
            m_binding->schedule();
        };
    };
    m_bar = new CompactInstallationAction(*in, raise(&PreparationViewState::showingInstallGuide),
                                          raise(&PreparationViewState::showingOpenCoreSteps), this);
    m_barHolder->addWidget(m_bar);
}

void PreparationPane::updateGuideSheet(const std::optional<PreparationInputs> &in)
{
    const bool shown = m_view.showingInstallGuide;
    // A sheet whose planner went away stays up, empty of new readings, until it is closed.
    if (m_guideSheet && shown && !in)
        return;
    if (!shown || !in) {
        if (m_guideSheet) {
            // Cut before close(), because closing a dialog emits finished(). The handler below
            // would clear m_guideSheet in the middle of these steps, and deleteLater() would then
            // be called through a null pointer.
            m_guideSheet->disconnect(this);
            m_guideSheet->close();
            m_guideSheet->deleteLater();
        }
        m_guideSheet = nullptr;
        return;
    }
    // An open guide follows the screen: new readings change its warnings.
    if (m_guideSheet) {
        m_guideSheet->setInputs(handoffInputs(*in));
        return;
    }
    const PreparationControls *controls = &m_controls;
    m_guideSheet = new InstallationHandoffSheet(
        handoffInputs(*in), [controls](const QString &topic) { controls->showTroubleshooting(topic); },
        m_controls.planner(), this);
    m_guideSheet->setObjectName(QStringLiteral("installation-guide-sheet"));
    m_guideSheet->setWindowModality(Qt::WindowModal);
    // Runs when the sheet is closed from its own side. The flag has to be cleared, or the next
    // drawing would open the sheet again. The sheet is deleted later because it is still emitting
    // this signal.
    connect(m_guideSheet, &QDialog::finished, this, [this] {
        if (m_guideSheet)
            m_guideSheet->deleteLater();
        m_guideSheet = nullptr;
        m_view.showingInstallGuide = false;
        m_binding->schedule();
    });
    // open() returns at once and the end is reported through finished(), which is why the
    // connection is made first.
    m_guideSheet->open();
}

// Used both for opening the guide sheet and for updating an open one, so the two cannot receive
// different selections of the readings. A reading the sheet should follow has to be copied here.
HandoffInputs handoffInputs(const PreparationInputs &in)
{
    HandoffInputs handoff;
    handoff.useGuide(InstallationGuide::shared(), in.guideKey);
    handoff.manual = in.manual;
    handoff.needsOpenCore = in.assessment.requiresOpenCore();
    handoff.assessment = in.assessment;
    handoff.recoveryUSB = in.recoveryUSB;
    return handoff;
}

} // namespace corbelan
