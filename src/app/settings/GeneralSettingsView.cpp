/*
 * Builds the general pane: a notice for settings that could not be saved, the target memory
 * checkbox, the button that reads the Mac again, and the update controls. The first three are
 * redrawn by a ScreenBinding, which reads a Shown record from the models when one of the followed
 * signals arrives. The update controls take their form once, in the constructor, from what the
 * updater offers, and showEvent() brings their values up to date whenever the pane is shown.
 */
#include "GeneralSettingsView.h"

#include "design/Divider.h"
#include "design/ExternalLink.h"
#include "design/NativeButton.h"
#include "design/NativeCheckbox.h"
#include "design/ThemedLabel.h"
#include "models/AppBrand.h"
#include "models/AppModel.h"
#include "models/AppUpdating.h"
#include "models/Preferences.h"
#include "views/common/PaneLayout.h"
#include "views/common/ScreenBinding.h"

#include <QVBoxLayout>

namespace corbelan {

namespace {

// What the pane draws of the models.
struct Shown
{
    std::optional<QString> saveFailure;
    bool rememberTarget = true;
    bool scanning = false;

    // The default compares each field, so one added later takes part without further code.
    bool operator==(const Shown &) const = default;
};

} // namespace

GeneralSettingsView::GeneralSettingsView(AppModel &model, Preferences &preferences, AppUpdating *updater,
                                         QWidget *parent)
    : Backdrop(parent)
    , m_model(model)
    , m_updater(updater)
{
    setObjectName(QStringLiteral("settings-general"));
    QVBoxLayout *pane = titledRowsLayout(this);

    // Said once, in place, while settings can't be written; the names in it are the user's own.
    auto *saveFailure = explanationLabel(preferences.saveFailure().value_or(QString()), this);
    saveFailure->setObjectName(QStringLiteral("settings-save-failure"));
    // Plain text keeps angle brackets in a user's file or folder name from being read as markup.
    saveFailure->setTextFormat(Qt::PlainText);
    pane->addWidget(saveFailure);

    QVBoxLayout *target = addTitledRow(pane, QStringLiteral("macOS to assess:"), this);
    auto *remember = new NativeCheckbox(QStringLiteral("Remember my target for each Mac scenario"),
                                        preferences.rememberTarget(), QStringLiteral("settings-remember-target"), this);
    // Only the way from the checkbox to the preference; the way back runs through the binding at
    // the end of the constructor.
    connect(remember, &NativeCheckbox::toggled, &preferences, &Preferences::setRememberTarget);
    target->addWidget(remember);
    target->addWidget(explanationLabel(
        QStringLiteral("When off, each launch uses the installed macOS or the newest Apple-supported version for "
                       "this model."),
        this));
    pane->addWidget(new Divider(Qt::Horizontal, this));

    QVBoxLayout *thisMac = addTitledRow(pane, QStringLiteral("This Mac:"), this);
    // Kept as a member because the binding disables it while a scan is running.
    m_rescan = new NativeButton(
        QStringLiteral("Read This Mac Again"), NativeButton::Role::Secondary, QStringLiteral("settings-rescan"),
        [this] { m_model.scan(); }, this);
    thisMac->addWidget(m_rescan, 0, Qt::AlignLeft);
    pane->addWidget(new Divider(Qt::Horizontal, this));

    QVBoxLayout *updates = addTitledRow(pane, QStringLiteral("Updates:"), this);
    if (m_updater && m_updater->isAvailable()) {
        // Created unchecked as a placeholder; showEvent() puts in the updater's real setting.
        m_automatic = new NativeCheckbox(QStringLiteral("Check for updates automatically"), false,
                                         QStringLiteral("settings-automatic-updates"), this);
        connect(m_automatic, &NativeCheckbox::toggled, this,
                [this](bool automatically) { m_updater->setAutomaticallyChecks(automatically); });
        updates->addWidget(m_automatic);
        m_check = new NativeButton(
            QStringLiteral("Check Now"), NativeButton::Role::Secondary, QStringLiteral("settings-check-updates"),
            [this] { m_updater->checkForUpdates(); }, this);
        updates->addWidget(m_check, 0, Qt::AlignLeft);
        updates->addWidget(explanationLabel(
            QStringLiteral("Tessary asks ") + m_updater->updateHost()
                + QStringLiteral(" once a day. It sends only its version, never details about your Mac. Updates are "
                                 "signed and never install during a USB write or download."),
            this));
    } else {
        // Without a real download page there is nothing for the button to open.
        if (m_updater ? m_updater->canCheckForUpdates() : AppBrand::newerVersion().has_value()) {
            // With an updater that cannot update in the app, its canCheckForUpdates() decides
            // whether this button exists; with no updater, AppBrand has to name a page. Otherwise
            // only the explanation below is shown.
            m_check = new NativeButton(
                QStringLiteral("Open Download Page"), NativeButton::Role::Secondary,
                QStringLiteral("settings-check-updates"),
                [this] {
                    // The same choice is made again on each click, and the page is looked up then,
                    // so no address is held from construction.
                    if (m_updater)
                        m_updater->checkForUpdates();
                    else if (const std::optional<QUrl> page = AppBrand::newerVersion())
                        ExternalLink::open(page->toString());
                },
                this);
            updates->addWidget(m_check, 0, Qt::AlignLeft);
        }
        // Without an updater, or when it gives no reason, the general sentence below stands in.
        const std::optional<QString> reason = m_updater ? m_updater->unavailableReason() : std::nullopt;
        updates->addWidget(explanationLabel(reason.value_or(QStringLiteral("In-app updates are unavailable.")), this));
    }
    pane->addStretch(1);

    auto *binding = new ScreenBinding(this);
    // Each signal followed here covers one field of Shown; macChanged is the one that brings a new
    // scanning state. A field added to Shown needs its own signal here.
    binding->follow(preferences, &Preferences::saveFailureChanged)
        .follow(preferences, &Preferences::rememberTargetChanged)
        .follow(m_model, &AppModel::macChanged);
    binding->draw<Shown>(
        [&preferences, this] {
            // The preferences are captured by reference, so they must outlive this pane.
            return Shown{preferences.saveFailure(), preferences.rememberTarget(), m_model.scanning()};
        },
        [this, saveFailure, remember](const Shown &shown) {
            saveFailure->setText(shown.saveFailure.value_or(QString()));
            // Hidden as well as emptied, so that the notice shows only while there is a failure to
            // report.
            saveFailure->setVisible(shown.saveFailure.has_value());
            remember->setChecked(shown.rememberTarget);
            m_rescan->setEnabled(!shown.scanning);
        });
    // The first drawing, since no signal has arrived yet. It hides the empty notice and sets the
    // scan button, so it must come after both have been created.
    binding->redraw();
}

void GeneralSettingsView::showEvent(QShowEvent *event)
{
    Backdrop::showEvent(event);
    // The checkbox exists only if there was an updater at construction, so m_updater needs no
    // check of its own here. The value is read on each showing because the binding follows no
    // updater signal.
    if (m_automatic)
        m_automatic->setChecked(m_updater->automaticallyChecks());
    // Concerns the "Check Now" button only; the download page button is left as it was built.
    if (m_updater && m_updater->isAvailable())
        m_check->setEnabled(m_updater->canCheckForUpdates());
}

} // namespace corbelan
