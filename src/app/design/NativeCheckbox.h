#pragma once

#include "design/MarkedChoice.h"

namespace corbelan {

// A checkbox bound to a Boolean the caller owns: a click or the space bar flips it and reports
// the new value through toggled(); setChecked() from elsewhere updates the box. A click also
// moves keyboard focus to the checkbox.
class NativeCheckbox final : public MarkedChoice
{
    Q_OBJECT

public:
    NativeCheckbox(const QString &title, bool checked, const QString &identifier, QWidget *parent = nullptr,
                   const CheckboxStyle &style = CheckboxStyle::standard());

    [[nodiscard]] bool isChecked() const { return isSelected(); }
    // Updates the box without reporting toggled().
    void setChecked(bool checked) { setSelected(checked); }

    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }

signals:
    void toggled(bool checked);

protected:
    void paintMark(QPainter &painter, const QRectF &mark) const override;
    [[nodiscard]] QPainterPath focusOutline(const QRectF &mark, qreal grow) const override;

private:
    const CheckboxStyle &m_style;
};

} // namespace corbelan
