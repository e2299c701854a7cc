#pragma once

#include "design/Theme.h"

#include <QWidget>

namespace corbelan {

// One line of text in a theme font and colour: at its size when it fits, else shrunk as far as
// `minimumScale` of it, and only then cut short with an ellipsis. It asks for the width of its
// text but accepts the shrunk width, so a row of them shares a narrow space without cutting.
class FittedLabel final : public QWidget
{
    Q_OBJECT

public:
    FittedLabel(const QString &text, const QFont &font, const DynamicColor &color, qreal minimumScale,
                QWidget *parent = nullptr);

    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    DynamicColor m_color;
    qreal m_minimumScale = 1;
};

} // namespace corbelan
