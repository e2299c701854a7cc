#pragma once

#include "design/Theme.h"

#include <QWidget>

namespace corbelan {

// One line of text in a theme font and colour that never asks its row for more than a few
// characters: it wants the width of its text but, given less, ends in an ellipsis and shows the
// whole text in its tooltip. For names the person chose, which may be as long as the store keeps.
class ElidedLabel final : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent = nullptr);

    [[nodiscard]] const QString &text() const { return m_text; }
    // The text as drawn at the present width.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    DynamicColor m_color;
};

} // namespace corbelan
