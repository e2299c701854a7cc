#include "design/ElidedLabel.h"

#include "design/Appearance.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corbelan {

namespace {

// The fewest characters a cut text keeps before its ellipsis.
const QString kShortest = QStringLiteral("MMM…");

int ceiled(qreal value)
{
    return static_cast<int>(std::ceil(value));
}

} // namespace

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
{
    setFont(font);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

QString ElidedLabel::shownText() const
{
    return QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return {ceiled(metrics.horizontalAdvance(m_text)), ceiled(metrics.height())};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const int shortest = ceiled(metrics.horizontalAdvance(kShortest));
    return {std::min(shortest, sizeHint().width()), ceiled(metrics.height())};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(Appearance::shared().resolve(m_color));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

// The whole text shows in the tooltip only while the line is cut.
void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setToolTip(shownText() == m_text ? QString() : m_text);
}

} // namespace corbelan
