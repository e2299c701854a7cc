/*
 * Rebuilds the panel's whole content from a sample and a sensor inventory each time new readings
 * are set. The inventory decides first: for temperatures and for fans, its state picks either a
 * placeholder or live rows, and the sample is needed only for the rows. Both halves append to the
 * same content layout, with a divider between them, so the order of the calls is the order on
 * screen.
 */
#include "views/health/ThermalPanel.h"

#include "design/Divider.h"
#include "views/common/ClearLayout.h"
#include "views/health/VitalsPanelContent.h"
#include "views/health/instruments/ReadingRow.h"
#include "views/health/instruments/SegmentedMeter.h"
#include "views/health/instruments/UnavailableReading.h"

#include <QVBoxLayout>

namespace corbelan {

// The style is kept by reference, so the object passed in must outlive the panel.
ThermalPanel::ThermalPanel(QWidget *parent, const HealthPanelStyle &style)
    : InstrumentPanel(QStringLiteral("Temperatures & Fans"), QStringLiteral("health-thermals"), parent)
    , m_style(style)
{
    // The first drawing takes the same path as later ones. Without a sample it makes no reading
    // rows, whatever state the inventory carries.
    setReadings(std::nullopt, SensorInventory::unknown());
}

void ThermalPanel::setReadings(const std::optional<VitalsSample> &sample, const SensorInventory &inventory)
{
    // The two add methods only append, so the old rows must go first or each update would stack a
    // second set below them.
    clearLayout(contentLayout());
    addTemperatures(sample, inventory);
    contentLayout()->addWidget(new Divider(Qt::Horizontal, this));
    addFans(sample, inventory);
}

void ThermalPanel::addTemperatures(const std::optional<VitalsSample> &sample, const SensorInventory &inventory)
{
    QVBoxLayout *content = contentLayout();
    switch (inventory.temperatures.state) {
    case MetricAvailability::State::NotPresent:
        content->addWidget(new UnavailableReading(QStringLiteral("No temperature sensors"),
                                                  QStringLiteral("This Mac doesn’t report temperatures."), std::nullopt,
                                                  this));
        return;
    case MetricAvailability::State::Unavailable:
        // A missing thermal state is tested first, so the next test can read its source without
        // another check. A state from KernelThermalZones adds the kernel sentence to the reason.
        content->addWidget(new UnavailableReading(
            QStringLiteral("Temperatures aren’t available"),
            // The promise of a thermal state above holds only while the system reports one.
            sample && !sample->thermal ? inventory.temperatures.reason
            : sample && sample->thermal->source == ThermalSource::KernelThermalZones
                ? inventory.temperatures.reason
                      + QStringLiteral(" The thermal state from the kernel’s thermal zones is still shown above.")
                : inventory.temperatures.reason + QStringLiteral(" macOS’s own thermal state is still shown above."),
            QStringLiteral("health-temperatures-unavailable"), this));
        return;
    case MetricAvailability::State::Available:
        break;
    }
    // Sensors can be available before a first sample exists; this half then stays empty, without a
    // placeholder.
    if (!sample)
        return;
    for (const GroupedTemperature &temperature : VitalsPanelContent::groupedTemperatures(sample->temperatures))
        content->addWidget(new ReadingRow(VitalsPanelContent::temperatureRow(temperature, inventory.profile), this));
}

void ThermalPanel::addFans(const std::optional<VitalsSample> &sample, const SensorInventory &inventory)
{
    QVBoxLayout *content = contentLayout();
    switch (inventory.fans.state) {
    case MetricAvailability::State::NotPresent:
        content->addWidget(new UnavailableReading(
            QStringLiteral("No fans"),
            QStringLiteral("This Mac is cooled without fans. It slows itself down under sustained heavy load instead "
                           "— watch the thermal state."),
            QStringLiteral("health-no-fans"), this));
        return;
    case MetricAvailability::State::Unavailable:
        content->addWidget(new UnavailableReading(QStringLiteral("Fan speed isn’t available"), inventory.fans.reason,
                                                  std::nullopt, this));
        return;
    case MetricAvailability::State::Available:
        break;
    }
    if (!sample)
        return;
    for (const FanReading &fan : sample->fans) {
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(m_style.fanRowSpacing);
        column->addWidget(new ReadingRow(VitalsPanelContent::fanRow(fan, sample->fans.size()), this));
        // A fan without a range fraction keeps its reading row and gets no bar.
        if (const std::optional<double> fraction = VitalsPanelContent::fanRangeFraction(fan)) {
            auto *meter = new SegmentedMeter({{QStringLiteral("fan"), *fraction, Theme::Color::accent}},
                                             m_style.fanMeterHeight, this);
            // The name uses the fan's own index, not its place in the loop: index 1 gives
            // health-fan-meter-1.
            meter->setObjectName(QStringLiteral("health-fan-meter-%1").arg(fan.index));
            column->addWidget(meter);
        }
        // The column is created without a parent; adding it here hands it to the content layout.
        content->addLayout(column);
    }
}

} // namespace corbelan
