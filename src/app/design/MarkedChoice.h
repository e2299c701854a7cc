#pragma once

#include "design/InteractiveControl.h"
#include "design/Styles.h"

namespace corbelan {

// A choice drawn as a mark (a checkbox's box, a radio button's circle) with its title beside it,
// on one line at its natural size; where less width is offered the title wraps at word breaks
// onto more lines, never narrower than its longest word. This class sizes the control and paints the title and the
// focus ring; subclasses paint the mark for the selected state and give the ring's outline.
class MarkedChoice : public InteractiveControl
{
    Q_OBJECT

public:
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &title);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    MarkedChoice(const QString &title, bool selected, const QString &identifier, SelectionRole role,
                 const MarkedChoiceStyle &style, QWidget *parent);

    // Paints the mark inside `mark` (its square, inset by half a pixel for crisp strokes).
    virtual void paintMark(QPainter &painter, const QRectF &mark) const = 0;
    // The focus ring's path around the mark's square `mark`, grown by `grow` on every side.
    [[nodiscard]] virtual QPainterPath focusOutline(const QRectF &mark, qreal grow) const = 0;

    void paintEvent(QPaintEvent *event) override;

private:
    // The mark's square, clear of the focus ring and centred on the title's first line.
    [[nodiscard]] QRectF markRect() const;
    [[nodiscard]] qreal textLeft() const;
    // The height of one line: the mark's or the title's, whichever is taller.
    [[nodiscard]] qreal rowHeight() const;

    const MarkedChoiceStyle &m_style;
    QString m_title;
};

} // namespace corbelan
