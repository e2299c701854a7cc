#pragma once

#include "design/Styles.h"

#include <QWidget>

namespace corbelan {

// A short status word with its glyph on a capsule tinted with the tone. Assistive technology
// reads the title only.
class StatusChip final : public QWidget
{
    Q_OBJECT

public:
    StatusChip(const QString &title, Tone tone, QWidget *parent = nullptr,
               const StatusChipStyle &style = StatusChipStyle::standard());

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] Tone tone() const { return m_tone; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const StatusChipStyle &m_style;
    QString m_title;
    Tone m_tone;
};

} // namespace corbelan
