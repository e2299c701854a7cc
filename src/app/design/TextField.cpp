#include "design/TextField.h"

#include "design/Appearance.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace corbelan {

namespace {

QPalette fieldPalette(QPalette palette, const FieldStyle &style)
{
    const Appearance &appearance = Appearance::shared();
    palette.setColor(QPalette::Base, appearance.resolve(style.fill));
    palette.setColor(QPalette::Window, appearance.resolve(style.fill));
    palette.setColor(QPalette::Text, appearance.resolve(style.text));
    palette.setColor(QPalette::WindowText, appearance.resolve(style.text));
    palette.setColor(QPalette::ButtonText, appearance.resolve(style.text));
    palette.setColor(QPalette::PlaceholderText, appearance.resolve(style.placeholder));
    palette.setColor(QPalette::Highlight, appearance.resolve(style.selection));
    palette.setColor(QPalette::HighlightedText, appearance.resolve(style.selectedText));
    return palette;
}

void paintFrame(QPainter &painter, const QRect &area, bool focused, const FieldStyle &style)
{
    const Appearance &appearance = Appearance::shared();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
    painter.fillPath(frame, appearance.resolve(style.fill));
    painter.setPen(QPen(appearance.resolve(focused ? style.focusBorder : style.border),
                        focused ? style.focusBorderWidth : style.borderWidth));
    painter.drawPath(frame);
}

} // namespace

TextField::TextField(const QString &placeholder, const QString &identifier, QWidget *parent, const FieldStyle &style)
    : QLineEdit(parent)
    , m_style(style)
{
    setObjectName(identifier);
    setPlaceholderText(placeholder);
    setAccessibleDescription(placeholder);
    setFont(m_style.font);
    setFrame(false);
    setTextMargins(m_style.horizontalPadding, 0, m_style.horizontalPadding, 0);
    applyPalette();
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { applyPalette(); });
}

QSize TextField::sizeHint() const
{
    return {QLineEdit::sizeHint().width(), m_style.height};
}

void TextField::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        paintFrame(painter, rect(), hasFocus(), m_style);
    }
    QLineEdit::paintEvent(event);
}

void TextField::applyPalette()
{
    QPalette palette = fieldPalette(this->palette(), m_style);
    // The frame is painted above; the line edit's own panel stays clear.
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    update();
}

MenuPicker::MenuPicker(const QString &label, const QString &identifier, QWidget *parent, const FieldStyle &style)
    : QComboBox(parent)
    , m_style(style)
{
    setObjectName(identifier);
    setAccessibleName(label);
    setFont(m_style.font);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A wheel passing over the picker while the page scrolls must not give it the focus.
    setFocusPolicy(Qt::StrongFocus);
    applyPalette();
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { applyPalette(); });
    // Installed after the list's own filter, so it sees the key first.
    view()->installEventFilter(this);
}

bool MenuPicker::eventFilter(QObject *watched, QEvent *event)
{
    // The toolkit closes the list on Escape but leaves the key unclaimed, so the window's
    // shortcuts get it too: the sheet's Cancel would close the whole sheet. Claimed here, the
    // key closes the list only.
    if (watched == view() && event->type() == QEvent::ShortcutOverride && view()->isVisible()
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
        event->accept();
    return QComboBox::eventFilter(watched, event);
}

void MenuPicker::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void MenuPicker::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

QSize MenuPicker::sizeHint() const
{
    return {QComboBox::sizeHint().width(), m_style.height};
}

void MenuPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : m_style.disabledOpacity);
    paintFrame(painter, rect(), hasFocus(), m_style);
    const Appearance &appearance = Appearance::shared();
    const int chevronArea = m_style.chevronSize + 2 * m_style.horizontalPadding;
    painter.setPen(appearance.resolve(m_style.text));
    painter.setFont(font());
    const QRect textRect = rect().adjusted(m_style.horizontalPadding, 0, -chevronArea, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect.width()));
    // Two stacked chevrons, as on a pop-up button.
    QPen pen(appearance.resolve(m_style.chevron), m_style.chevronLineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const qreal half = m_style.chevronSize / 2.0;
    const qreal centreX = width() - m_style.horizontalPadding - half;
    const qreal centreY = height() / 2.0;
    const qreal gap = half / 2;
    painter.drawPolyline(
        QPolygonF{{centreX - half, centreY - gap}, {centreX, centreY - gap - half}, {centreX + half, centreY - gap}});
    painter.drawPolyline(
        QPolygonF{{centreX - half, centreY + gap}, {centreX, centreY + gap + half}, {centreX + half, centreY + gap}});
}

void MenuPicker::applyPalette()
{
    setPalette(fieldPalette(palette(), m_style));
    view()->setPalette(palette());
    update();
}

} // namespace corbelan
