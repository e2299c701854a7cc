#include "views/overview/MacOSMap.h"

#include "compat/advice/VerdictPresentation.h"
#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/StatusGlyph.h"
#include "views/common/FittedText.h"
#include "views/overview/InstallerIconCache.h"
#include "views/overview/MacOSArtwork.h"
#include "views/overview/MacOSBand.h"
#include "views/overview/MacOSOptionButton.h"
#include "views/overview/MacOSOptionStatus.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace corbelan {

// One release on the map: its painting, number, name and status, framed as one button.
class MacOSTile final : public MacOSOptionButton
{
public:
    MacOSTile(const MacOSOption &option, bool selected, bool newestStable, std::function<void()> action,
              QWidget *parent, const MacOSMapStyle &style)
        : MacOSOptionButton(option, selected, newestStable, std::move(action), parent)
        , m_style(style)
        , m_newestStable(newestStable)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const int content = m_style.artworkHeight + m_style.tileSpacingInside + lineHeight(m_style.eyebrowFont)
                            + lineHeight(m_style.nameFont) + m_style.tileSpacingInside + statusLineHeight();
        return {width(), content + 2 * m_style.tilePadding};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath frame = shape();
        painter.fillPath(frame, resolve(isSelected() ? m_style.selectedTileFill : m_style.tileFill));

        const qreal pad = m_style.tilePadding;
        const QRectF art(pad, pad, width() - 2 * pad, m_style.artworkHeight);
        paintArtwork(painter, art);

        const Tone optionTone = tone(option());
        qreal y = art.bottom() + m_style.tileSpacingInside;
        const qreal textWidth = art.width();
        const int eyebrow = lineHeight(m_style.eyebrowFont);
        drawFittedText(painter, QRectF(pad, y, textWidth, eyebrow), releaseNumberText(option().major),
                       m_style.eyebrowFont, resolve(m_style.eyebrowColor), m_style.eyebrowMinimumScale);
        y += eyebrow;
        const int name = lineHeight(m_style.nameFont);
        drawFittedText(painter, QRectF(pad, y, textWidth, name), option().name, m_style.nameFont,
                       resolve(m_style.nameColor), m_style.nameMinimumScale);
        y += name + m_style.tileSpacingInside;

        const MacOSOptionStatus status = MacOSOptionStatus::forTile(option());
        const int line = statusLineHeight();
        const qreal glyph = m_style.glyphSize;
        StatusGlyph::paint(painter, QRectF(pad, y + (line - glyph) / 2, glyph, glyph), status.mark, optionTone,
                           isDark());
        const qreal wordX = pad + glyph + m_style.statusSpacing;
        drawFittedText(painter, QRectF(wordX, y, width() - pad - wordX, line), status.word, m_style.statusFont,
                       resolve(Theme::Color::tone(optionTone)), m_style.statusMinimumScale);

        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isSelected();
        const qreal border = selected ? m_style.selectedTileBorderWidth : m_style.tileBorderWidth;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(resolve(selected ? m_style.selectedTileBorder : m_style.tileBorder), border));
        painter.drawPath(shape(border / 2));
        paintFocusRing(painter, frame, m_style.focusRing);
    }

private:
    [[nodiscard]] int statusLineHeight() const { return std::max(m_style.glyphSize, lineHeight(m_style.statusFont)); }

    [[nodiscard]] QPainterPath shape(qreal inset = 0) const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_style.tileRadius,
                            m_style.tileRadius);
        return path;
    }

    void paintArtwork(QPainter &painter, const QRectF &art) const
    {
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(art, m_style.artworkRadius, m_style.artworkRadius);
        painter.setClipPath(clip);
        if (option().route == QLatin1String("none"))
            painter.setOpacity(m_style.unavailableArtworkOpacity);
        MacOSArtwork::paint(painter, art, option().name);
        painter.restore();

        if (m_newestStable)
            paintBadge(painter, art);
        if (const std::optional<QIcon> icon = InstallerIconCache::icon(option().name))
            paintInstallerIcon(painter, art, *icon);
    }

    void paintBadge(QPainter &painter, const QRectF &art) const
    {
        const QString text = QStringLiteral("NEWEST STABLE");
        const QFontMetricsF metrics(m_style.badgeFont);
        const qreal margin = m_style.badgeMargin;
        const qreal padX = m_style.badgeHorizontalPadding;
        const qreal padY = m_style.badgeVerticalPadding;
        const qreal room = art.width() - 2 * margin - 2 * padX;
        const qreal natural = metrics.horizontalAdvance(text);
        const qreal scale = natural <= room ? 1.0 : std::max(m_style.badgeMinimumScale, room / natural);
        const qreal textWidth = std::min(natural * scale, room);
        const qreal textHeight = metrics.height() * scale;
        const QRectF capsule(art.right() - margin - textWidth - 2 * padX, art.top() + margin, textWidth + 2 * padX,
                             textHeight + 2 * padY);
        QPainterPath pill;
        pill.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.fillPath(pill, resolve(m_style.badgeFill));
        drawFittedText(painter, capsule.adjusted(padX, padY, -padX, -padY), text, m_style.badgeFont,
                       resolve(m_style.badgeText), m_style.badgeMinimumScale);
    }

    void paintInstallerIcon(QPainter &painter, const QRectF &art, const QIcon &icon) const
    {
        const int size = m_style.iconSize;
        const QRect target(qRound(art.left()) + m_style.iconMargin, qRound(art.bottom()) - m_style.iconMargin - size,
                           size, size);
        const QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatioF());
        // The shadow is the icon's own outline, darkened and dropped a little.
        QImage shadow = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter tint(&shadow);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(shadow.rect(), resolve(m_style.iconShadow));
        }
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(target).translated(0, m_style.iconShadowOffset), shadow);
        painter.drawPixmap(target, pixmap);
        painter.restore();
    }

    const MacOSMapStyle &m_style;
    bool m_newestStable = false;
};

namespace {

// The tiles of one band under the band's title and a rule in its colour; the header is drawn,
// so assistive technology reads only the tiles. The map places the tiles.
class BandGroupView final : public QWidget
{
public:
    BandGroupView(MacOSBand band, bool single, QWidget *parent, const MacOSMapStyle &style)
        : QWidget(parent)
        , m_style(style)
        , m_band(band)
        , m_single(single)
    {
    }

    [[nodiscard]] QString header() const { return headerText(m_band, m_single); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = Appearance::shared().resolve(Theme::Color::tone(tone(m_band)));
        const QFontMetricsF metrics(m_style.headerFont);
        // In a scrolled row the title starts where the band comes into view, so it reads whole.
        const int shownFrom = visibleLeft();
        const QString text = metrics.elidedText(header(), Qt::ElideRight, width() - shownFrom);
        painter.setFont(m_style.headerFont);
        painter.setPen(color);
        painter.drawText(QPointF(shownFrom, metrics.ascent()), text);
        const QRectF rule(0, std::ceil(metrics.height()) + m_style.headerSpacing, width(), m_style.headerRuleHeight);
        QPainterPath path;
        path.addRoundedRect(rule, m_style.headerRuleRadius, m_style.headerRuleRadius);
        painter.fillPath(path, color);
    }

private:
    // How much of the band lies left of the scrolling row's viewport (the strip's parent).
    [[nodiscard]] int visibleLeft() const
    {
        const QWidget *strip = parentWidget();
        const QWidget *viewport = strip ? strip->parentWidget() : nullptr;
        return viewport ? std::clamp(-mapTo(viewport, QPoint(0, 0)).x(), 0, width()) : 0;
    }

    const MacOSMapStyle &m_style;
    MacOSBand m_band;
    bool m_single = false;
};

} // namespace

MacOSMap::MacOSMap(const QList<MacOSOption> &options, std::optional<double> selected,
                   std::function<void(double)> select, QWidget *parent, const MacOSMapStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_select(std::move(select))
    , m_scroll(new QScrollArea(this))
    , m_strip(new QWidget)
{
    setObjectName(QStringLiteral("macos-options"));
    setAccessibleName(QStringLiteral("macOS options"));
    setFixedHeight(style.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });

    m_scroll->setFrameShape(QFrame::NoFrame);
    // The tiles are the Tab stops; the strip around them shows no focus and takes none.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Once the strip knows its visible width, the selected tile is brought into view.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling moves what was drawn; the band titles follow the viewport's edge, so they draw anew.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        for (const Group &group : std::as_const(m_groups))
            group.view->update();
    });
    // The strip fills the map; its fixed tiles make it wider than the map when the row scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_strip);
    // The page's canvas shows through: setWidget() makes the strip fill its background.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_strip->setAutoFillBackground(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    setOptions(options, selected);
}

MacOSMap::~MacOSMap() = default;

void MacOSMap::setOptions(const QList<MacOSOption> &options, std::optional<double> selected)
{
    m_options = options;
    m_selected = selected;
    rebuild();
}

MacOSMap::Layout MacOSMap::layout(int width, int optionCount, int groupCount, const MacOSMapStyle &style,
                                  int contentWidth)
{
    const int betweenGroups = std::max(groupCount - 1, 0) * style.groupSpacing;
    const int withinGroups = std::max(optionCount - groupCount, 0) * style.tileSpacing;
    const double share = double(width - betweenGroups - withinGroups) / double(std::max(optionCount, 1));
    const int tile = static_cast<int>(std::floor(share));
    const int needed = std::min(contentWidth, style.maximumTileWidth);
    if (tile >= std::max(style.minimumTileWidth, needed))
        return {std::min(tile, style.maximumTileWidth), false};
    return {std::max(style.scrollingTileWidth, needed), true};
}

int MacOSMap::contentWidth(const MacOSOption &option, const MacOSMapStyle &style)
{
    const qreal eyebrow =
        QFontMetricsF(style.eyebrowFont).horizontalAdvance(releaseNumberText(option.major)) * style.eyebrowMinimumScale;
    const qreal name = QFontMetricsF(style.nameFont).horizontalAdvance(option.name) * style.nameMinimumScale;
    const qreal status = style.glyphSize + style.statusSpacing
                         + QFontMetricsF(style.statusFont).horizontalAdvance(MacOSOptionStatus::forTile(option).word)
                               * style.statusMinimumScale;
    return int(std::ceil(std::max({eyebrow, name, status}))) + 2 * style.tilePadding + 1;
}

std::optional<double> MacOSMap::newestStableMajor(const QList<MacOSOption> &options)
{
    std::optional<double> newest;
    for (const MacOSOption &option : options) {
        if (option.installed || option.earlier)
            continue;
        if (option.route != QLatin1String("apple") && option.route != QLatin1String("oclp-stable"))
            continue;
        if (!newest || option.major > *newest)
            newest = option.major;
    }
    return newest;
}

QSize MacOSMap::sizeHint() const
{
    return {m_style.maximumTileWidth * std::max(int(m_options.size()), 1), m_style.height};
}

QSize MacOSMap::minimumSizeHint() const
{
    return {0, m_style.height};
}

void MacOSMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

QList<MacOSTile *> MacOSMap::tiles() const
{
    QList<MacOSTile *> all;
    for (const Group &group : m_groups)
        all.append(group.tiles);
    return all;
}

bool MacOSMap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport()) {
        // The scroll range follows the viewport's size only after this event: look after it.
        if (event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, &MacOSMap::showStartingTiles, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const int step = key->key() == Qt::Key_Left ? -1 : key->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    const QList<MacOSTile *> all = tiles();
    const qsizetype index = all.indexOf(static_cast<MacOSTile *>(watched));
    const qsizetype next = index + step;
    if (index >= 0 && next >= 0 && next < all.size()) {
        all.at(next)->setFocus(Qt::TabFocusReason);
        m_scroll->ensureWidgetVisible(all.at(next), m_style.groupSpacing, 0);
    }
    // At either end the key stays with the row, as in a list.
    return true;
}

void MacOSMap::rebuild()
{
    // A rebuild follows a press on a tile: the new tile of the same release keeps the focus.
    std::optional<double> focusedMajor;
    for (MacOSTile *tile : tiles()) {
        if (tile->hasFocus())
            focusedMajor = tile->option().major;
    }
    for (const Group &group : std::as_const(m_groups)) {
        group.view->hide();
        group.view->setParent(nullptr);
        // The press that led here may come from one of its tiles.
        group.view->deleteLater();
    }
    m_groups.clear();

    const QList<MacOSBandGroup> groups = bandGroups(m_options);
    const std::optional<double> newest = newestStableMajor(m_options);
    m_contentWidth = 0;
    for (const MacOSOption &option : std::as_const(m_options))
        m_contentWidth = std::max(m_contentWidth, contentWidth(option, m_style));
    int index = 0;
    for (const MacOSBandGroup &group : groups) {
        auto *view = new BandGroupView(group.band, group.options.size() == 1, m_strip, m_style);
        view->setObjectName(QStringLiteral("band-%1").arg(index++));
        // For tests and diagnostics only: assistive technology reads the tiles, not the header.
        view->setProperty("bandHeader", view->header());
        QList<MacOSTile *> tiles;
        for (const MacOSOption &option : group.options) {
            const bool selected = m_selected && *m_selected == option.major;
            const bool newestStable = newest && *newest == option.major;
            const double major = option.major;
            auto *tile = new MacOSTile(
                option, selected, newestStable,
                [this, major] {
                    if (m_select)
                        m_select(major);
                },
                view, m_style);
            tile->installEventFilter(this);
            tiles.append(tile);
        }
        view->show();
        m_groups.append({view, tiles});
    }
    applyLayout();
    if (focusedMajor) {
        for (MacOSTile *tile : tiles()) {
            if (tile->option().major == *focusedMajor)
                tile->setFocus(Qt::OtherFocusReason);
        }
    }
}

void MacOSMap::showStartingTiles()
{
    if (!m_layout.scrolls)
        return;
    std::optional<QRect> chosen;
    std::optional<QRect> installed;
    QList<int> lefts;
    for (MacOSTile *tile : tiles()) {
        const QRect place(tile->mapTo(m_strip, QPoint(0, 0)), tile->size());
        lefts << place.left();
        if (m_selected && tile->option().major == *m_selected)
            chosen = place;
        if (tile->option().installed)
            installed = place;
    }
    if (!chosen && !installed)
        return;
    // Both when they fit together, else the chosen one.
    const int view = m_scroll->viewport()->width();
    QRect shown = chosen ? *chosen : *installed;
    if (chosen && installed && chosen->united(*installed).width() <= view)
        shown = chosen->united(*installed);
    // The least scrolling that shows them whole, starting at a tile's edge so that no tile is cut
    // at the leading edge.
    int start = shown.left();
    for (const int left : std::as_const(lefts)) {
        if (left + view > shown.right() && left <= shown.left()) {
            start = left;
            break;
        }
    }
    m_scroll->horizontalScrollBar()->setValue(shown.right() < view ? 0 : start);
}

// The strip is placed by hand: its size follows from the tile width alone, so it is right the
// moment the map's width changes.
void MacOSMap::applyLayout()
{
    m_layout = layout(width(), int(m_options.size()), int(m_groups.size()), m_style, m_contentWidth);
    int x = 0;
    int height = 0;
    for (const Group &group : std::as_const(m_groups)) {
        int tileX = 0;
        int tileHeight = 0;
        for (MacOSTile *tile : group.tiles) {
            tileHeight = tile->sizeHint().height();
            tile->setGeometry(tileX, m_style.headerSpace, m_layout.tileWidth, tileHeight);
            tileX += m_layout.tileWidth + m_style.tileSpacing;
        }
        const int groupWidth = tileX - m_style.tileSpacing;
        group.view->setGeometry(x, 0, groupWidth, m_style.headerSpace + tileHeight);
        x += groupWidth + m_style.groupSpacing;
        height = std::max(height, m_style.headerSpace + tileHeight);
    }
    const int stripWidth = std::max(x - m_style.groupSpacing, 0);
    m_strip->setMinimumSize(stripWidth, height + (m_layout.scrolls ? m_style.scrollPadding : 0));
    m_scroll->setHorizontalScrollBarPolicy(m_layout.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_strip->resize(std::max(stripWidth, m_scroll->viewport()->width()), m_strip->minimumHeight());
    // As tall as the tiles (and the scroll bar while the row scrolls): a fixed frame left an
    // empty band under the tiles wherever the fonts make them shorter than the frame.
    const int scrollBar = m_layout.scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    if (height > 0)
        setFixedHeight(m_strip->minimumHeight() + scrollBar);
    showStartingTiles();
}

} // namespace corbelan
