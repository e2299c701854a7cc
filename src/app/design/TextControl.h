#pragma once

#include "design/InteractiveControl.h"
#include "design/Styles.h"

namespace corbelan {

// A control that is a run of text which wraps to the width it is given, like a link or a quiet
// command. Subclasses choose the text colour; this class measures, wraps and paints the text
// and, while the control has focus, a rounded ring around it.
class TextControl : public InteractiveControl
{
    Q_OBJECT

public:
    TextControl(const QString &text, const QFont &font, const QMargins &padding, const FocusRingStyle &focusRing,
                qreal focusRadius, QWidget *parent = nullptr);

    [[nodiscard]] QString displayedText() const { return m_text; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void setDisplayedText(const QString &text);
    [[nodiscard]] virtual QColor textColor() const = 0;
    [[nodiscard]] QRectF textRect() const;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QMargins m_padding;
    const FocusRingStyle &m_focusRing;
    qreal m_focusRadius = 0;
};

} // namespace corbelan
