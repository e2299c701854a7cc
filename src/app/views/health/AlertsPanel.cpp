#include "views/health/AlertsPanel.h"

#include "design/NativeCheckbox.h"
#include "design/TextField.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

struct TemperatureChoice
{
    const char *label;
    double celsius;
};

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
    connect(m_menu, &QComboBox::activated, this,
            [this](int index) { emit alertTemperatureChosen(m_menu->itemData(index).toDouble()); });
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
    m_hold = new ThemedLabel(QString(), style.bodyFont, style.secondaryText, ThemedLabel::Wrap::Off, this);
    row->addWidget(m_hold, 0, Qt::AlignVCenter);
    row->addStretch(1);
    content->addLayout(row);

    content->addWidget(new ThemedLabel(
        QStringLiteral("Alerts when macOS reduces performance to cool down or limits CPU speed for a minute, memory "
                       "pressure turns critical, or the startup disk drops below 10 GB. High temperatures during "
                       "heavy work are normal, so the temperature alert is optional. Each alert repeats at most every "
                       "15 minutes. Watching uses well under 1% of one core and stops when you quit Tessary."),
        style.noteFont, style.noteColor, ThemedLabel::Wrap::On, this));
    m_lastAlert = new ThemedLabel(QString(), style.noteFont, style.textColor, ThemedLabel::Wrap::On, this);
    m_lastAlert->setObjectName(QStringLiteral("health-alerts-last"));
    content->addWidget(m_lastAlert);
    setState(false, 0, std::nullopt);
}

void AlertsPanel::setState(bool enabled, double temperature, const std::optional<QString> &lastAlert)
{
    m_toggle->setChecked(enabled);
    // The menu keeps showing the stored choice while alerts are off.
    m_menu->setCurrentIndex(m_menu->findData(temperature));
    m_menu->setEnabled(enabled);
    m_hold->setText(temperature > 0 ? QStringLiteral("for 30 seconds") : QString());
    m_lastAlert->setText(lastAlert ? QStringLiteral("Last alert: ") + *lastAlert : QString());
    m_lastAlert->setVisible(lastAlert.has_value());
}

} // namespace corbelan
