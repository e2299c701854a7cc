#pragma once

#include "design/InteractiveControl.h"
#include "design/Styles.h"

namespace corbelan {

// The command button's drawing: a rounded fill (solid accent for primary roles, a tinted fill
// with a border otherwise, a red family when destructive), lightened while hovered in the
// active window, darkened while pressed, faded when disabled.
class AccentActionButton : public InteractiveControl
{
    Q_OBJECT

public:
    explicit AccentActionButton(const QString &title, QWidget *parent = nullptr,
                                const ButtonStyle &style = ButtonStyle::standard());

    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &title);

    [[nodiscard]] bool usesAccent() const { return m_usesAccent; }
    void setUsesAccent(bool usesAccent);
    [[nodiscard]] bool isDestructive() const { return m_isDestructive; }
    void setDestructive(bool isDestructive);
    void setTitleColor(const DynamicColor &color);

    // The fill the button shows now, before the disabled fade.
    [[nodiscard]] QColor stateColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    [[nodiscard]] const ButtonStyle &style() const { return m_style; }
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QPainterPath shape() const;
    void paintBackground(QPainter &painter) const;
    void paintLabel(QPainter &painter) const;

    const ButtonStyle &m_style;
    QString m_title;
    bool m_usesAccent = false;
    bool m_isDestructive = false;
    DynamicColor m_titleColor;
};

} // namespace corbelan
