#pragma once

#include "design/InteractiveControl.h"

namespace corbelan {

// A control that is a run of text which wraps to the width it is given, like a link or a quiet
// command. Subclasses choose the text colour; this class measures, wraps and paints.
class TextControl : public InteractiveControl
{
    Q_OBJECT

public:
    TextControl(const QString &text, const QFont &font, const QMargins &padding, QWidget *parent = nullptr);

    [[nodiscard]] QString displayedText() const { return m_text; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void setDisplayedText(const QString &text);
    [[nodiscard]] virtual QColor textColor() const = 0;
    [[nodiscard]] QRectF textRect() const;
    void paintText(QPainter &painter) const;

private:
    QString m_text;
    QMargins m_padding;
};

} // namespace corbelan
