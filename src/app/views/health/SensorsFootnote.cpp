/*
 * Builds the text under the readings as three stacked wrapping labels: a title, a body and a
 * battery line. The setters can be called in any order, because each changes only its own label
 * and then ends in describe(), which joins the texts now in use into one accessible name for the
 * widget. The two static functions pick a whole sentence from their arguments alone and read no
 * state.
 */
#include "views/health/SensorsFootnote.h"

#include "design/DesignAccessibility.h"
#include "design/ThemedLabel.h"
#include "platform/SystemNames.h"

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
    m_body = new ThemedLabel(QString(), style.noteFont, style.noteColor, ThemedLabel::Wrap::On, this);
    m_body->setObjectName(QStringLiteral("health-footnote-body"));
    m_battery =
        new ThemedLabel(batterySentence(std::nullopt), style.noteFont, style.noteColor, ThemedLabel::Wrap::On, this);
    m_battery->setObjectName(QStringLiteral("health-footnote-battery"));
    column->addWidget(m_title);
    column->addWidget(m_body);
    column->addWidget(m_battery);
    markSummarised(this, QAccessible::StaticText);
    // Both setters run here once all three labels exist, since each ends in describe(), which
    // reads them. The battery line already has its sentence for an unknown model, so only its
    // visibility is left to settle.
    setMonitoring(false, false);
    setInventory(SensorInventory::unknown());
}

QString SensorsFootnote::monitoringSentence(bool alertsEnabled, bool recording)
{
    // The case with both reasons must come first, or the recording test below would catch it and
    // leave the alerts out.
    if (recording && alertsEnabled)
        return QStringLiteral("Monitoring goes on after you leave this screen while a recording runs and health alerts "
                              "are on.");
    if (recording)
        return QStringLiteral("Monitoring goes on after you leave this screen while a recording runs.");
    if (alertsEnabled)
        return QStringLiteral("Monitoring goes on after you leave this screen while health alerts are on.");
    return QStringLiteral("Monitoring stops when you leave this screen.");
}

QString SensorsFootnote::batterySentence(std::optional<bool> portable)
{
    if (!portable)
        return QStringLiteral("No battery was found: this computer may be a desktop, or its battery isn’t connected.");
    if (*portable)
        return QStringLiteral("No battery was found, though this Mac is a portable: its battery may be disconnected, "
                              "or this system can’t read it.");
    return QStringLiteral("No battery: this is a desktop Mac.");
}

void SensorsFootnote::setPortable(std::optional<bool> portable)
{
    // Changes the words only. Whether the line is seen is up to setInventory(), so the model may
    // become known before or after the battery state.
    m_battery->setText(batterySentence(portable));
    describe();
}

void SensorsFootnote::setMonitoring(bool alertsEnabled, bool recording)
{
    m_body->setText(QStringLiteral("Read directly from ") + SystemNames::current().readingsSource
                    + QStringLiteral(", without administrator rights or background agents. ")
                    + monitoringSentence(alertsEnabled, recording)
                    + QStringLiteral(" Sensors Tessary can’t read are marked as unavailable rather than estimated."));
    describe();
}

QString SensorsFootnote::body() const
{
    return m_body->text();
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
    // isHidden() rather than !isVisible(): a line switched on while the page itself is not on
    // screen is not visible yet, but it still belongs in the name.
    if (!m_battery->isHidden())
        parts << m_battery->text();
    setAccessibleName(parts.join(QLatin1Char(' ')));
}

} // namespace corbelan
