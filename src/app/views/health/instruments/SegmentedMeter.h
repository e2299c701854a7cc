#pragma once

#include "views/health/instruments/InstrumentStyles.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace corbelan {

// A horizontal capsule split into coloured segments from the leading edge; what the segments
// leave is the track. Hidden from assistive technology: the caller states the figures in text.
class SegmentedMeter final : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        // Unique within one meter.
        QString id;
        // Share of the full width, 0 to 1.
        double fraction = 0;
        DynamicColor color;

        bool operator==(const Segment &) const = default;
    };

    explicit SegmentedMeter(const QList<Segment> &segments = {}, std::optional<qreal> height = std::nullopt,
                            QWidget *parent = nullptr,
                            const SegmentedMeterStyle &style = SegmentedMeterStyle::standard());

    [[nodiscard]] const QList<Segment> &segments() const { return m_segments; }
    void setSegments(const QList<Segment> &segments);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const SegmentedMeterStyle &m_style;
    QList<Segment> m_segments;
    qreal m_height = 0;
};

} // namespace corbelan
