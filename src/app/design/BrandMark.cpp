#include "design/BrandMark.h"

#include "design/DesignAccessibility.h"
#include "design/DesignResources.h"

#include <QPainter>
#include <QSvgRenderer>

namespace corbelan {

BrandMark::BrandMark(int side, QWidget *parent, const BrandStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_side(side)
{
    ensureDesignResources();
    markDecorative(this);
    setFixedSize(side, side);
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer mark(m_style.markResource);
    if (!mark.isValid())
        return;
    const QSizeF natural = mark.defaultSize().isEmpty() ? QSizeF(size()) : QSizeF(mark.defaultSize());
    const QSizeF fitted = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    mark.render(&painter, QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
}

} // namespace corbelan
