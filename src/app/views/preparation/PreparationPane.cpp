#include "views/preparation/PreparationPane.h"

#include "compat/advice/VerdictPresentation.h"
#include "compat/plan/InstallationGuide.h"
#include "design/Callout.h"
#include "design/DisclosureButton.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/SectionHeading.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/common/PaneHeader.h"
#include "views/common/PaneLayout.h"
#include "views/common/PaneScrollArea.h"
#include "views/common/ScreenBinding.h"
#include "views/common/SharePlanButton.h"
#include "views/common/TargetTitle.h"
#include "views/preparation/AfterInstall.h"
#include "views/preparation/CompactActionBar.h"
#include "views/preparation/HandoffSheet.h"
#include "views/preparation/InstallationWorkspace.h"
#include "views/preparation/OpenCoreGuidance.h"
#include "views/preparation/PaneActions.h"
#include "views/preparation/PreparationAreaText.h"
#include "views/preparation/RecoveryArea.h"
#include "views/preparation/RecoveryKitStatus.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <array>

namespace corbelan {

namespace {

constexpr std::array kAreas{PreparationArea::Backup, PreparationArea::Storage, PreparationArea::Recovery,
                            PreparationArea::Apps, PreparationArea::Installation};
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

QWidget *fallbackRecovery(const PreparationInputs &in, PreparationViewState &view, const PaneActions &actions,
                          QWidget *parent)
{
    return OpenCoreGuidance::offlineRecoveryDetails(in, view, actions, parent);
}

// The installation area's sections placed by route: the on-target sections, the direct Apple
// upgrade while no matching installer USB was found, else the hand-off and the notes for after.
QWidget *fallbackInstallation(const PreparationInputs &in, PreparationViewState &view, const PaneActions &actions,
                              QWidget *parent)
{
    const PreparationState state(in);
    auto *area = new QWidget(parent);
    auto *layout = stacked(area, Theme::Space::l);
    switch (state.route()) {
    case Route::OfficialOnTarget:
        layout->addWidget(AfterInstall::alreadySupportedMac(in, actions, area));
        return area;
    case Route::OpenCoreOnTarget:
        layout->addWidget(AfterInstall::postInstallRecovery(in, view, actions, area));
        layout->addWidget(PaneControls::reviewButton(in, actions, area), 0, Qt::AlignLeft);
        return area;
    case Route::Unconfirmed:
        layout->addWidget(new SectionHeading(
            QStringLiteral("Confirm your installation route"),
            QStringLiteral("Review compatibility before preparing an installer for this destination."), area));
        layout->addWidget(new LinkButton(QStringLiteral("Review Compatibility"), LinkButton::Kind::Command,
                                         QStringLiteral("issues-evidence"), actions.showEvidence, area),
                          0, Qt::AlignLeft);
        return area;
    case Route::Official:
        if (!state.usbProgress().installerFound && !view.usbAlternativeExpanded) {
            layout->addWidget(AfterInstall::directAppleUpgrade(in, actions, area));
            auto *alternative = new DisclosureButton(QStringLiteral("Use an installer USB instead"), false,
                                                     QStringLiteral("installation-usb-alternative"), area);
            QObject::connect(alternative, &DisclosureButton::toggled, alternative,
                             [&view, changed = actions.viewChanged](bool expanded) {
                                 view.usbAlternativeExpanded = expanded;
                                 if (changed)
                                     changed();
                             });
            layout->addWidget(alternative, 0, Qt::AlignLeft);
            return area;
        }
        break;
    default:
        break;
    }
    layout->addWidget(OpenCoreGuidance::installationHandoff(in, view, actions, area));
    if (const std::optional<RecoveryUSBSummary> followed = state.followedUSB())
        layout->addWidget(makeFactColumn(PaneControls::usbFindingLines(*followed), area));
    auto *buttons = rowLayout(Theme::Space::s);
    buttons->addWidget(PaneControls::chooseUSBButton(in, actions, area));
    buttons->addWidget(PaneControls::reviewButton(in, actions, area));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    if (state.needsOpenCore())
        layout->addWidget(OpenCoreGuidance::offlineRecoveryDetails(in, view, actions, area));
    layout->addWidget(AfterInstall::afterInstallation(in, view, actions, area));
    return area;
}

// The installation route's steps, until the hand-off sheet takes their place.
QWidget *fallbackGuide(const PreparationInputs &in, PreparationViewState &, const PaneActions &, QWidget *parent)
{
    const InstallationGuide::Route &route = InstallationGuide::shared().route(in.guideKey);
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("installation-guide"));
    auto *layout = stacked(sheet, Theme::Space::s);
    layout->addWidget(headingLabel(route.title, Theme::Font::section(), sheet));
    int number = 0;
    for (const InstallationGuide::Step &step : route.steps) {
        ++number;
        layout->addWidget(textLabel(QString::number(number) + QStringLiteral(". ") + step.title, Theme::Font::label(),
                                    Theme::Color::text, sheet));
        layout->addWidget(textLabel(step.detail, Theme::Font::supporting(), Theme::Color::secondaryText, sheet));
    }
    return sheet;
}

} // namespace

PreparationPaneParts PreparationPane::standardParts()
{
    PreparationPaneParts parts;
    parts.recovery = fallbackRecovery;
    parts.installation = fallbackInstallation;
    parts.installGuide = fallbackGuide;
    return parts;
}

PreparationPane::PreparationPane(PreparationPaneModel model, PreparationPaneParts parts, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_parts(std::move(parts))
    , m_actions(m_model.actions)
    , m_binding(new ScreenBinding(this))
    , m_kept(this)
{
    setObjectName(QStringLiteral("section-preparation"));
    if (!m_parts.recovery)
        m_parts.recovery = fallbackRecovery;
    if (!m_parts.installation)
        m_parts.installation = fallbackInstallation;
    if (!m_parts.installGuide)
        m_parts.installGuide = fallbackGuide;
    m_actions.viewChanged = [this] { m_binding->schedule(); };
    // One share button for the whole life of the pane per place it is shown, so a redraw keeps
    // its open menu.
    if (const auto make = m_model.actions.sharePlanButton) {
        m_actions.sharePlanButton = [this, make](QWidget *owner) {
            const QString key = QStringLiteral("share-plan-") + QString::number(++m_sharedButtons);
            return m_kept.get<QWidget>(key, owner, make);
        };
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll = new PaneScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("preparation"));
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_scroll, 1);
    m_barHolder = new QVBoxLayout;
    m_barHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_barHolder);

    if (m_model.follow)
        m_model.follow(*m_binding);
    m_binding->draw<Snapshot>([this] { return snapshot(); }, [this](const Snapshot &next) { draw(next); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationActivated();
    });
    m_binding->redraw();
}

PreparationPane::~PreparationPane()
{
    for (QDialog *sheet : {m_guideSheet.data(), m_kitSheet.data(), m_usbSheet.data()}) {
        if (sheet) {
            sheet->disconnect(this);
            delete sheet;
        }
    }
}

void PreparationPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (m_model.refreshPreparation)
        m_model.refreshPreparation(false);
    if (m_model.area && m_model.area() == PreparationArea::Installation && m_model.ensureAppleInstallers)
        m_model.ensureAppleInstallers();
}

void PreparationPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool compact = event->size().height() < kCompactHeight;
    if (compact == m_view.compact)
        return;
    m_view.compact = compact;
    m_binding->redraw();
}

void PreparationPane::applicationActivated()
{
    // Only while the pane is shown.
    if (isVisible() && m_model.refreshPreparation)
        m_model.refreshPreparation(false);
}

void PreparationPane::rebuild()
{
    m_binding->redrawAlways();
}

PreparationPane::Snapshot PreparationPane::snapshot() const
{
    Snapshot next;
    next.inputs = m_model.inputs ? m_model.inputs() : std::nullopt;
    if (!next.inputs && m_model.plannerError)
        next.plannerError = m_model.plannerError();
    next.area = m_model.area ? m_model.area() : PreparationArea::Backup;
    next.view = m_view;
    return next;
}

void PreparationPane::draw(const Snapshot &snapshot)
{
    if (snapshot.inputs && m_model.takeJump) {
        if (const std::optional<QString> anchor = m_model.takeJump()) {
            PreparationArea area = snapshot.area;
            PreparationState(*snapshot.inputs).jump(*anchor, area, m_view);
            if (m_model.setArea)
                m_model.setArea(area);
            // The view state changed: the next snapshot differs and draws the jump.
            m_binding->schedule();
            return;
        }
    }
    // Choosing the installation area asks for Apple's installer list.
    const bool enteredInstallation =
        m_area && *m_area != snapshot.area && snapshot.area == PreparationArea::Installation;
    m_area = snapshot.area;
    m_sharedButtons = 0;
    m_kept.beginRedraw();
    m_scroll->replaceContent(content(snapshot.inputs), true);
    updateCompactBar(snapshot.inputs);
    m_kept.endRedraw();
    updateSheets(snapshot.inputs);
    if (enteredInstallation && m_model.ensureAppleInstallers)
        m_model.ensureAppleInstallers();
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
    auto *retry = new NativeButton(QStringLiteral("Try Again"), NativeButton::Role::Secondary,
                                   QStringLiteral("planner-reload"), m_model.refresh, stack);
    const std::optional<QString> error = m_model.plannerError ? m_model.plannerError() : std::nullopt;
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
    const auto reviewButton = [&](QWidget *parent) {
        return new NativeButton(QStringLiteral("These Saved Answers Still Apply"), NativeButton::Role::Secondary,
                                QStringLiteral("review-saved-answers"), m_model.reviewSavedConfirmations, parent);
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
        layout->addWidget(
            new LinkButton(in.scanning ? QStringLiteral("Refreshing…") : QStringLiteral("Refresh Tools on This Mac"),
                           LinkButton::Kind::Command, QStringLiteral("manual-refresh-host"), m_model.refreshHostTools,
                           stack),
            0, Qt::AlignLeft);
    if (QWidget *status = saveStatus(in, stack))
        layout->addWidget(status);
    layout->addStretch(1);
    return stack;
}

QWidget *PreparationPane::workspace(const PreparationInputs &in, QWidget *parent)
{
    const PreparationState state(in);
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
    header->itemAt(header->count() - 1)->widget()->setObjectName(QStringLiteral("compact-progress"));
    layout->addLayout(header);

    auto *rail = rowLayout(kRailSpacing);
    for (const PreparationArea area : kAreas) {
        rail->addWidget(new AreaRailItem(
                            area, state.state(area), area == selected,
                            [setArea = m_model.setArea, area] {
                                if (setArea)
                                    setArea(area);
                            },
                            space),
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
    const auto move = [this, selected](int offset) {
        return [this, selected, offset] {
            const std::optional<PreparationArea> next = PreparationState::moveArea(selected, offset);
            if (next && m_model.setArea)
                m_model.setArea(*next);
        };
    };
    auto *previous = new NativeButton(QStringLiteral("Previous"), NativeButton::Role::Secondary,
                                      QStringLiteral("prep-previous"), move(-1), space);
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
        return PreparationRows::backupRow(state, m_model.rows, anchor("backup"), parent);
    case PreparationArea::Storage:
        return PreparationRows::storageRow(state, m_model.rows, anchor("storage"), parent);
    case PreparationArea::Recovery:
        return padded(m_parts.recovery(in, m_view, m_actions, nullptr), Theme::Space::l, parent);
    case PreparationArea::Apps:
        return PreparationRows::appsRow(state, m_model.rows, anchor("apps"), parent);
    case PreparationArea::Installation:
        return padded(m_parts.installation(in, m_view, m_actions, nullptr), Theme::Space::l, parent);
    }
    return new QWidget(parent);
}

QWidget *PreparationPane::saveStatus(const PreparationInputs &in, QWidget *parent)
{
    if (!in.plannerError && in.saveIdle)
        return nullptr;
    auto *block = new QWidget(parent);
    auto *layout = stacked(block, Theme::Space::s);
    if (in.plannerError) {
        auto *retry = new NativeButton(QStringLiteral("Retry saving preparation"), NativeButton::Role::Secondary,
                                       QStringLiteral("Retry saving preparation"), m_model.save, block);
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
    if (m_bar) {
        // Deleted later: one of its controls may be what asked for this drawing.
        m_bar->hide();
        m_bar->setParent(nullptr);
        m_bar->deleteLater();
    }
    m_bar = nullptr;
    const bool installation = m_area == PreparationArea::Installation;
    if (!m_view.compact || !in || !installation || !m_parts.compactBar)
        return;
    m_bar = m_parts.compactBar(*in, m_view, m_actions, this);
    if (m_bar)
        m_barHolder->addWidget(m_bar);
}

void PreparationPane::updateSheets(const std::optional<PreparationInputs> &in)
{
    // One window-modal dialog per sheet, open while its state holds; closing it writes the
    // state back.
    const auto follow = [this, &in](QPointer<QDialog> &sheet, bool shown, const PreparationPaneParts::Area &make,
                                    const QString &identifier, std::function<void()> dismissed,
                                    const std::function<QDialog *(const PreparationInputs &, QWidget *)> &own = {}) {
        // A sheet whose planner went away stays up, empty of new readings, until it is closed.
        if (sheet && shown && !in)
            return;
        if (!shown || !in || (!make && !own)) {
            if (sheet) {
                sheet->disconnect(this);
                sheet->close();
                sheet->deleteLater();
            }
            sheet = nullptr;
            return;
        }
        if (sheet) {
            // An open guide follows the screen: new readings change its warnings.
            if (auto *handoff = qobject_cast<InstallationHandoffSheet *>(sheet.data()))
                handoff->setInputs(handoffInputs(*in));
            return;
        }
        QDialog *dialog = own ? own(*in, this) : new QDialog(this);
        dialog->setObjectName(identifier);
        dialog->setWindowModality(Qt::WindowModal);
        if (!own) {
            auto *layout = stacked(dialog, Theme::Space::m,
                                   QMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l));
            layout->addWidget(make(*in, m_view, m_actions, dialog));
            auto *close = new NativeButton(
                QStringLiteral("Close"), NativeButton::Role::Secondary, std::nullopt, [dialog] { dialog->reject(); },
                dialog);
            layout->addWidget(close, 0, Qt::AlignRight);
        }
        connect(dialog, &QDialog::finished, this, [this, &sheet, dismissed] {
            if (sheet)
                sheet->deleteLater();
            sheet = nullptr;
            if (dismissed)
                dismissed();
            m_binding->schedule();
        });
        sheet = dialog;
        dialog->open();
    };
    follow(
        m_guideSheet, m_view.showingInstallGuide, m_parts.installGuide, QStringLiteral("installation-guide-sheet"),
        [this] { m_view.showingInstallGuide = false; }, m_parts.installGuideSheet);
    follow(m_kitSheet, in && in->kitCopyPending, m_parts.kitCopy, QStringLiteral("kit-copy-sheet"),
           m_model.dismissKitCopy);
    follow(m_usbSheet, in && in->installerUSBOpen, m_parts.installerUSB, QStringLiteral("installer-usb-sheet"),
           m_model.cancelInstallerUSB);
}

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
