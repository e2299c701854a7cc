#include "views/health/SensorsFootnote.h"

#include "design/DesignAccessibility.h"
#include "design/ThemedLabel.h"

#include <QVBoxLayout>

namespace corbelan {

SensorsFootnote::SensorsFootnote(QWidget *parent, const HealthPanelStyle &style)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style.footnoteSpacing);
    m_title = new ThemedLabel(QStringLiteral("About these readings"), style.footnoteTitleFont, style.textColor,
                              ThemedLabel::Wrap::On, this);
    m_body = new ThemedLabel(
        QStringLiteral("Read directly from macOS and this Mac’s system management controller, without administrator "
                       "rights or background agents. Monitoring stops when you leave this screen. Sensors Tessary "
                       "can’t read are marked as unavailable rather than estimated."),
        style.noteFont, style.noteColor, ThemedLabel::Wrap::On, this);
    m_battery = new ThemedLabel(QStringLiteral("No battery: this is a desktop Mac or the battery isn’t connected."),
                                style.noteFont, style.noteColor, ThemedLabel::Wrap::On, this);
    column->addWidget(m_title);
    column->addWidget(m_body);
    column->addWidget(m_battery);
    markSummarised(this, QAccessible::StaticText);
    setInventory(SensorInventory::unknown());
}

void SensorsFootnote::setInventory(const SensorInventory &inventory)
{
    // Only a Mac known to have no battery gets the line; an unread battery is not "none".
    m_battery->setVisible(inventory.battery.state == MetricAvailability::State::NotPresent);
    describe();
}

void SensorsFootnote::describe()
{
    QStringList parts{m_title->text(), m_body->text()};
    if (!m_battery->isHidden())
        parts << m_battery->text();
    setAccessibleName(parts.join(QLatin1Char(' ')));
}

} // namespace corbelan
