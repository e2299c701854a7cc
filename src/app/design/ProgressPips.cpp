#include "design/ProgressPips.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corbelan {

ProgressPips::ProgressPips(int done, int total, QWidget *parent, const ProgressPipsStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_done(done)
    , m_total(total)
{
    markDecorative(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void ProgressPips::setProgress(int done, int total)
{
    m_done = done;
    m_total = total;
    updateGeometry();
    update();
}

QSize ProgressPips::sizeHint() const
{
    const int count = std::max(m_total, 0);
    const int width = count == 0 ? 0 : count * m_style.pipWidth + (count - 1) * m_style.spacing;
    return {width, m_style.pipHeight};
}

void ProgressPips::paintEvent(QPaintEvent *)
{
    const Appearance &appearance = Appearance::shared();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal top = (height() - m_style.pipHeight) / 2.0;
    const qreal radius = m_style.pipHeight / 2.0;
    for (int index = 0; index < std::max(m_total, 0); ++index) {
        QPainterPath pip;
        pip.addRoundedRect(
            QRectF(index * (m_style.pipWidth + m_style.spacing), top, m_style.pipWidth, m_style.pipHeight), radius,
            radius);
        painter.fillPath(pip, appearance.resolve(index < m_done ? m_style.doneColor : m_style.pendingColor));
    }
}

} // namespace corbelan
