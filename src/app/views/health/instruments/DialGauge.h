#pragma once

#include "views/health/instruments/InstrumentStyles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

// A round 270° dial: track, eleven ticks, the value arc in the tone's instrument colour, the
// number with its unit and the upper-cased title in the middle, and a caption of at most two
// lines underneath. Dial and caption are one accessibility element, "title, value". Pure
// drawing of the values given; the owner calls setContent() on every new reading.
class DialGauge final : public QWidget
{
    Q_OBJECT

public:
    struct Content
    {
        QString title;
        // How far the value arc is filled, 0 to 1; none without a reading.
        std::optional<double> fraction;
        // The number, already formatted.
        QString value;
        QString unit;
        QString caption;
        Tone tone = Tone::Neutral;
        QString identifier;
        QString accessibilityValue;
        // Width and height of the dial; the style's default when none.
        std::optional<qreal> size;

        bool operator==(const Content &) const = default;
    };

    explicit DialGauge(const Content &content, QWidget *parent = nullptr,
                       const DialGaugeStyle &style = DialGaugeStyle::standard());

    [[nodiscard]] const Content &content() const { return m_content; }
    void setContent(const Content &content);

    [[nodiscard]] qreal dialSize() const;
    // The number as drawn: "—" when there is neither a fraction nor a value.
    [[nodiscard]] QString displayedValue() const;
    // The caption colour: the secondary text for neutral and info, the tone's colour otherwise.
    [[nodiscard]] DynamicColor captionColor() const;
    // The caption's lines as drawn at its widest: at most two, the second cut with an ellipsis.
    [[nodiscard]] QStringList captionLines() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyContent();
    void paintDial(QPainter &painter, const QRectF &frame, bool dark) const;
    void paintCentre(QPainter &painter, const QRectF &frame, bool dark) const;
    [[nodiscard]] qreal captionWidth() const;

    const DialGaugeStyle &m_style;
    Content m_content;
};

} // namespace corbelan
