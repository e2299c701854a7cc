/*
 * Turns the newest sample into the memory panel's content. Each setSample() clears the content
 * layout and rebuilds it, either as a placeholder or as a meter, a legend line and the reading
 * rows. VitalsPanelContent supplies the segments and rows, so this code only arranges them.
 */
#include "views/health/MemoryPanel.h"

#include "views/common/ClearLayout.h"
#include "views/health/VitalsPanelContent.h"
#include "views/health/instruments/Legend.h"
#include "views/health/instruments/ReadingRow.h"
#include "views/health/instruments/SegmentedMeter.h"
#include "views/health/instruments/UnavailableReading.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

MemoryPanel::MemoryPanel(QWidget *parent, const HealthPanelStyle &style)
    : InstrumentPanel(QStringLiteral("Memory"), QStringLiteral("health-memory"), parent)
    , m_style(style)
{
    // Shows the placeholder until the owner delivers a first sample.
    setSample(std::nullopt);
}

void MemoryPanel::setSample(const std::optional<VitalsSample> &sample)
{
    QVBoxLayout *content = contentLayout();
    clearLayout(content);
    if (!sample || !sample->memory) {
        content->addWidget(new UnavailableReading(QStringLiteral("Reading memory…"), QString(), std::nullopt, this));
        return;
    }
    const QList<SegmentedMeter::Segment> segments =
        VitalsPanelContent::memorySegments(*sample->memory, m_style.wiredOpacity);
    auto *meter = new SegmentedMeter(segments, std::nullopt, this);
    meter->setObjectName(QStringLiteral("health-memory-meter"));
    content->addWidget(meter);

    auto *legends = new QHBoxLayout;
    legends->setContentsMargins(0, 0, 0, 0);
    legends->setSpacing(m_style.legendSpacing);
    // Titles are paired with segments by position, so memorySegments() must return app, wired and
    // compressed in this order and no more than three entries; a fourth would index past this
    // list.
    const QStringList titles{QStringLiteral("App"), QStringLiteral("Wired"), QStringLiteral("Compressed")};
    for (qsizetype i = 0; i < segments.size(); ++i)
        legends->addWidget(new Legend(segments[i].color, titles[i], this), 0, Qt::AlignVCenter);
    // The trailing stretch takes the spare width and keeps the legends together at the leading
    // edge.
    legends->addStretch(1);
    content->addLayout(legends);

    for (const ReadingRow::Content &row : VitalsPanelContent::memoryRows(*sample->memory))
        content->addWidget(new ReadingRow(row, this));
}

} // namespace corbelan
