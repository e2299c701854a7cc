#include "views/overview/MacOSOptionsList.h"

#include "compat/advice/VerdictPresentation.h"
#include "design/DisclosureButton.h"
#include "design/Divider.h"
#include "design/SectionHeading.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "views/common/ClearLayout.h"
#include "views/common/FittedText.h"
#include "views/common/TabOrder.h"
#include "views/overview/MacOSMap.h"
#include "views/overview/MacOSOptionButton.h"
#include "views/overview/MacOSOptionStatus.h"
#include "views/overview/OverviewStyles.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace corbelan {

namespace {

// One earlier release: its glyph, "macOS" and its name, "Installed" for the running one, and
// the engine's label at the trailing edge; the whole row is one button.
class EarlierOptionRow final : public MacOSOptionButton
{
public:
    EarlierOptionRow(const MacOSOption &option, bool selected, std::function<void()> action, QWidget *parent,
                     const OptionRowStyle &style = OptionRowStyle::standard())
        : MacOSOptionButton(option, selected, false, std::move(action), parent)
        , m_style(style)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const int line = std::max({m_style.glyphSize, lineHeight(nameFont()), lineHeight(m_style.labelFont)});
        return {qCeil(QFontMetricsF(nameFont()).horizontalAdvance(nameText())) + 2 * m_style.horizontalPadding,
                line + 2 * m_style.verticalPadding};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isSelected())
            painter.fillRect(rect(), resolve(m_style.selectedFill));

        const Tone optionTone = tone(option());
        const QRectF line(m_style.horizontalPadding, m_style.verticalPadding, width() - 2 * m_style.horizontalPadding,
                          height() - 2 * m_style.verticalPadding);
        const qreal glyph = m_style.glyphSize;
        const qreal frame = m_style.glyphFrameWidth;
        StatusGlyph::paint(painter,
                           QRectF(line.left() + (frame - glyph) / 2, line.center().y() - glyph / 2, glyph, glyph),
                           routeMark(option().route), optionTone, isDark());

        qreal x = line.left() + frame + m_style.spacing;
        const QString name = nameText();
        const qreal nameWidth = QFontMetricsF(nameFont()).horizontalAdvance(name);
        // The label keeps at least half the row; the name gives way first.
        const qreal labelWidth =
            std::min(QFontMetricsF(m_style.labelFont).horizontalAdvance(option().label), line.width() / 2);
        const qreal nameRoom = std::max<qreal>(0, line.right() - labelWidth - m_style.minimumGap - x);
        drawFittedText(painter, QRectF(x, line.top(), std::min(nameWidth, nameRoom), line.height()), name, nameFont(),
                       resolve(m_style.nameColor), 1.0);
        x += std::min(nameWidth, nameRoom) + m_style.spacing;
        if (option().installed) {
            const QString installed = QStringLiteral("Installed");
            const qreal width = QFontMetricsF(m_style.installedFont).horizontalAdvance(installed);
            const qreal room = line.right() - labelWidth - m_style.minimumGap - x;
            drawFittedText(painter, QRectF(x, line.top(), std::max<qreal>(0, std::min(width, room)), line.height()),
                           installed, m_style.installedFont, resolve(m_style.installedColor), 1.0);
        }
        drawFittedText(painter, QRectF(line.right() - labelWidth, line.top(), labelWidth, line.height()),
                       option().label, m_style.labelFont, resolve(Theme::Color::tone(optionTone)), 1.0, Qt::AlignRight);

        QPainterPath outline;
        outline.addRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        paintFocusRing(painter, outline, m_style.focusRing);
    }

private:
    [[nodiscard]] const QFont &nameFont() const { return isSelected() ? m_style.selectedNameFont : m_style.nameFont; }
    [[nodiscard]] QString nameText() const { return QStringLiteral("macOS ") + option().name; }

    const OptionRowStyle &m_style;
};

bool beginsWithPatcher(const QString &route)
{
    return route.startsWith(QLatin1String("oclp"));
}

} // namespace

MacOSOptionsList::MacOSOptionsList(const QList<MacOSOption> &options, std::optional<double> selected,
                                   std::function<void(double)> select, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_selected(selected)
    , m_select(std::move(select))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::s);
    layout->addWidget(new SectionHeading(QStringLiteral("macOS for this Mac"), std::nullopt, this));

    m_map = new MacOSMap(
        current(), m_selected,
        [this](double major) {
            if (m_select)
                m_select(major);
        },
        this);
    layout->addWidget(m_map);
    // Without a release to map, the map's frame would stand empty under the heading.
    m_map->setVisible(!current().isEmpty());

    m_disclosure =
        new DisclosureButton(QStringLiteral("Earlier versions"), false, QStringLiteral("earlier-versions"), this);
    connect(m_disclosure, &DisclosureButton::toggled, this, [this](bool expanded) { setShowEarlier(expanded); });
    layout->addWidget(m_disclosure, 0, Qt::AlignLeft);

    m_earlierLayout = new QVBoxLayout;
    m_earlierLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_earlierLayout);
    rebuildEarlier();
}

void MacOSOptionsList::setOptions(const QList<MacOSOption> &options, std::optional<double> selected)
{
    m_options = options;
    m_selected = selected;
    m_map->setOptions(current(), selected);
    m_map->setVisible(!current().isEmpty());
    rebuildEarlier();
}

void MacOSOptionsList::orderTabStops()
{
    QList<QWidget *> blocks{m_map, m_disclosure};
    for (int index = 0; index < m_earlierLayout->count(); ++index)
        blocks << m_earlierLayout->itemAt(index)->widget();
    corbelan::orderTabStops(blocks);
}

void MacOSOptionsList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    openEarlierIfCalledFor();
}

void MacOSOptionsList::setShowEarlier(bool show)
{
    if (m_showEarlier == show)
        return;
    m_showEarlier = show;
    m_disclosure->setExpanded(show);
    rebuildEarlier();
}

void MacOSOptionsList::openEarlierIfCalledFor()
{
    const QList<MacOSOption> older = earlier();
    if (m_selected && std::any_of(older.cbegin(), older.cend(), [this](const MacOSOption &option) {
            return option.major == *m_selected;
        }))
        setShowEarlier(true);

    const QList<MacOSOption> now = current();
    const auto installed =
        std::find_if(now.cbegin(), now.cend(), [](const MacOSOption &option) { return option.installed; });
    if (installed == now.cend() || !beginsWithPatcher(installed->route))
        return;
    // A patched Mac may want to go back to a release Apple or the patcher supports.
    if (std::any_of(older.cbegin(), older.cend(), [](const MacOSOption &option) {
            return beginsWithPatcher(option.route) || option.route == QLatin1String("apple");
        }))
        setShowEarlier(true);
}

void MacOSOptionsList::rebuildEarlier()
{
    clearLayout(m_earlierLayout);
    const QList<MacOSOption> older = earlier();
    m_disclosure->setVisible(!older.isEmpty());
    if (older.isEmpty() || !m_showEarlier) {
        orderTabStops();
        return;
    }

    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    const OptionRowStyle &style = OptionRowStyle::standard();
    for (qsizetype index = 0; index < older.size(); ++index) {
        const MacOSOption &option = older.at(index);
        if (index > 0) {
            auto *divider = new QHBoxLayout;
            divider->setContentsMargins(style.dividerIndent, 0, 0, 0);
            divider->addWidget(new Divider(Qt::Horizontal, rows));
            rowsLayout->addLayout(divider);
        }
        const bool selected = m_selected && *m_selected == option.major;
        const double major = option.major;
        const bool isEarlier = option.earlier;
        rowsLayout->addWidget(new EarlierOptionRow(
            option, selected,
            [this, major, isEarlier] {
                if (isEarlier)
                    setShowEarlier(true);
                if (m_select)
                    m_select(major);
            },
            rows));
    }
    m_earlierLayout->addWidget(groupedSurface(rows, this));
    orderTabStops();
}

QList<MacOSOption> MacOSOptionsList::current() const
{
    QList<MacOSOption> options;
    std::copy_if(m_options.cbegin(), m_options.cend(), std::back_inserter(options),
                 [](const MacOSOption &option) { return !option.earlier; });
    return options;
}

QList<MacOSOption> MacOSOptionsList::earlier() const
{
    QList<MacOSOption> options;
    std::copy_if(m_options.cbegin(), m_options.cend(), std::back_inserter(options),
                 [](const MacOSOption &option) { return option.earlier; });
    return options;
}

} // namespace corbelan
