#pragma once

#include "design/MarkedChoice.h"

namespace corbelan {

// One choice of a radio group: a click or the space bar chooses it and reports chosen(); the
// owner of the group marks the chosen one with setSelected().
class RadioButton final : public MarkedChoice
{
    Q_OBJECT

public:
    RadioButton(const QString &title, bool selected, const QString &identifier, QWidget *parent = nullptr,
                const RadioStyle &style = RadioStyle::standard());

    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }

signals:
    void chosen();

protected:
    void paintMark(QPainter &painter, const QRectF &mark) const override;
    [[nodiscard]] QPainterPath focusOutline(const QRectF &mark, qreal grow) const override;

private:
    const RadioStyle &m_style;
};

} // namespace corbelan
