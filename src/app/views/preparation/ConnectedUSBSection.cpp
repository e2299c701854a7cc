/*
 * Builds the widgets that tell the reader how the installer USB stands and what to do with it
 * next. Small functions first turn a PreparationState into decisions: which guidance to give,
 * whether the panel has something to show, and what the status line says. section() then lays
 * those decisions out and wires the buttons. Nothing is kept here between drawings; the picked
 * drive and the pending jump live in the PreparationViewState. The callbacks hold the addresses of
 * `controls` and `view`, so both must outlive the widgets made from them.
 */
#include "views/preparation/ConnectedUSBSection.h"

#include "models/PreflightModel.h"

#include "design/DesignAccessibility.h"
#include "design/NativeButton.h"
#include "design/ScrollAnchors.h"
#include "design/SymbolIcon.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan::ConnectedUSBSection {

namespace {

using Route = PreparationState::Route;

// Stands in for the panel when showsPanel() is false, so a check can still be started from here.
QWidget *statusRow(const PreparationState &state, const PreparationControls &controls, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::s);
    auto *symbol = new SymbolIcon(QStringLiteral("externaldrive"), row);
    symbol->setColor(Theme::Color::secondaryText);
    markDecorative(symbol);
    layout->addWidget(symbol);
    auto *text =
        new ThemedLabel(statusLine(state), Theme::Font::supporting(), Theme::Color::text, ThemedLabel::Wrap::On, row);
    text->setObjectName(QStringLiteral("recovery-usb-status"));
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(text, 1);
    const PreparationInputs &in = state.inputs();
    const bool savingKit = in.kitOperation && in.kitOperation->isRunning();
    // Read while the row is built and copied into the click handler, which therefore needs nothing
    // from `state` later on.
    const std::optional<PatcherDownloadOffer> offer = state.reviewedOffer();
    auto *check = new NativeButton(
        in.verifyingRecoveryUSB ? QStringLiteral("Checking…") : QStringLiteral("Check USB"),
        NativeButton::Role::Secondary, QStringLiteral("usb-check"),
        [controls = &controls, offer] { controls->preflight().verifyRecoveryUSB(offer); }, row);
    // A running kit job of whatever kind blocks the check, not just the two kinds that keep the
    // panel up.
    check->setEnabled(!in.verifyingRecoveryUSB && !savingKit);
    layout->addWidget(check);
    return row;
}

} // namespace

bool usbOperationNeedsPanel(const PreparationState &state)
{
    // Tests that a job is present, not that it is running, so a finished copy stays on view with
    // its result.
    const std::optional<KitOperation> &job = state.inputs().kitOperation;
    return job && (job->kind == KitOperation::Kind::CopyToUSB || job->kind == KitOperation::Kind::Verify);
}

bool showsPanel(const PreparationState &state)
{
    // While the drives are checked again the panel keeps the drives it listed.
    const PreparationInputs &in = state.inputs();
    // The current scan wins whenever there is one, even if it is empty. With no current scan and
    // two drives in `recheckedUSB` the panel stays; once a new scan arrives with no drives it
    // goes, unless a USB job holds it.
    const std::optional<RecoveryUSBScan> &scan = in.recoveryUSB ? in.recoveryUSB : in.recheckedUSB;
    return (scan && !scan->drives.isEmpty()) || usbOperationNeedsPanel(state);
}

// Optional links are left unset when their condition fails. The closures put into the
// configuration run after this returns, which is why they capture pointers to `controls` and
// `view` and not the local references.
PanelConfig panelConfig(const PreparationState &state, const PreparationControls &controls, PreparationViewState &view)
{
    const PreparationInputs &in = state.inputs();
    PanelConfig config;
    config.targetName = in.assessment.targetName;
    config.targetChosen = in.assessment.targetMajor.has_value();
    config.needsOpenCore = state.needsOpenCore();
    config.modelId = in.assessment.modelId;
    config.manual = in.manual;
    config.host = QStringLiteral("this preparation Mac");
    config.offer = state.reviewedOffer();
    config.packageUnreviewed = in.assessment.patcherPackageUnreviewed();
    config.patcherAvailable = in.hasSavedPackage;
    // Makes a callback for an anchor id; the jump itself happens only when that callback is
    // called.
    const auto jump = [controls = &controls, view = &view](const QString &id) {
        return [controls, view, id] { controls->jump(id, *view); };
    };
    if (config.offer)
        config.getPatcher = jump(QStringLiteral("patcher"));
    config.installerHint = QStringLiteral("Create the installer first, then inspect it here or add a recovery kit.");
    // The official route gets this link only for a scenario entered by hand; otherwise
    // `showInstallerStep` stays empty.
    const Route route = state.route();
    if (route == Route::OpenCore || route == Route::Downgrade || (route == Route::Official && in.manual))
        config.showInstallerStep = jump(QStringLiteral("usb-create"));
    // The pick makes a round trip: `drivePicked` stores the id in the view state and reports the
    // change, and the next configuration reads it back here.
    config.pickedDrive = view.pickedUSBDrive;
    config.drivePicked = [controls = &controls, view = &view](const QString &id) {
        view->pickedUSBDrive = id;
        controls->viewChanged();
    };
    return config;
}

Guidance guidance(const PreparationState &state)
{
    // A found installer is tested before the route, so it is reported even while the route is
    // still unconfirmed.
    if (state.usbProgress().installerFound)
        return Guidance::InstallerDetected;
    return state.route() == Route::Unconfirmed ? Guidance::None : Guidance::CreateInstaller;
}

QString statusLine(const PreparationState &state)
{
    // Looks only at the current scan, unlike showsPanel(). During a new check that has no earlier
    // drives to show, the line therefore reads "USB not checked". The last text assumes a scan
    // without drives, which holds for statusRow() because section() calls it only when the panel
    // is not shown.
    const std::optional<RecoveryUSBScan> &scan = state.inputs().recoveryUSB;
    if (!scan)
        return QStringLiteral("USB not checked");
    return scan->limitation.value_or(QStringLiteral("No USB connected"));
}

void createInstaller(const PreparationState &state, const PreparationControls &controls, PreparationViewState &view)
{
    switch (state.route()) {
    case Route::Official:
    case Route::Downgrade:
    case Route::OpenCore:
        controls.jump(QStringLiteral("usb-create"), view);
        return;
    // On these two routes the installer is made in a separate app section, so there is no anchor
    // in this pane to jump to.
    case Route::OfficialOnTarget:
    case Route::OpenCoreOnTarget:
        controls.showSection(AppSection::InstallerUSB);
        return;
    // Does nothing; section() offers no button on this route, as guidance() never answers
    // CreateInstaller for it.
    case Route::Unconfirmed:
        return;
    }
}

QWidget *section(const PreparationState &state, const PreparationControls &controls, PreparationViewState &view,
                 QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("recovery-usb-section"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::m);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(Theme::Space::s);
    auto *title = new ThemedLabel(QStringLiteral("On your installer USB"), Theme::Font::rowTitle(), Theme::Color::text,
                                  ThemedLabel::Wrap::On, section);
    // Marks the plain label as a heading for assistive technology, which cannot tell that from the
    // font.
    title->setAccessibleDescription(QStringLiteral("heading"));
    heading->addWidget(title);
    switch (guidance(state)) {
    case Guidance::CreateInstaller: {
        // OpenCore is named only for a Mac that needs it.
        heading->addWidget(
            new ThemedLabel(state.needsOpenCore() ? QStringLiteral("First make the macOS installer USB. Then add "
                                                                   "OpenCore if needed, and copy your recovery kit.")
                                                  : QStringLiteral("First make the macOS installer USB. Then copy your "
                                                                   "recovery kit."),
                            Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, section));
        // The state is copied: the button outlives this drawing only until the next one.
        auto *create = new NativeButton(
            QStringLiteral("Create Installer USB…"), NativeButton::Role::Primary,
            QStringLiteral("recovery-create-installer"),
            [state, controls = &controls, view = &view] { createInstaller(state, *controls, *view); }, section);
        heading->addWidget(create, 0, Qt::AlignLeft);
        break;
    }
    case Guidance::InstallerDetected:
        heading->addWidget(new ThemedLabel(QStringLiteral("Installer detected. Check this USB and add or verify its "
                                                          "recovery kit below."),
                                           Theme::Font::supporting(), Theme::Color::secondaryText,
                                           ThemedLabel::Wrap::On, section));
        break;
    case Guidance::None:
        break;
    }
    layout->addLayout(heading);

    // Exactly one of the two is added, so the heading always has either the panel or the status
    // row beneath it.
    if (showsPanel(state)) {
        QWidget *panel = controls.connectedUSBPanel(panelConfig(state, controls, view), section);
        // A name the panel already carries is kept; the general one is only a fallback.
        if (panel->objectName().isEmpty())
            panel->setObjectName(QStringLiteral("usb-panel"));
        layout->addWidget(panel);
    } else {
        layout->addWidget(statusRow(state, controls, section));
    }
    (new ScrollJumpAnchor(section))->setRequest(PreparationState::anchor(view, QStringLiteral("usb")));
    return section;
}

} // namespace corbelan::ConnectedUSBSection
