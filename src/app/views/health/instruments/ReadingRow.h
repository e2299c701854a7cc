#pragma once

#include "views/health/instruments/InstrumentStyles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

// One labelled value on a line: the label at the leading edge, then an optional detail and the
// value at the trailing edge, on one baseline. Where the line does not fit, the detail and the
// value move under the label, and the value under the detail when they still do not fit: no
// text is cut. Only caution and critical colour the value. One accessibility element combining
// its texts.
class ReadingRow final : public QWidget
{
    Q_OBJECT

public:
    struct Content
    {
        QString label;
        QString value;
        Tone tone = Tone::Neutral;
        std::optional<QString> detail;

        bool operator==(const Content &) const = default;
    };

    explicit ReadingRow(const Content &content, QWidget *parent = nullptr,
                        const ReadingRowStyle &style = ReadingRowStyle::standard());

    [[nodiscard]] const Content &content() const { return m_content; }
    void setContent(const Content &content);

    // The value's colour: the tone's colour for caution and critical, the text colour otherwise.
    [[nodiscard]] DynamicColor valueColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyContent();
    // How many lines the texts take at `width`: 1, 2 (label, then detail and value) or 3.
    [[nodiscard]] int lineCount(qreal width) const;
    [[nodiscard]] qreal lineHeight() const;
    // The space between wrapped lines: half the row's spacing.
    [[nodiscard]] qreal lineGap() const;

    const ReadingRowStyle &m_style;
    Content m_content;
};

} // namespace corbelan
