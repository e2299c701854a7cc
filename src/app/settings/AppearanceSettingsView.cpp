/*
 * Builds a pane with a group of appearance radio buttons and a checkbox for technical details,
 * both tied to Preferences in two directions. A click writes the preference, and the preference's
 * change signal updates the control, so a change made elsewhere shows here too. Buttons and
 * appearances are matched by position alone, an order the constructor and showAppearance() must
 * share.
 */
#include "AppearanceSettingsView.h"

#include "design/NativeCheckbox.h"
#include "design/RadioButton.h"
#include "design/ThemedLabel.h"
#include "foundation/EnumTable.h"
#include "models/Preferences.h"
#include "views/common/PaneLayout.h"

#include <QVBoxLayout>

namespace corbelan {

AppearanceSettingsView::AppearanceSettingsView(Preferences &preferences, QWidget *parent)
    : Backdrop(parent)
    , m_preferences(preferences)
{
    setObjectName(QStringLiteral("settings-appearance-pane"));
    QVBoxLayout *pane = titledRowsLayout(this);

    QVBoxLayout *appearance = addTitledRow(pane, QStringLiteral("Appearance:"), this);
    auto *group = new QWidget(this);
    group->setObjectName(QStringLiteral("settings-appearance"));
    group->setAccessibleName(QStringLiteral("Appearance"));
    auto *choices = new QVBoxLayout(group);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(TitledRowsStyle::standard().contentSpacing);
    for (const Preferences::Appearance choice : Preferences::allAppearances()) {
        const QString raw = Preferences::appearanceTable().toRaw(choice);
        // Each button starts unselected; showAppearance() marks the current one once all of them
        // exist.
        auto *button =
            new RadioButton(Preferences::title(choice), false, QStringLiteral("settings-appearance-") + raw, group);
        connect(button, &RadioButton::chosen, this, [this, choice] { m_preferences.setAppearance(choice); });
        choices->addWidget(button);
        // Appended in the order of allAppearances(), which showAppearance() relies on when it
        // looks buttons up by index.
        m_choices.append(button);
    }
    appearance->addWidget(group);
    connect(&m_preferences, &Preferences::appearanceChanged, this, &AppearanceSettingsView::showAppearance);
    // The signal reports only later changes, so the first selection is made by hand, after the
    // loop has filled m_choices.
    showAppearance();

    QVBoxLayout *details = addTitledRow(pane, QStringLiteral("Technical details:"), this);
    auto *expanded =
        new NativeCheckbox(QStringLiteral("Show technical details expanded"), m_preferences.showTechnicalDetails(),
                           QStringLiteral("settings-technical-details"), this);
    connect(expanded, &NativeCheckbox::toggled, &m_preferences, &Preferences::setShowTechnicalDetails);
    // The way back from the preference, for a change that did not start at this checkbox.
    connect(&m_preferences, &Preferences::showTechnicalDetailsChanged, expanded, &NativeCheckbox::setChecked);
    details->addWidget(expanded);
    details->addWidget(explanationLabel(QStringLiteral("Hardware and installation reports"), this));
    pane->addStretch(1);
}

void AppearanceSettingsView::showAppearance()
{
    const QList<Preferences::Appearance> all = Preferences::allAppearances();
    // Every button is set, not just the chosen one, so the former choice is deselected in the same
    // pass.
    for (qsizetype i = 0; i < all.size(); ++i)
        m_choices.at(i)->setSelected(all.at(i) == m_preferences.appearance());
}

} // namespace corbelan
