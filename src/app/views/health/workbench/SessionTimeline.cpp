#include "views/health/workbench/SessionTimeline.h"

#include "design/Appearance.h"
#include "design/Theme.h"
#include "views/health/instruments/Instrument.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace corbelan {

namespace {

constexpr int kAxisGap = 4;
constexpr int kLegendGap = 6;
constexpr qreal kMarkWidth = 1.5;
constexpr qreal kDotRadius = 1.75;

int textHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

int laneRowHeight()
{
    return SessionTimeline::kLaneHeight + 2 * SessionTimeline::kLanePadding;
}

int chartLeft()
{
    return Theme::Space::l + SessionTimeline::kTitleWidth + Theme::Space::m;
}

} // namespace

SessionTimeline::SessionTimeline(const PerformanceSession &session, const QList<SessionFinding> &findings,
                                 const std::optional<QString> &highlighted, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_findings(findings)
    , m_highlighted(highlighted)
    , m_lanes(SessionTimelineGeometry::lanes(session))
{
    setObjectName(QStringLiteral("workbench-timeline"));
    QStringList description;
    for (const SessionTimelineGeometry::Lane &lane : m_lanes)
        description << lane.title + QStringLiteral(": ") + lane.label;
    setAccessibleName(QStringLiteral("Timeline"));
    setAccessibleDescription(description.join(QStringLiteral("; ")));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(sizeHint().height());
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void SessionTimeline::setHighlighted(const std::optional<QString> &highlighted)
{
    m_highlighted = highlighted;
    update();
}

QList<QRectF> SessionTimeline::chartRects() const
{
    QList<QRectF> rects;
    const qreal width = std::max(1, this->width() - chartLeft() - Theme::Space::l);
    for (qsizetype i = 0; i < m_lanes.size(); ++i)
        rects << QRectF(chartLeft(), Theme::Space::l + i * laneRowHeight() + kLanePadding, width, kLaneHeight);
    return rects;
}

QSize SessionTimeline::sizeHint() const
{
    const int height = 2 * Theme::Space::l + int(m_lanes.size()) * laneRowHeight() + kAxisGap
                       + textHeight(Theme::Font::supporting()) + kLegendGap + textHeight(Theme::Font::supporting());
    return {640, height};
}

QSize SessionTimeline::minimumSizeHint() const
{
    return {chartLeft() + 120, sizeHint().height()};
}

void SessionTimeline::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::Radius::container,
                           Theme::Radius::container);
    painter.fillPath(outline, Instrument::panel.resolved(dark));
    painter.setClipPath(outline);

    const double duration = SessionTimelineGeometry::duration(m_session);
    const double joinLimit = SessionTimelineGeometry::joinLimit(m_session);
    const QList<QRectF> charts = chartRects();
    const QColor secondary = Theme::Color::secondaryText.resolved(dark);
    const QColor critical = Theme::Color::tone(Tone::Critical).resolved(dark);
    const QColor caution = Theme::Color::tone(Tone::Caution).resolved(dark);
    const std::optional<SessionTimelineGeometry::Band> band =
        charts.isEmpty() ? std::nullopt
                         : SessionTimelineGeometry::band(m_findings, m_highlighted, duration, charts.first().width());
    const QList<double> marks = charts.isEmpty()
                                    ? QList<double>{}
                                    : SessionTimelineGeometry::marks(m_session, duration, charts.first().width());

    for (qsizetype i = 0; i < m_lanes.size(); ++i) {
        const SessionTimelineGeometry::Lane &lane = m_lanes[i];
        const QRectF chart = charts[i];
        const QRectF row(Theme::Space::l, chart.top() - kLanePadding, width() - 2 * Theme::Space::l, laneRowHeight());

        painter.setPen(secondary);
        painter.setFont(Theme::Font::eyebrow());
        const int eyebrow = textHeight(Theme::Font::eyebrow());
        painter.drawText(QRectF(row.left(), chart.top(), kTitleWidth, eyebrow), Qt::AlignLeft | Qt::AlignVCenter,
                         lane.title.toUpper());
        painter.setPen(lane.tone == Tone::Caution ? caution : Theme::Color::text.resolved(dark));
        painter.setFont(Instrument::reading());
        const QString label = QFontMetrics(Instrument::reading()).elidedText(lane.label, Qt::ElideRight, kTitleWidth);
        painter.drawText(QRectF(row.left(), chart.top() + eyebrow + 1, kTitleWidth, textHeight(Instrument::reading())),
                         Qt::AlignLeft | Qt::AlignVCenter, label);

        painter.save();
        painter.setClipRect(chart, Qt::IntersectClip);
        if (band)
            painter.fillRect(QRectF(chart.left() + band->x, chart.top(), band->width, chart.height()),
                             Theme::Color::tone(Tone::Caution).withAlpha(0.16).resolved(dark));
        for (const double x : marks)
            painter.fillRect(QRectF(chart.left() + x, chart.top(), kMarkWidth, chart.height()), critical);
        const SessionTimelineGeometry::TimedPath shape = SessionTimelineGeometry::timedShape(
            SessionTimelineGeometry::scaled(lane.values, duration, lane.ceiling, lane.floor), chart, joinLimit);
        const QColor stroke = Instrument::stroke(lane.tone).resolved(dark);
        painter.setPen(QPen(stroke, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape.path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(stroke);
        for (const QPointF &dot : shape.dots)
            painter.drawEllipse(dot, kDotRadius, kDotRadius);
        painter.restore();

        if (i + 1 < m_lanes.size()) {
            painter.setPen(QPen(Theme::Color::border.resolved(dark), 1));
            const qreal y = row.bottom();
            painter.drawLine(QPointF(chart.left(), y), QPointF(row.right(), y));
        }
    }

    const qreal chartX = chartLeft();
    const qreal chartWidth = charts.isEmpty() ? 1 : charts.first().width();
    const int supporting = textHeight(Theme::Font::supporting());
    const qreal axisTop = Theme::Space::l + m_lanes.size() * laneRowHeight() + kAxisGap;
    const QStringList axis = SessionTimelineGeometry::axis(m_session);
    painter.setFont(Theme::Font::supporting());
    painter.setPen(secondary);
    const QRectF axisRect(chartX, axisTop, chartWidth, supporting);
    painter.drawText(axisRect, Qt::AlignLeft | Qt::AlignVCenter, axis[0]);
    painter.drawText(axisRect, Qt::AlignHCenter | Qt::AlignVCenter, axis[1]);
    painter.drawText(axisRect, Qt::AlignRight | Qt::AlignVCenter, axis[2]);

    const qreal legendTop = axisTop + supporting + kLegendGap;
    const QFontMetrics metrics(Theme::Font::supporting());
    qreal x = chartX;
    const auto swatch = [&](const QColor &color, const QString &title) {
        painter.fillRect(QRectF(x, legendTop + supporting / 2.0 - 4, 10, 8), color);
        x += 14;
        painter.setPen(secondary);
        painter.drawText(QRectF(x, legendTop, metrics.horizontalAdvance(title) + 2, supporting),
                         Qt::AlignLeft | Qt::AlignVCenter, title);
        x += metrics.horizontalAdvance(title) + Theme::Space::m;
    };
    swatch(critical, QStringLiteral("Your marks"));
    if (m_highlighted) {
        QColor faded = caution;
        faded.setAlphaF(0.5 * faded.alphaF());
        swatch(faded, QStringLiteral("Selected finding"));
    } else {
        painter.setPen(secondary);
        painter.drawText(QRectF(x, legendTop, width() - x, supporting), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Click a finding below to highlight its time."));
    }

    painter.setClipping(false);
    painter.setPen(QPen(Theme::Color::border.resolved(dark), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

} // namespace corbelan
