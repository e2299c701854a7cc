/*
 * Shows processor readings in widgets that are created once and then updated or hidden. The
 * constructor adds the bars, their note and two rows in display order, then calls setSample()
 * without a sample to settle which of them are visible. Later samples change only contents and
 * visibility, except for the thermal chip, which is replaced when it differs.
 */
#include "views/health/ProcessorPanel.h"

#include "design/StatusChip.h"
#include "design/ThemedLabel.h"
#include "views/health/VitalsPanelContent.h"
#include "views/health/instruments/CoreBars.h"
#include "views/health/instruments/ReadingRow.h"

#include <QVBoxLayout>

namespace corbelan {

ProcessorPanel::ProcessorPanel(QWidget *parent, const HealthPanelStyle &style)
    : InstrumentPanel(QStringLiteral("Processor"), QStringLiteral("health-processor"), parent)
    , m_style(style)
{
    QVBoxLayout *content = contentLayout();
    m_bars = new CoreBars({}, this);
    m_bars->setObjectName(QStringLiteral("health-core-bars"));
    content->addWidget(m_bars);
    m_barsNote = new ThemedLabel(QStringLiteral("Each bar is one logical core."), m_style.noteFont, m_style.noteColor,
                                 ThemedLabel::Wrap::On, this);
    content->addWidget(m_barsNote);
    m_speedLimit = new ReadingRow(VitalsPanelContent::speedLimitRow(std::nullopt), this);
    content->addWidget(m_speedLimit);
    m_gpu = new ReadingRow({}, this);
    content->addWidget(m_gpu);
    setSample(std::nullopt);
}

void ProcessorPanel::setSample(const std::optional<VitalsSample> &sample)
{
    const std::optional<VitalsPanelContent::Chip> chip = VitalsPanelContent::thermalChip(sample);
    // Comparing with the chip last shown avoids building a new widget for each sample. When the
    // thermal state goes away, a null accessory takes the chip's place.
    if (chip != m_chip) {
        setAccessory(chip ? new StatusChip(chip->title, chip->tone, this) : nullptr);
        m_chip = chip;
    }

    // Without per-core loads the bars keep their old values but are hidden along with their note,
    // so stale loads are not seen.
    const bool perCore = sample && !sample->perCore.isEmpty();
    if (perCore)
        m_bars->setLoads(sample->perCore);
    m_bars->setVisible(perCore);
    m_barsNote->setVisible(perCore);
    // Set for every sample, even a missing one, since this row is never hidden here; the graphics
    // row below appears only when it has content.
    m_speedLimit->setContent(VitalsPanelContent::speedLimitRow(sample));
    const std::optional<ReadingRow::Content> gpu = VitalsPanelContent::gpuRow(sample);
    if (gpu)
        m_gpu->setContent(*gpu);
    m_gpu->setVisible(gpu.has_value());
}

} // namespace corbelan
