#include "views/preparation/ConnectedUSBSection.h"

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

void callJump(const std::function<void(const QString &)> &jump, const QString &id)
{
    if (jump)
        jump(id);
}

// Without the connected-USB panel wired in, the scanned drives still read as one line each.
QString statusText(const PreparationState &state, const Actions &actions)
{
    const std::optional<RecoveryUSBScan> &scan = state.inputs().recoveryUSB;
    if (actions.panel || !scan || scan->drives.isEmpty())
        return statusLine(state);
    QStringList lines;
    for (const RecoveryUSBReport &drive : scan->drives)
        lines << drive.name + QStringLiteral(": ") + drive.summary();
    return lines.join(QLatin1Char('\n'));
}

QWidget *statusRow(const PreparationState &state, const Actions &actions, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::s);
    auto *symbol = new SymbolIcon(QStringLiteral("externaldrive"), row);
    symbol->setColor(Theme::Color::secondaryText);
    markDecorative(symbol);
    layout->addWidget(symbol);
    auto *text = new ThemedLabel(statusText(state, actions), Theme::Font::supporting(), Theme::Color::text,
                                 ThemedLabel::Wrap::On, row);
    text->setObjectName(QStringLiteral("recovery-usb-status"));
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(text, 1);
    const PreparationInputs &in = state.inputs();
    const bool savingKit = in.kitOperation && in.kitOperation->isRunning();
    const std::optional<PatcherDownloadOffer> offer = state.reviewedOffer();
    auto *check = new NativeButton(
        in.verifyingRecoveryUSB ? QStringLiteral("Checking…") : QStringLiteral("Check USB"),
        NativeButton::Role::Secondary, QStringLiteral("usb-check"),
        [verify = actions.verifyRecoveryUSB, offer] {
            if (verify)
                verify(offer);
        },
        row);
    check->setEnabled(!in.verifyingRecoveryUSB && !savingKit);
    layout->addWidget(check);
    return row;
}

} // namespace

bool usbOperationNeedsPanel(const PreparationState &state)
{
    const std::optional<KitOperation> &job = state.inputs().kitOperation;
    return job && (job->kind == KitOperation::Kind::CopyToUSB || job->kind == KitOperation::Kind::Verify);
}

bool showsPanel(const PreparationState &state)
{
    const std::optional<RecoveryUSBScan> &scan = state.inputs().recoveryUSB;
    return (scan && !scan->drives.isEmpty()) || usbOperationNeedsPanel(state);
}

PanelConfig panelConfig(const PreparationState &state, const std::function<void(const QString &)> &jump)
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
    config.patcherAvailable = in.hasSavedPackage;
    if (config.offer)
        config.getPatcher = [jump] { callJump(jump, QStringLiteral("patcher")); };
    config.installerHint = QStringLiteral("Create the installer first, then inspect it here or add a recovery kit.");
    const Route route = state.route();
    if (route == Route::OpenCore || route == Route::Downgrade || (route == Route::Official && in.manual))
        config.showInstallerStep = [jump] { callJump(jump, QStringLiteral("usb-create")); };
    return config;
}

Guidance guidance(const PreparationState &state)
{
    if (state.usbProgress().installerFound)
        return Guidance::InstallerDetected;
    return state.route() == Route::Unconfirmed ? Guidance::None : Guidance::CreateInstaller;
}

QString statusLine(const PreparationState &state)
{
    const std::optional<RecoveryUSBScan> &scan = state.inputs().recoveryUSB;
    if (!scan)
        return QStringLiteral("USB not checked");
    return scan->limitation.value_or(QStringLiteral("No USB connected"));
}

void createInstaller(const PreparationState &state, const Actions &actions)
{
    switch (state.route()) {
    case Route::Official:
    case Route::Downgrade:
    case Route::OpenCore:
        callJump(actions.jump, QStringLiteral("usb-create"));
        return;
    case Route::OfficialOnTarget:
    case Route::OpenCoreOnTarget:
        if (actions.showInstallerUSBSection)
            actions.showInstallerUSBSection();
        return;
    case Route::Unconfirmed:
        return;
    }
}

QWidget *section(const PreparationState &state, const Actions &actions, int highlight, QWidget *parent)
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
    title->setAccessibleDescription(QStringLiteral("heading"));
    heading->addWidget(title);
    switch (guidance(state)) {
    case Guidance::CreateInstaller: {
        heading->addWidget(new ThemedLabel(QStringLiteral("First make the macOS installer USB. Then add OpenCore if "
                                                          "needed, and copy your recovery kit."),
                                           Theme::Font::supporting(), Theme::Color::secondaryText,
                                           ThemedLabel::Wrap::On, section));
        // The state is copied: the button outlives this drawing only until the next one.
        auto *create = new NativeButton(
            QStringLiteral("Create Installer USB…"), NativeButton::Role::Primary,
            QStringLiteral("recovery-create-installer"), [state, actions] { createInstaller(state, actions); },
            section);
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

    QWidget *panel = nullptr;
    if (showsPanel(state) && actions.panel)
        panel = actions.panel(panelConfig(state, actions.jump), actions.kitContext, actions.saveToFolder, section);
    if (panel) {
        if (panel->objectName().isEmpty())
            panel->setObjectName(QStringLiteral("usb-panel"));
        layout->addWidget(panel);
    } else {
        layout->addWidget(statusRow(state, actions, section));
    }
    (new ScrollJumpAnchor(section))->setRequest(highlight);
    return section;
}

} // namespace corbelan::ConnectedUSBSection
