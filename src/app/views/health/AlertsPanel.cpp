/*
 * Builds the panel with the alert settings and shows the state it is given. The user's choices
 * leave through alertsEnabledChosen and alertTemperatureChosen, and setState() brings the values
 * to show back into the controls. setReadings() works apart from that and only rewrites the
 * explanation to suit what the system lets the sampler read.
 */
#include "views/health/AlertsPanel.h"

#include "design/NativeCheckbox.h"
#include "design/TextField.h"
#include "design/ThemedLabel.h"
#include "platform/SystemNames.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// One entry of the temperature menu. The label is only shown; the number travels with the item as
// its data, and 0 stands for no temperature alert.
struct TemperatureChoice
{
    const char *label;
    double celsius;
};

// setState() finds the entry by its number, so a temperature passed to it should be one of these.
// With 92, findData() gives -1 and the menu shows no choice.
constexpr TemperatureChoice kChoices[] = {{"Off", 0}, {"90 °C", 90}, {"95 °C", 95}, {"100 °C", 100}};

} // namespace

AlertsPanel::AlertsPanel(QWidget *parent, const HealthPanelStyle &style)
    : InstrumentPanel(QStringLiteral("Alerts"), QStringLiteral("health-alerts"), parent)
{
    QVBoxLayout *content = contentLayout();
    m_toggle = new NativeCheckbox(QStringLiteral("Notify me while Tessary is open, even when this window is hidden"),
                                  false, QStringLiteral("health-alerts-toggle"), this);
    connect(m_toggle, &NativeCheckbox::toggled, this, &AlertsPanel::alertsEnabledChosen);
    content->addWidget(m_toggle);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(style.alertRowSpacing);
    row->addWidget(new ThemedLabel(QStringLiteral("CPU temperature alert"), style.bodyFont, style.secondaryText,
                                   ThemedLabel::Wrap::Off, this),
                   0, Qt::AlignVCenter);
    m_menu = new MenuPicker(QStringLiteral("Temperature"), QStringLiteral("health-alerts-temperature"), this);
    for (const TemperatureChoice &choice : kChoices)
        m_menu->addItem(QString::fromUtf8(choice.label), choice.celsius);
    m_menu->setFixedWidth(style.temperatureMenuWidth);
    // QComboBox sends activated for the user's own picks and not for setCurrentIndex(), so
    // setState() does not send its value back out as a choice. Picking "95 °C" emits 95.
    connect(m_menu, &QComboBox::activated, this,
            [this](int index) { emit alertTemperatureChosen(m_menu->itemData(index).toDouble()); });
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
    m_hold = new ThemedLabel(QString(), style.bodyFont, style.secondaryText, ThemedLabel::Wrap::Off, this);
    row->addWidget(m_hold, 0, Qt::AlignVCenter);
    row->addStretch(1);
    content->addLayout(row);

    m_explanation =
        new ThemedLabel(explanation(false, false), style.noteFont, style.noteColor, ThemedLabel::Wrap::On, this);
    m_explanation->setObjectName(QStringLiteral("health-alerts-explanation"));
    content->addWidget(m_explanation);
    m_lastAlert = new ThemedLabel(QString(), style.noteFont, style.textColor, ThemedLabel::Wrap::On, this);
    m_lastAlert->setObjectName(QStringLiteral("health-alerts-last"));
    content->addWidget(m_lastAlert);
    // Must come after all the widgets are made, because setState() uses them without a check. It
    // starts the panel with alerts off, no temperature and the last-alert line hidden.
    setState(false, 0, std::nullopt);
}

// Names only the conditions this system lets the sampler read: a system without a thermal state
// or a CPU speed limit raises no alert about them.
QString AlertsPanel::explanation(bool thermalRead, bool speedLimitRead)
{
    const QString &system = SystemNames::current().system;
    QStringList conditions;
    // When both can be read they share one phrase, so the system is named once and the list ends
    // up with one or two entries.
    if (thermalRead && speedLimitRead)
        conditions << system + QStringLiteral(" reduces performance to cool down or limits CPU speed for a minute");
    else if (thermalRead)
        conditions << system + QStringLiteral(" reduces performance to cool down");
    else if (speedLimitRead)
        conditions << system + QStringLiteral(" limits CPU speed for a minute");
    // Added in every case, so the list is not empty and first() below is valid.
    conditions << QStringLiteral("memory pressure turns critical");
    const QString last = QStringLiteral("the startup disk drops below 10 GB");
    // Two entries are joined with a comma and ", or "; a single one takes a plain "or", as in
    // "memory pressure turns critical or the startup disk drops below 10 GB".
    const QString when = conditions.size() > 1 ? conditions.join(QStringLiteral(", ")) + QStringLiteral(", or ") + last
                                               : conditions.first() + QStringLiteral(" or ") + last;
    return QStringLiteral("Alerts when ") + when
           + QStringLiteral(". High temperatures during heavy work are normal, so the temperature alert is optional. "
                            "Each alert repeats at most every 15 minutes. Watching uses well under 1% of one core and "
                            "stops when you quit Tessary.");
}

void AlertsPanel::setReadings(bool thermalRead, bool speedLimitRead)
{
    m_explanation->setText(explanation(thermalRead, speedLimitRead));
}

void AlertsPanel::setState(bool enabled, double temperature, const std::optional<QString> &lastAlert)
{
    m_toggle->setChecked(enabled);
    // The menu keeps showing the stored choice while alerts are off.
    m_menu->setCurrentIndex(m_menu->findData(temperature));
    m_menu->setEnabled(enabled);
    // Goes by the temperature and not by `enabled`, so the words stay beside the stored choice
    // while alerts are off and vanish only when the choice is "Off".
    m_hold->setText(temperature > 0 ? QStringLiteral("for 30 seconds") : QString());
    m_lastAlert->setText(lastAlert ? QStringLiteral("Last alert: ") + *lastAlert : QString());
    // Hidden as well as emptied, so that the layout keeps no room for a line without text.
    m_lastAlert->setVisible(lastAlert.has_value());
}

} // namespace corbelan
