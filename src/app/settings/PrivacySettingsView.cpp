/*
 * Builds the Privacy pane and runs the one action it offers, clearing the saved preparation. The
 * constructor lays out fixed explanations, then the count, two buttons and an area for the
 * outcome. What can change is kept in m_savedCount, m_result and m_failure, and showState() turns
 * these into widgets. Each refresh reads the count from the model before drawing, and a clear ends
 * with such a refresh, so the count shown after it comes from the model and isn't worked out from
 * the number removed.
 */
#include "PrivacySettingsView.h"

#include "design/Announcer.h"
#include "design/Callout.h"
#include "design/Divider.h"
#include "design/NativeButton.h"
#include "design/ThemedLabel.h"
#include "foundation/Error.h"
#include "models/AppModel.h"
#include "models/PlainAlert.h"
#include "platform/SystemNames.h"
#include "views/common/PaneLayout.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// Takes the file manager's name from the platform: a title of "Finder" gives "Show in Finder".
QString revealTitle()
{
    return QStringLiteral("Show in ") + SystemNames::current().fileManagerTitle;
}

// The warning alert, as a sheet on the active window (modal on its own without one).
bool askToClear(const QString &informativeText)
{
    QMessageBox alert(QApplication::activeWindow());
    alert.setIcon(QMessageBox::Warning);
    alert.setObjectName(QStringLiteral("settings-clear-confirmation"));
    setPlainAlertText(alert, QStringLiteral("Clear saved preparation?"), informativeText);
    QPushButton *clear = alert.addButton(QStringLiteral("Clear"), QMessageBox::DestructiveRole);
    clear->setObjectName(QStringLiteral("settings-clear-confirm"));
    // As the only button with the reject role, Cancel is also what Escape or closing the alert
    // chooses, so both make this function return false.
    QPushButton *cancel = alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("settings-clear-cancel"));
    alert.setDefaultButton(clear);
    // With a parent only that window is blocked; without one there is no window to attach to, so
    // the whole program waits for the answer.
    alert.setWindowModality(alert.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    alert.exec();
    return alert.clickedButton() == clear;
}

} // namespace

QString savedScenarioText(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 saved scenario");
    return QString::number(count) + QStringLiteral(" saved scenarios");
}

// The count goes through savedScenarioText(), so singular and plural agree with the label in the
// pane: 1 gives "for 1 saved scenario.", 3 gives "for 3 saved scenarios."
QString clearConfirmationText(qsizetype count)
{
    return QStringLiteral("This removes your confirmations for ") + savedScenarioText(count)
           + QStringLiteral(". Phone plans you’ve saved aren’t affected. This can’t be undone.");
}

QString clearResultText(qsizetype removed)
{
    return removed > 0 ? QStringLiteral("Saved preparation cleared.") : QStringLiteral("Nothing to clear.");
}

// The confirmation starts as the real alert, so a caller that never uses setConfirmation() still
// gets a question before anything is removed.
PrivacySettingsView::PrivacySettingsView(AppModel &model, QWidget *parent)
    : Backdrop(parent)
    , m_model(model)
    , m_confirm(askToClear)
{
    setObjectName(QStringLiteral("settings-privacy"));
    QVBoxLayout *pane = titledRowsLayout(this);
    addTitledRow(pane, QStringLiteral("Tessary reads:"), this)
        ->addWidget(explanationLabel(QStringLiteral("Hardware, macOS, available space, power, backup and "
                                                    "connected-device status. No serial numbers or hardware UUIDs."),
                                     this));
    addTitledRow(pane, QStringLiteral("Tessary saves:"), this)
        ->addWidget(explanationLabel(
            QStringLiteral("Plans, confirmations, saved Macs, preferences and the checks you run are stored locally. "
                           "Phone sharing sends the displayed plan through your chosen service."),
            this));
    addTitledRow(pane, QStringLiteral("Network:"), this)
        ->addWidget(explanationLabel(
            QStringLiteral("No telemetry or analytics. Downloads and online checks run on request."), this));
    pane->addWidget(new Divider(Qt::Horizontal, this));

    QVBoxLayout *saved = addTitledRow(pane, QStringLiteral("Saved preparation:"), this);
    m_count = new ThemedLabel(QString(), Theme::Font::bodyMedium(), Theme::Color::text, ThemedLabel::Wrap::Off, this);
    m_count->setObjectName(QStringLiteral("settings-saved-count"));
    saved->addWidget(m_count);
    // One above the other: side by side they are wider than the pane's column, and were cut.
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(SettingsStyle::standard().buttonSpacing);
    // The folder is asked for at the click, not stored while the pane is built.
    m_reveal = new NativeButton(
        revealTitle(), NativeButton::Role::Secondary, QStringLiteral("settings-reveal-data"),
        [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_model.savedPreparationFolder())); }, this);
    m_clear = new NativeButton(
        QStringLiteral("Clear Saved Preparation…"), NativeButton::Role::Destructive,
        QStringLiteral("settings-clear-data"), [this] { clearSavedPreparation(); }, this);
    buttons->addWidget(m_reveal, 0, Qt::AlignLeft);
    buttons->addWidget(m_clear, 0, Qt::AlignLeft);
    saved->addLayout(buttons);
    // Holds the result line and, after a failure, the callout below it. The callout is added to
    // this widget's layout later, so it appears in the same place each time.
    m_outcome = new QWidget(this);
    auto *outcome = new QVBoxLayout(m_outcome);
    outcome->setContentsMargins(0, 0, 0, 0);
    m_resultLabel =
        new ThemedLabel(QString(), Theme::Font::supporting(), Theme::Color::text, ThemedLabel::Wrap::On, m_outcome);
    m_resultLabel->setObjectName(QStringLiteral("settings-clear-result"));
    outcome->addWidget(m_resultLabel);
    saved->addWidget(m_outcome);
    pane->addStretch(1);

    // The count is read again whenever a window of the program becomes active.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Focus moving between two controls of one window is ignored. Coming from another window,
        // or from no focused widget at all (old is null), reads the count again; losing the focus
        // altogether (now is null) doesn't.
        if (now && (!old || old->window() != now->window()))
            refreshCount();
    });
    refreshCount();
}

void PrivacySettingsView::showEvent(QShowEvent *event)
{
    Backdrop::showEvent(event);
    refreshCount();
}

void PrivacySettingsView::refreshCount()
{
    m_savedCount = m_model.savedScenarioCount();
    showState();
}

// The question names the count last read. A refusal returns before any state is touched, so an
// earlier result or failure stays on screen.
void PrivacySettingsView::clearSavedPreparation()
{
    if (!m_confirm(clearConfirmationText(m_savedCount)))
        return;
    try {
        const qsizetype removed = m_model.clearSavedPreparation();
        // Each outcome resets the other, so m_result and m_failure are never both set and the pane
        // can't show a success beside an error.
        m_failure.reset();
        m_result = clearResultText(removed);
        Announcer::announce(*m_result);
    } catch (const Error &error) {
        m_result.reset();
        m_failure = error.message();
        Announcer::announce(QStringLiteral("Saved preparation wasn’t cleared. ") + *m_failure);
    }
    // Runs after a failure too: the count is read anew whatever the attempt did, and the outcome
    // set above is drawn with it.
    refreshCount();
}

void PrivacySettingsView::showState()
{
    m_count->setText(savedScenarioText(m_savedCount));
    // Without the folder there is nothing to open, so the button is disabled until a refresh finds
    // it.
    m_reveal->setEnabled(QDir(m_model.savedPreparationFolder()).exists());
    m_clear->setEnabled(m_savedCount > 0);
    m_resultLabel->setText(m_result.value_or(QString()));
    m_resultLabel->setVisible(m_result.has_value());
    // The callout is built anew for each drawing. Clearing the pointer after the delete matters:
    // without a failure no new one is made, and the next call would delete the old address a
    // second time.
    delete m_failureCallout;
    m_failureCallout = nullptr;
    if (m_failure) {
        m_failureCallout =
            new Callout(Tone::Critical, GlyphMark::Cross, QStringLiteral("Saved preparation wasn’t cleared"),
                        *m_failure, QStringLiteral("settings-clear-error"), nullptr, m_outcome);
        m_outcome->layout()->addWidget(m_failureCallout);
    }
}

} // namespace corbelan
