#include "design/InteractiveControl.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/Styles.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace corbelan {

InteractiveControl::InteractiveControl(QWidget *parent)
    : QWidget(parent)
{
    installDesignAccessibility();
    setAttribute(Qt::WA_Hover);
    // Buttons take focus from the keyboard only, as desktop buttons do; a click does not move it.
    setFocusPolicy(Qt::TabFocus);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { onThemeChanged(); });
}

void InteractiveControl::setAction(std::function<void()> action)
{
    m_action = std::move(action);
}

void InteractiveControl::activate()
{
    if (!isEnabled())
        return;
    emit activated();
    if (m_action)
        m_action();
}

void InteractiveControl::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    onStateChanged();
}

QString InteractiveControl::accessibleValue() const
{
    return m_selectionRole == SelectionRole::Option && m_selected ? QStringLiteral("Selected") : QString();
}

bool InteractiveControl::isDark() const
{
    return Appearance::shared().isDark();
}

QColor InteractiveControl::resolve(const DynamicColor &color) const
{
    return color.resolved(isDark());
}

void InteractiveControl::paintFocusRing(QPainter &painter, const QPainterPath &shape, const FocusRingStyle &style) const
{
    if (!showsFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(resolve(style.color), style.width));
    painter.drawPath(shape);
    painter.restore();
}

void InteractiveControl::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    onStateChanged();
    QWidget::enterEvent(event);
}

void InteractiveControl::leaveEvent(QEvent *event)
{
    m_hovered = false;
    onStateChanged();
    QWidget::leaveEvent(event);
}

void InteractiveControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setPressed(true);
    event->accept();
}

void InteractiveControl::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        setPressed(rect().contains(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void InteractiveControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    setPressed(false);
    event->accept();
    if (rect().contains(event->position().toPoint()))
        activate();
}

namespace {

bool isReturn(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

} // namespace

bool InteractiveControl::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isReturn(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void InteractiveControl::keyPressEvent(QKeyEvent *event)
{
    if (isReturn(event) && !event->isAutoRepeat()) {
        event->accept();
        activate();
        return;
    }
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        setPressed(true);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void InteractiveControl::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_pressed) {
        setPressed(false);
        event->accept();
        activate();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void InteractiveControl::focusInEvent(QFocusEvent *event)
{
    onStateChanged();
    QWidget::focusInEvent(event);
}

void InteractiveControl::focusOutEvent(QFocusEvent *event)
{
    setPressed(false);
    onStateChanged();
    QWidget::focusOutEvent(event);
}

void InteractiveControl::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (!isEnabled())
            m_pressed = false;
        onStateChanged();
        break;
    case QEvent::ActivationChange:
        onStateChanged();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void InteractiveControl::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    onStateChanged();
}

} // namespace corbelan
