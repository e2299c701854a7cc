/*
 * Maps an area's state to the words, glyph and tone of the preparation rail, and draws one rail
 * button from them. The mapping functions are free of widgets, and AreaRailItem calls them when it
 * is built, measured and painted. An item has no setters for area, state or selection, so a change
 * in any of them needs a new item.
 */
#include "views/preparation/AreaRail.h"

#include "design/StatusGlyph.h"
#include "design/Styles.h"
#include "design/Theme.h"
#include "views/preparation/PreparationAreaText.h"

#include <QPainter>
#include <QPainterPath>

namespace corbelan {

namespace AreaRail {

using AreaState = PreparationState::AreaState;

// Uses the full area title, not the short railName, so a screen reader gets the complete name.
// State and selection are spoken because on screen they are shown by glyph and colour.
QString railAccessibleName(PreparationArea area, AreaState state, bool selected)
{
    return preparationAreaTitle(area) + QStringLiteral(", ") + PreparationState::text(state)
           + (selected ? QStringLiteral(", selected") : QString());
}

// Reviewed and Ready share the check. The three states grouped at the end are neither done nor a
// problem and fall through to the minus. Without a default branch, a compiler that warns about
// unhandled enum values points here when a state is added.
GlyphMark railMark(AreaState state)
{
    switch (state) {
    case AreaState::Reviewed:
    case AreaState::Ready:
        return GlyphMark::Check;
    case AreaState::NeedsAttention:
        return GlyphMark::Exclamation;
    case AreaState::ReviewNeeded:
        return GlyphMark::Question;
    case AreaState::Optional:
    case AreaState::FilesFound:
    case AreaState::NotChecked:
        break;
    }
    return GlyphMark::Minus;
}

// ReviewNeeded has a question mark but stays neutral, so only NeedsAttention is drawn in the
// caution tone. A newly added state becomes neutral without notice.
Tone railTone(AreaState state)
{
    switch (state) {
    case AreaState::Reviewed:
    case AreaState::Ready:
        return Tone::Positive;
    case AreaState::NeedsAttention:
        return Tone::Caution;
    default:
        break;
    }
    return Tone::Neutral;
}

QString railName(PreparationArea area)
{
    return area == PreparationArea::Apps ? QStringLiteral("Apps") : preparationAreaTitle(area);
}

} // namespace AreaRail

namespace {

constexpr int kNameSize = 12;
constexpr int kGlyphSize = 12;
constexpr int kStackSpacing = 4;
constexpr int kVerticalPadding = 8;
constexpr int kHorizontalPadding = 6;
constexpr int kMinimumHeight = 36;
constexpr qreal kCornerRadius = 8;
// The focus ring runs this far inside the frame: on the frame it would look like the chosen
// step's outline, and two steps would look chosen.
constexpr qreal kFocusInset = 4;

// Built at the first call and then shared, so that sizeHint and paintEvent measure with the same
// font that draws the name.
const QFont &nameFont()
{
    static const QFont font = Theme::Font::system(kNameSize, QFont::Medium);
    return font;
}

} // namespace

// The object name uses the raw table value of the area, not its title, so rewording a title does
// not change it.
AreaRailItem::AreaRailItem(PreparationArea area, PreparationState::AreaState state, bool selected,
                           std::function<void()> action, QWidget *parent)
    : InteractiveControl(parent)
    , m_area(area)
    , m_state(state)
    , m_chosen(selected)
{
    setObjectName(QStringLiteral("prep-area-") + preparationAreaTable().toRaw(area));
    setAccessibleName(AreaRail::railAccessibleName(area, state, selected));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAction(std::move(action));
}

// With a font height of 15 the result is 8 * 2 + 15 + 4 + 12 = 47, above the minimum of 36. The
// width leaves room for the whole name.
QSize AreaRailItem::sizeHint() const
{
    const QFontMetrics metrics(nameFont());
    const int height = kVerticalPadding * 2 + metrics.height() + kStackSpacing + kGlyphSize;
    return {metrics.horizontalAdvance(AreaRail::railName(m_area)) + kHorizontalPadding * 2,
            std::max(kMinimumHeight, height)};
}

// Leaves just the glyph and its padding, 12 + 6 * 2 = 24 wide. A narrow rail may shrink to that
// because the name is elided when painted.
QSize AreaRailItem::minimumSizeHint() const
{
    return {kGlyphSize + kHorizontalPadding * 2, sizeHint().height()};
}

void AreaRailItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1-wide outline on pixel centres, which keeps it sharp and
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, resolve(m_chosen ? Theme::Color::toneFill(Tone::Info) : Theme::Color::surface));
    painter.setPen(QPen(resolve(m_chosen ? Theme::Color::accent : Theme::Color::border), 1));
    painter.drawPath(shape);

    const QFontMetrics metrics(nameFont());
    const int contentHeight = metrics.height() + kStackSpacing + kGlyphSize;
    // Name, gap and glyph are centred as one block. The sum must match the one in sizeHint, less
    // the padding.
    const int top = (height() - contentHeight) / 2;
    painter.setFont(nameFont());
    painter.setPen(resolve(m_chosen ? Theme::Color::link : Theme::Color::secondaryText));
    const QRect nameRect(kHorizontalPadding, top, width() - kHorizontalPadding * 2, metrics.height());
    painter.drawText(nameRect, Qt::AlignCenter,
                     metrics.elidedText(AreaRail::railName(m_area), Qt::ElideRight, nameRect.width()));
    // Dividing by 2.0 keeps the half pixel at odd widths: 81 wide gives x = 34.5.
    const QRectF glyph((width() - kGlyphSize) / 2.0, top + metrics.height() + kStackSpacing, kGlyphSize, kGlyphSize);
    StatusGlyph::paint(painter, glyph, AreaRail::railMark(m_state), AreaRail::railTone(m_state), isDark());
    QPainterPath ring;
    // The radius shrinks with the inset, 8 - 4 = 4, so the ring's corners run parallel to those of
    // the frame.
    ring.addRoundedRect(frame.adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset),
                        kCornerRadius - kFocusInset, kCornerRadius - kFocusInset);
    paintFocusRing(painter, ring, ButtonStyle::standard().focusRing);
}

} // namespace corbelan
