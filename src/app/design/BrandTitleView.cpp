#include "design/BrandTitleView.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/DesignResources.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace corbelan {

BrandTitleView::BrandTitleView(int height, QWidget *parent, const BrandStyle &style)
    : QWidget(parent)
    , m_style(style)
{
    ensureDesignResources();
    setObjectName(QStringLiteral("tessary-toolbar-brand"));
    setAccessibleName(QStringLiteral("Tessary"));
    markSummarised(this, QAccessible::Grouping);
    setFixedSize(m_style.width, height);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

QSize BrandTitleView::sizeHint() const
{
    return {m_style.width, height()};
}

BrandTitleView *BrandTitleView::install(QMainWindow &window)
{
    const int titleArea = window.frameGeometry().height() - window.geometry().height();
    auto *view = new BrandTitleView(std::max(BrandStyle::standard().minimumHeight, titleArea), &window);
    window.menuBar()->setCornerWidget(view, Qt::TopRightCorner);
    return view;
}

void BrandTitleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A missing mark leaves its place empty; the name stays where it is.
    QSvgRenderer mark(m_style.markResource);
    if (mark.isValid())
        mark.render(&painter, QRectF(0, (height() - m_style.markSize) / 2.0, m_style.markSize, m_style.markSize));
    painter.setFont(m_style.font);
    painter.setPen(Appearance::shared().resolve(m_style.textColor));
    const QRectF textRect(m_style.textX, (height() - m_style.textHeight) / 2.0, width() - m_style.textX,
                          m_style.textHeight);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Tessary"));
}

} // namespace corbelan
