#pragma once

#include "design/InteractiveControl.h"
#include "design/Styles.h"

class QVariantAnimation;

namespace corbelan {

// Shows and hides a block of details: a chevron pointing right when collapsed and down when
// expanded, then the title. The expanded flag belongs to the caller: a click reports the new
// value through toggled(); setExpanded() from elsewhere turns the chevron. The chevron turns
// under the design system's motion rule.
class DisclosureButton final : public InteractiveControl
{
    Q_OBJECT

public:
    DisclosureButton(const QString &title, bool expanded, const QString &identifier, QWidget *parent = nullptr,
                     const DisclosureStyle &style = DisclosureStyle::standard());
    ~DisclosureButton() override;

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    // Updates the control without reporting toggled().
    void setExpanded(bool expanded);

    // The chevron's current turn in degrees: 0 pointing right, 90 pointing down.
    [[nodiscard]] qreal chevronRotation() const { return m_rotation; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QString accessibleValue() const override;

signals:
    void toggled(bool expanded);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyExpanded();
    void paintChevron(QPainter &painter) const;
    void paintLabel(QPainter &painter) const;

    const DisclosureStyle &m_style;
    QString m_title;
    bool m_expanded = false;
    qreal m_rotation = 0;
    QVariantAnimation *m_turn = nullptr;
};

} // namespace corbelan
