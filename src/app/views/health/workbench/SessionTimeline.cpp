/*
 * Draws a session as a stack of lanes over one shared time axis, with a legend below.
 * SessionTimelineGeometry turns the session into lanes, ticks, marks and bands; the widgets here
 * place and paint them. The constructor builds the rows once, and setHighlighted() then gives
 * every lane the same marks and finding and refills the legend. Lanes, axis and legend all start
 * at chartIndent(), which keeps a moment at the same horizontal place in each of them. Positions
 * in pixels are worked out only while painting, so a resize needs no recalculation of stored data.
 */
#include "views/health/workbench/SessionTimeline.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/common/ClearLayout.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/Legend.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace corbelan {

namespace {

constexpr int kAxisGap = 4;
constexpr int kLegendGap = 6;
constexpr qreal kMarkWidth = 1.5;
constexpr qreal kDotRadius = 1.75;
// Low enough for the lane's background to show through the band.
constexpr qreal kBandOpacity = 0.16;
// Stronger than the band itself, so that the small legend swatch can still be recognised.
constexpr qreal kSelectedLegendOpacity = 0.5;

int textHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

// Where the charts, the axis and the legend start inside the padded column.
int chartIndent()
{
    return SessionTimeline::kTitleWidth + Theme::Space::m;
}

} // namespace

// One lane: its title and summary on the left, its line over the marks and the band on the
// right, and the divider below unless it is the last. Read as one element: title and summary.
class TimelineLane final : public QWidget
{
public:
    // Marks as fractions of the session, and the highlighted finding whose span is banded; both
    // placed at paint time, when the chart's width is known.
    struct Overlays
    {
        // A fraction of 0.25 is drawn 100 pixels from the left of a chart 400 wide.
        QList<double> marks;
        std::optional<SessionFinding> highlighted;
    };

    // The duration and join limit are taken from the session here, so painting needs only the
    // copied lane and these two numbers. `last` only decides whether a divider is drawn.
    TimelineLane(const SessionTimelineGeometry::Lane &lane, const PerformanceSession &session, bool last,
                 QWidget *parent)
        : QWidget(parent)
        , m_lane(lane)
        , m_duration(SessionTimelineGeometry::duration(session))
        , m_joinLimit(SessionTimelineGeometry::joinLimit(session))
        , m_last(last)
    {
        setObjectName(QStringLiteral("workbench-lane-") + lane.id);
        setAccessibleName(lane.title);
        setAccessibleDescription(lane.label);
        markSummarised(this, QAccessible::StaticText);
        setFixedHeight(SessionTimeline::kLaneHeight + 2 * SessionTimeline::kLanePadding);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Leaves at least one pixel for the chart beside the title column.
        setMinimumWidth(chartIndent() + 1);
    }

    // Replaces marks and highlight together; an empty `highlighted` removes the band at the next
    // paint.
    void setOverlays(Overlays overlays)
    {
        m_overlays = std::move(overlays);
        update();
    }

    // The chart's area in the lane's own coordinates, used for painting and by
    // SessionTimeline::chartRects(). Its width is kept at 1 or more, even while the lane is
    // narrower than its title column.
    [[nodiscard]] QRectF chart() const
    {
        return {qreal(chartIndent()), qreal(SessionTimeline::kLanePadding),
                std::max(1.0, qreal(width() - chartIndent())), qreal(SessionTimeline::kLaneHeight)};
    }

protected:
    // Paints the texts first, then the band, the marks and the values in that order, so the line
    // of values lies on top of both overlays.
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = Appearance::shared().isDark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = chart();
        const int eyebrow = textHeight(Theme::Font::eyebrow());
        painter.setPen(Theme::Color::secondaryText.resolved(dark));
        painter.setFont(Theme::Font::eyebrow());
        painter.drawText(QRectF(0, area.top(), SessionTimeline::kTitleWidth, eyebrow), Qt::AlignLeft | Qt::AlignVCenter,
                         m_lane.title.toUpper());
        // Only a Caution lane colours its summary; other tones keep the normal text colour here,
        // though they still affect the line's stroke.
        painter.setPen(m_lane.tone == Tone::Caution ? Theme::Color::tone(Tone::Caution).resolved(dark)
                                                    : Theme::Color::text.resolved(dark));
        painter.setFont(Instrument::reading());
        // A long summary is cut with an ellipsis at the title column's width, so it can't run into
        // the chart. The accessible description keeps the full text.
        const QString label =
            QFontMetrics(Instrument::reading()).elidedText(m_lane.label, Qt::ElideRight, SessionTimeline::kTitleWidth);
        painter.drawText(
            QRectF(0, area.top() + eyebrow + 1, SessionTimeline::kTitleWidth, textHeight(Instrument::reading())),
            Qt::AlignLeft | Qt::AlignVCenter, label);

        // The clip keeps band, marks and line inside the chart. It is undone by restore() before
        // the divider, which is drawn at the widget's bottom edge.
        painter.save();
        painter.setClipRect(area);
        if (m_overlays.highlighted) {
            // Asked for with just the one finding and its own id. The result is relative to the
            // chart, so the chart's left edge is added when filling; without a result nothing is
            // drawn.
            const std::optional<SessionTimelineGeometry::Band> band = SessionTimelineGeometry::band(
                {*m_overlays.highlighted}, m_overlays.highlighted->id(), m_duration, area.width());
            if (band)
                painter.fillRect(QRectF(area.left() + band->x, area.top(), band->width, area.height()),
                                 Theme::Color::tone(Tone::Caution).withAlpha(kBandOpacity).resolved(dark));
        }
        const QColor critical = Theme::Color::tone(Tone::Critical).resolved(dark);
        for (const double fraction : m_overlays.marks)
            painter.fillRect(QRectF(area.left() + fraction * area.width(), area.top(), kMarkWidth, area.height()),
                             critical);
        // The values are scaled by duration, ceiling and floor first and then fitted into the
        // chart's area. The join limit goes along because the shape may consist of a path and
        // separate dots.
        const SessionTimelineGeometry::TimedPath shape = SessionTimelineGeometry::timedShape(
            SessionTimelineGeometry::scaled(m_lane.values, m_duration, m_lane.ceiling, m_lane.floor), area,
            m_joinLimit);
        const QColor stroke = Instrument::stroke(m_lane.tone).resolved(dark);
        painter.setPen(QPen(stroke, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        // The path is stroked without a fill and the dots are filled without an outline, so pen
        // and brush are switched between the two.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape.path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(stroke);
        for (const QPointF &dot : shape.dots)
            painter.drawEllipse(dot, kDotRadius, kDotRadius);
        painter.restore();

        if (!m_last) {
            painter.setPen(QPen(Theme::Color::border.resolved(dark), 1));
            // Half a pixel up from the edge puts the centre of the one-pixel pen in the last row,
            // which keeps the antialiased line sharp.
            painter.drawLine(QPointF(area.left(), height() - 0.5), QPointF(width(), height() - 0.5));
        }
    }

private:
    SessionTimelineGeometry::Lane m_lane;
    double m_duration = 1;
    double m_joinLimit = 0;
    bool m_last = false;
    Overlays m_overlays;
};

namespace {

// "0:00", the middle and the end, under the charts.
class TimelineAxis final : public QWidget
{
public:
    // Expects the ticks in the order start, middle, end.
    TimelineAxis(QStringList ticks, QWidget *parent)
        : QWidget(parent)
        , m_ticks(std::move(ticks))
    {
        markDecorative(this);
        setFixedHeight(textHeight(Theme::Font::supporting()));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(Theme::Font::supporting());
        painter.setPen(Theme::Color::secondaryText.resolved(Appearance::shared().isDark()));
        const QRectF area(rect());
        // All three texts share one rectangle and are placed by alignment alone. value() gives an
        // empty string for a missing tick, so a short list draws less instead of failing.
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_ticks.value(0));
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter, m_ticks.value(1));
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, m_ticks.value(2));
    }

private:
    QStringList m_ticks;
};

// Wraps a widget so that it starts where the charts do. Adding it to the layout makes the holder
// its parent, whatever parent it was created with.
QWidget *indented(QWidget *content, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(chartIndent(), 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(content, 1);
    return holder;
}

} // namespace

// Lane rows and legend must exist before the closing setHighlighted() call, which hands out the
// first marks and fills the legend. Session and findings are copied, so the caller's objects need
// not last.
SessionTimeline::SessionTimeline(const PerformanceSession &session, const QList<SessionFinding> &findings,
                                 const std::optional<QString> &highlighted, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_findings(findings)
    , m_highlighted(highlighted)
    , m_lanes(SessionTimelineGeometry::lanes(session))
{
    setObjectName(QStringLiteral("workbench-timeline"));
    setAccessibleName(QStringLiteral("Timeline"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Colours are resolved while painting, so a change between light and dark needs a repaint but
    // no new widgets.
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    column->setSpacing(0);
    for (qsizetype index = 0; index < m_lanes.size(); ++index) {
        // Only the final row is told that it is last: of four lanes, index 3 gives 3 + 1 == 4.
        auto *lane = new TimelineLane(m_lanes.at(index), m_session, index + 1 == m_lanes.size(), this);
        m_laneRows << lane;
        column->addWidget(lane);
    }
    column->addSpacing(kAxisGap);
    column->addWidget(indented(new TimelineAxis(SessionTimelineGeometry::axis(m_session), this), this));
    column->addSpacing(kLegendGap);
    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("workbench-timeline-legend"));
    auto *legendRow = new QHBoxLayout(m_legend);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(Theme::Space::m);
    column->addWidget(indented(m_legend, this));
    setHighlighted(m_highlighted);
}

// Looks the id up among the findings and passes the finding itself to the lanes, which need its
// time span. No id, or one that matches nothing, leaves `finding` empty and the lanes without a
// band.
void SessionTimeline::setHighlighted(const std::optional<QString> &highlighted)
{
    m_highlighted = highlighted;
    std::optional<SessionFinding> finding;
    if (m_highlighted) {
        const auto match = std::find_if(m_findings.cbegin(), m_findings.cend(),
                                        [this](const SessionFinding &f) { return f.id() == *m_highlighted; });
        if (match != m_findings.cend())
            finding = *match;
    }
    // A width of 1.0 makes the positions fractions of the session, which each lane multiplies by
    // its own chart width when painting.
    const QList<double> marks =
        SessionTimelineGeometry::marks(m_session, SessionTimelineGeometry::duration(m_session), 1.0);
    for (TimelineLane *lane : std::as_const(m_laneRows))
        lane->setOverlays({marks, finding});
    fillLegend();
}

// Empties the row and builds it again, since the entry after the marks is either a legend swatch
// or a hint, depending on the highlight.
void SessionTimeline::fillLegend()
{
    // The cast relies on the constructor having given m_legend a QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(m_legend->layout());
    clearLayout(row);
    // Always first: it also tells a session without marks what a mark would look like.
    row->addWidget(new Legend(Theme::Color::tone(Tone::Critical), QStringLiteral("Your marks"), m_legend));
    if (m_highlighted) {
        row->addWidget(new Legend(Theme::Color::tone(Tone::Caution).withAlpha(kSelectedLegendOpacity),
                                  QStringLiteral("Selected finding"), m_legend));
    } else {
        row->addWidget(new ThemedLabel(QStringLiteral("Click a finding below to highlight its time."),
                                       Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On,
                                       m_legend),
                       1);
    }
    // With a highlight this stretch takes the spare width and keeps both entries at the left.
    // Without one the hint already has a stretch of 1 and takes that width itself.
    row->addStretch(m_highlighted ? 1 : 0);
}

// The lanes are direct children, so adding their position turns each chart's area into this
// widget's coordinates. The list follows the order of the lanes.
QList<QRectF> SessionTimeline::chartRects() const
{
    QList<QRectF> rects;
    for (const TimelineLane *lane : m_laneRows)
        rects << lane->chart().translated(lane->pos());
    return rects;
}

// Paints the panel and its border behind the lanes. The outline is inset by half a pixel, so the
// one-pixel border lies wholly inside the widget: at a width of 400 it runs from 0.5 to 399.5.
void SessionTimeline::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::Radius::container,
                           Theme::Radius::container);
    painter.fillPath(outline, Instrument::panel.resolved(dark));
    painter.setPen(QPen(Theme::Color::border.resolved(dark), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

} // namespace corbelan
