#pragma once

#include "design/InteractiveControl.h"
#include "design/Styles.h"

namespace corbelan {

// A checkbox bound to a Boolean the caller owns: a click or the space bar flips it and reports
// the new value through toggled(); setChecked() from elsewhere updates the box. A click also
// moves keyboard focus to the checkbox.
class NativeCheckbox final : public InteractiveControl
{
    Q_OBJECT

public:
    NativeCheckbox(const QString &title, bool checked, const QString &identifier, QWidget *parent = nullptr,
                   const CheckboxStyle &style = CheckboxStyle::standard());

    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &title);
    [[nodiscard]] bool isChecked() const { return isSelected(); }
    // Updates the box without reporting toggled().
    void setChecked(bool checked) { setSelected(checked); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }

signals:
    void toggled(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QRectF boxRect() const;
    void paintBox(QPainter &painter) const;
    void paintLabel(QPainter &painter) const;

    const CheckboxStyle &m_style;
    QString m_title;
};

} // namespace corbelan
