#pragma once

#include <QAccessible>
#include <QWidget>

#include <functional>

class QPainterPath;

namespace corbelan {

struct DynamicColor;
struct FocusRingStyle;

// The base of every clickable control: it owns hover, press, focus, disabled and selected
// state, turns a click or the space bar into activate(), follows the theme and tells subclasses
// through onStateChanged(). Subclasses only paint and size themselves.
class InteractiveControl : public QWidget
{
    Q_OBJECT

public:
    // How assistive technology hears that a control is the chosen one of its group.
    enum class SelectionRole {
        None,       // not a choice
        Selectable, // selectable, and selected while chosen: rows, tabs, segments
        Option,     // the same, and its value reads "Selected" while chosen
        Checkable,  // checkable, and checked while chosen: radio buttons
    };

    explicit InteractiveControl(QWidget *parent = nullptr);

    // What activate() runs; may be replaced at any time without touching the control.
    void setAction(std::function<void()> action);

    [[nodiscard]] bool isHovered() const { return m_hovered; }
    [[nodiscard]] bool isPressed() const { return m_pressed; }

    [[nodiscard]] SelectionRole selectionRole() const { return m_selectionRole; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    // Marks the control chosen or not; the owner of the group keeps one chosen.
    void setSelected(bool selected);

    // Runs the action when the control, its parents included, is enabled. Clicks, the space
    // bar, Return on the focused control, key equivalents and assistive technology all come here.
    void activate();

    // What assistive technology is told besides the accessible name and description.
    [[nodiscard]] virtual QAccessible::Role accessibleRole() const { return QAccessible::Button; }
    [[nodiscard]] virtual QString accessibleValue() const;
    virtual void describeAccessibleState(QAccessible::State &state) const { Q_UNUSED(state) }
    // Child widgets that only draw part of the control are not separate elements.
    [[nodiscard]] virtual bool hidesChildrenFromAccessibility() const { return true; }

signals:
    void activated();

protected:
    // Set once, by a control that is one choice of a group.
    void setSelectionRole(SelectionRole role) { m_selectionRole = role; }

    // Called after hover, press, focus, selection, enabled or window activation changed.
    virtual void onStateChanged() { update(); }
    // Called after the appearance switched between light and dark.
    virtual void onThemeChanged() { update(); }

    [[nodiscard]] bool isDark() const;
    [[nodiscard]] QColor resolve(const DynamicColor &color) const;
    // Draws the ring while showsFocus() is true.
    void paintFocusRing(QPainter &painter, const QPainterPath &shape, const FocusRingStyle &style) const;
    // Whether the control shows the keyboard focus: while it has it, or, for a row whose list
    // takes the focus as a whole, while the list has it and the row is the chosen one.
    [[nodiscard]] virtual bool showsFocus() const { return hasFocus(); }

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // A focused control takes Return and Enter before the window's key equivalents see them, so
    // the default button does not answer for it.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setPressed(bool pressed);

    std::function<void()> m_action;
    SelectionRole m_selectionRole = SelectionRole::None;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_selected = false;
};

} // namespace corbelan
