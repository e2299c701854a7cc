#include "views/health/ProcessorPanel.h"

#include "design/StatusChip.h"
#include "design/ThemedLabel.h"
#include "views/common/ClearLayout.h"
#include "views/health/VitalsPanelContent.h"
#include "views/health/instruments/CoreBars.h"
#include "views/health/instruments/ReadingRow.h"

#include <QVBoxLayout>

namespace corbelan {

ProcessorPanel::ProcessorPanel(QWidget *parent, const HealthPanelStyle &style)
    : InstrumentPanel(QStringLiteral("Processor"), QStringLiteral("health-processor"), parent)
    , m_style(style)
{
    setSample(std::nullopt);
}

void ProcessorPanel::setSample(const std::optional<VitalsSample> &sample)
{
    const std::optional<VitalsPanelContent::Chip> chip = VitalsPanelContent::thermalChip(sample);
    setAccessory(chip ? new StatusChip(chip->title, chip->tone, this) : nullptr);

    QVBoxLayout *content = contentLayout();
    clearLayout(content);
    if (sample && !sample->perCore.isEmpty()) {
        auto *bars = new CoreBars(sample->perCore, this);
        bars->setObjectName(QStringLiteral("health-core-bars"));
        content->addWidget(bars);
        content->addWidget(new ThemedLabel(QStringLiteral("Each bar is one logical core."), m_style.noteFont,
                                           m_style.noteColor, ThemedLabel::Wrap::On, this));
    }
    content->addWidget(new ReadingRow(VitalsPanelContent::speedLimitRow(sample), this));
    if (const auto gpu = VitalsPanelContent::gpuRow(sample))
        content->addWidget(new ReadingRow(*gpu, this));
}

} // namespace corbelan
