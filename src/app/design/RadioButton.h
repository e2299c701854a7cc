#pragma once

#include "design/InteractiveControl.h"
#include "design/Styles.h"

namespace corbelan {

// One choice of a radio group: a click or the space bar chooses it and reports chosen(); the
// owner of the group marks the chosen one with setSelected().
class RadioButton final : public InteractiveControl
{
    Q_OBJECT

public:
    RadioButton(const QString &title, bool selected, const QString &identifier, QWidget *parent = nullptr,
                const RadioStyle &style = RadioStyle::standard());

    [[nodiscard]] QString title() const { return m_title; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }

signals:
    void chosen();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QRectF circleRect() const;

    const RadioStyle &m_style;
    QString m_title;
};

} // namespace corbelan
