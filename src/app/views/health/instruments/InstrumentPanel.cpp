/*
 * Builds a titled panel on a rounded, bordered surface. One column holds the title line, with room
 * for an optional accessory at its far end, and below it a content column. The surface is painted
 * by a free function that needs only a widget and a style, so other widgets can share the look.
 * The style is held by reference and must outlive the panel.
 */
#include "views/health/instruments/InstrumentPanel.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corbelan {

InstrumentPanel::InstrumentPanel(const QString &title, const QString &identifier, QWidget *parent,
                                 const InstrumentPanelStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_title(title)
{
    setObjectName(identifier);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    column->setSpacing(m_style.spacing);
    m_titleLine = new QHBoxLayout;
    m_titleLine->setContentsMargins(0, 0, 0, 0);
    m_titleLine->setSpacing(m_style.titleGap);
    m_titleLabel =
        new ThemedLabel(title.toUpper(), m_style.titleFont, m_style.titleColor, ThemedLabel::Wrap::Off, this);
    // The label draws capitals, but its accessible name keeps the original spelling.
    m_titleLabel->setAccessibleName(title);
    markSummarised(m_titleLabel, QAccessible::Heading);
    m_titleLine->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    // Pushes an accessory added later to the far end of the line.
    m_titleLine->addStretch(1);
    column->addLayout(m_titleLine);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(m_style.spacing);
    column->addLayout(m_content);
    // Takes up spare height, so title and content stay at the top of a tall panel.
    column->addStretch(1);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void InstrumentPanel::setAccessory(QWidget *accessory)
{
    // Setting the current accessory again must stop here, or it would be scheduled for deletion
    // and then put back.
    if (accessory == m_accessory)
        return;
    if (m_accessory) {
        m_titleLine->removeWidget(m_accessory);
        // deleteLater() acts only once control returns to the event loop; hiding keeps the old
        // accessory from showing until then.
        m_accessory->hide();
        m_accessory->deleteLater();
    }
    m_accessory = accessory;
    // Adding it to the line makes the panel its parent. Null just leaves the place empty.
    if (m_accessory)
        m_titleLine->addWidget(m_accessory, 0, Qt::AlignVCenter);
}

void InstrumentPanel::paintEvent(QPaintEvent *)
{
    paintInstrumentSurface(*this, m_style);
}

void paintInstrumentSurface(QWidget &widget, const InstrumentPanelStyle &style)
{
    const bool dark = Appearance::shared().isDark();
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = style.borderWidth / 2;
    QPainterPath shape;
    // A stroke is centred on its path, so the shape moves in by half the border, 0.5 for a width
    // of 1, to keep the outer half inside the widget.
    shape.addRoundedRect(QRectF(widget.rect()).adjusted(half, half, -half, -half), style.radius, style.radius);
    painter.fillPath(shape, style.fill.resolved(dark));
    painter.setPen(QPen(style.border.resolved(dark), style.borderWidth));
    painter.drawPath(shape);
}

} // namespace corbelan
