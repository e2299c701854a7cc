#include "views/preparation/RouteMap.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/SurfacePanel.h"
#include "design/SymbolIcon.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/common/PaneLayout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// The circle behind a milestone's symbol.
class MilestoneCircle final : public QWidget
{
public:
    MilestoneCircle(const QString &symbol, bool current, const RouteMapStyle &style, QWidget *parent)
        : QWidget(parent)
        , m_current(current)
        , m_style(style)
    {
        setFixedSize(style.milestoneCircle, style.milestoneCircle);
        markDecorative(this);
        auto *icon = new SymbolIcon(symbol, this);
        icon->setIconSize(style.milestoneSymbol);
        icon->setColor(current ? Theme::Color::link : Theme::Color::secondaryText);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(icon, 0, Qt::AlignCenter);
        connect(&Appearance::shared(), &Appearance::darkChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Appearance &appearance = Appearance::shared();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal line = m_current ? m_style.currentOutline : m_style.otherOutline;
        const QRectF circle = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        QColor fill = appearance.resolve(m_current ? Theme::Color::accent : Theme::Color::secondaryText);
        fill.setAlphaF(m_current ? m_style.currentFillOpacity : m_style.otherFillOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(appearance.resolve(m_current ? Theme::Color::accent : Theme::Color::border), line));
        painter.drawEllipse(circle);
    }

private:
    bool m_current;
    const RouteMapStyle &m_style;
};

ThemedLabel *centred(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent)
{
    auto *label = new ThemedLabel(text, font, color, ThemedLabel::Wrap::On, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

QWidget *arrow(const RouteMapStyle &style, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    markDecorative(holder);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, style.arrowTopPadding, 0, 0);
    auto *icon = new SymbolIcon(QStringLiteral("chevron.right"), holder);
    icon->setIconSize(style.arrowSymbol);
    icon->setColor(Theme::Color::secondaryText);
    layout->addWidget(icon);
    layout->addStretch();
    return holder;
}

} // namespace

RouteMilestoneView::RouteMilestoneView(const RouteMilestone &milestone, QWidget *parent, const RouteMapStyle &style)
    : QWidget(parent)
    , m_milestone(milestone)
{
    setObjectName(milestone.id);
    auto *layout = stacked(this, Theme::Space::xs);
    layout->addWidget(new MilestoneCircle(milestone.symbol, milestone.current, style, this), 0, Qt::AlignHCenter);
    layout->addWidget(centred(milestone.title, Theme::Font::bodyMedium(), Theme::Color::text, this));
    layout->addWidget(centred(milestone.detail, Theme::Font::supporting(), Theme::Color::secondaryText, this));
    layout->addStretch();
    setAccessibleName(milestone.accessibleLabel());
    markSummarised(this, QAccessible::StaticText);
}

JourneyStatusView::JourneyStatusView(const JourneyStatusLine &line, QWidget *parent, const RouteMapStyle &style)
    : QWidget(parent)
    , m_line(line)
{
    auto *layout = stacked(this, style.statusSpacing);
    auto *row = rowLayout(0);
    auto *title = textLabel(line.title, Theme::Font::label(), Theme::Color::text, this);
    row->addWidget(title, 1, Qt::AlignTop);
    row->addSpacing(style.statusMinimumGap);
    auto *value = new ThemedLabel(line.value, Theme::Font::supporting(), Theme::Color::tone(line.tone),
                                  ThemedLabel::Wrap::On, this);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(value, 0, Qt::AlignTop);
    layout->addLayout(row);
    if (!line.detail.isEmpty())
        layout->addWidget(textLabel(line.detail, Theme::Font::supporting(), Theme::Color::secondaryText, this));
    setAccessibleName(line.title + QStringLiteral(", ") + line.value
                      + (line.detail.isEmpty() ? QString() : QStringLiteral(", ") + line.detail));
    markSummarised(this, QAccessible::StaticText);
}

namespace RouteMap {

QWidget *card(const PreparationState &state, QWidget *parent, const RouteMapStyle &style)
{
    auto *content = new QWidget;
    auto *layout =
        stacked(content, Theme::Space::s, QMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m));
    layout->addWidget(textLabel(QStringLiteral("Your route"), Theme::Font::label(), Theme::Color::text, content));
    auto *row = rowLayout(Theme::Space::xs);
    const QList<RouteMilestone> stages = InstallationJourney::milestones(state);
    for (qsizetype index = 0; index < stages.size(); ++index) {
        if (index > 0)
            row->addWidget(arrow(style, content), 0, Qt::AlignTop);
        row->addWidget(new RouteMilestoneView(stages[index], content, style), 1, Qt::AlignTop);
    }
    layout->addLayout(row);
    layout->addWidget(textLabel(QStringLiteral("USB file checks do not test startup."), Theme::Font::supporting(),
                                Theme::Color::secondaryText, content));
    SurfacePanel *panel = groupedSurface(content, parent);
    panel->setObjectName(QStringLiteral("installation-route-map"));
    panel->setAccessibleName(QStringLiteral("Your route"));
    return panel;
}

QWidget *stepStatus(const PreparationState &state, QWidget *parent)
{
    auto *column = new QWidget(parent);
    column->setObjectName(QStringLiteral("installation-journey-status"));
    auto *layout = stacked(column, Theme::Space::s);
    for (const JourneyStatusLine &line : InstallationJourney::stepStatus(state))
        layout->addWidget(new JourneyStatusView(line, column));
    return column;
}

QWidget *workflowLine(const QString &symbol, const QString &title, const QString &detail, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::Space::s);
    auto *icon = new SymbolIcon(symbol, line);
    icon->setColor(Theme::Color::link);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QWidget(line);
    auto *column = stacked(texts, RouteMapStyle::standard().statusSpacing);
    column->addWidget(textLabel(title, Theme::Font::label(), Theme::Color::text, texts));
    column->addWidget(textLabel(detail, Theme::Font::supporting(), Theme::Color::secondaryText, texts));
    row->addWidget(texts, 1);
    return line;
}

} // namespace RouteMap

} // namespace corbelan
