#pragma once

#include "views/health/instruments/InstrumentStyles.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace corbelan {

// A line of recent values, oldest first, over a tinted area, in the tone's instrument colour.
// It takes the space it is offered; the caller sets its height. Hidden from assistive
// technology: the caller states the same figures in text.
class Sparkline final : public QWidget
{
    Q_OBJECT

public:
    struct Content
    {
        QList<double> values;
        // A fixed top of the scale; none scales to the values.
        std::optional<double> ceiling;
        double floor = 0;
        Tone tone = Tone::Info;
        // How many values the full width is meant to hold; the style's default when none.
        std::optional<int> capacity;

        bool operator==(const Content &) const = default;
    };

    explicit Sparkline(const Content &content, QWidget *parent = nullptr,
                       const SparklineStyle &style = SparklineStyle::standard());

    [[nodiscard]] const Content &content() const { return m_content; }
    void setContent(const Content &content);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const SparklineStyle &m_style;
    Content m_content;
};

} // namespace corbelan
