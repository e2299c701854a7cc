#include "design/Spinner.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace corbelan {

namespace {

QVariantAnimation *endlessAnimation(QObject *owner, int periodMs, const QVariant &from, const QVariant &to)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setDuration(periodMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setLoopCount(-1);
    return animation;
}

} // namespace

Spinner::Spinner(QWidget *parent, const SpinnerStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_turn(endlessAnimation(this, style.periodMs, 0, style.spokes))
{
    markSummarised(this, QAccessible::Animation);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const int phase = value.toInt() % m_style.spokes;
        if (phase == m_phase)
            return;
        m_phase = phase;
        update();
    });
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

Spinner::~Spinner()
{
    m_turn->stop();
}

bool Spinner::isAnimating() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

QSize Spinner::sizeHint() const
{
    return {m_style.diameter, m_style.diameter};
}

void Spinner::showEvent(QShowEvent *event)
{
    m_turn->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal outer = m_style.diameter / 2.0 - m_style.lineWidth / 2;
    const qreal inner = outer / 2;
    QColor color = Appearance::shared().resolve(m_style.color);
    const qreal baseAlpha = color.alphaF();
    QPen pen(color, m_style.lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    for (int spoke = 0; spoke < m_style.spokes; ++spoke) {
        // The leading spoke is solid; the ones behind it fade like a trail.
        const int age = (m_phase - spoke + m_style.spokes) % m_style.spokes;
        color.setAlphaF(float(baseAlpha * (1.0 - qreal(age) / m_style.spokes)));
        pen.setColor(color);
        painter.setPen(pen);
        const qreal angle = 2 * std::numbers::pi * spoke / m_style.spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * inner, centre + direction * outer);
    }
}

IndeterminateProgress::IndeterminateProgress(QWidget *parent, const IndeterminateProgressStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_slide(endlessAnimation(this, style.periodMs, 0.0, 1.0))
{
    markSummarised(this, QAccessible::ProgressBar);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_slide->setEasingCurve(QEasingCurve::InOutSine);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

IndeterminateProgress::~IndeterminateProgress()
{
    m_slide->stop();
}

bool IndeterminateProgress::isAnimating() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

QSize IndeterminateProgress::sizeHint() const
{
    return {m_style.minimumWidth, m_style.height};
}

void IndeterminateProgress::showEvent(QShowEvent *event)
{
    // Shown again after being reused, the bar starts moving again.
    m_slide->start();
    QWidget::showEvent(event);
}

void IndeterminateProgress::hideEvent(QHideEvent *event)
{
    m_slide->stop();
    QWidget::hideEvent(event);
}

void IndeterminateProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The bar enters from the left edge and leaves at the right one.
    paintProgressTrack(painter, rect(), m_style, -m_style.barFraction + m_position * (1 + m_style.barFraction),
                       m_style.barFraction);
}

void paintProgressTrack(QPainter &painter, const QRect &bounds, const IndeterminateProgressStyle &style, qreal start,
                        qreal length)
{
    const Appearance &appearance = Appearance::shared();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(bounds.left(), bounds.top() + (bounds.height() - style.height) / 2.0, bounds.width(),
                       style.height);
    const qreal radius = style.height / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, appearance.resolve(style.trackColor));
    QPainterPath bar;
    bar.addRoundedRect(
        QRectF(track.left() + start * track.width(), track.top(), length * track.width(), track.height()), radius,
        radius);
    painter.setClipPath(trackPath);
    painter.fillPath(bar, appearance.resolve(style.barColor));
}

} // namespace corbelan
