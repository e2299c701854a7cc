/*
 * Builds the buttons, links and lines of the preparation pane and paints the items of its area
 * rail. Values are read from the inputs when a widget is built, so a widget shows the state of
 * that moment. The review button and the version links change one value and then ask for a redraw,
 * which reads it back. For the rail, small helpers turn an area state into words, a mark and a
 * tone, and AreaRailItem paints what they return.
 */
#include "views/preparation/PaneActions.h"

#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/StatusGlyph.h"
#include "design/Styles.h"
#include "design/Theme.h"
#include "views/common/Formats.h"
#include "views/common/PaneLayout.h"
#include "views/preparation/PreparationAreaText.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corbelan {

// Hands back a copy, so chooseUSBButton can keep the installer in its callback without holding on
// to the inputs. With several matches the order of the list decides.
std::optional<LocalInstaller> hostInstaller(const PreparationInputs &inputs)
{
    for (const LocalInstaller &installer : inputs.installers) {
        if (installer.major() == inputs.assessment.targetMajor)
            return installer;
    }
    return std::nullopt;
}

namespace PaneControls {

using AreaState = PreparationState::AreaState;

// An absent review differs from any key, even an empty one. A review stored under an earlier key
// counts as not done.
QString reviewButtonTitle(const std::optional<QString> &stored, const QString &currentKey)
{
    return stored == currentKey ? QStringLiteral("Guidance Reviewed ✓") : QStringLiteral("Mark Guidance Reviewed");
}

// A review stored under another key is replaced, not withdrawn: with A stored and B current, the
// first press gives B, and a press after the redraw gives nothing.
std::optional<QString> toggledReview(const std::optional<QString> &stored, const QString &currentKey)
{
    if (stored == currentKey)
        return std::nullopt;
    return currentKey;
}

NativeButton *reviewButton(const PreparationInputs &in, const PaneActions &actions, QWidget *parent)
{
    const PreparationState state(in);
    const QString key = state.reviewKey();
    const std::optional<QString> stored = in.installationReviewedFor;
    // Title and callback share the stored value and key read above. Until the pane is rebuilt, a
    // second press computes the same result again instead of toggling back.
    auto *control = new NativeButton(
        reviewButtonTitle(stored, key), NativeButton::Role::Secondary, QStringLiteral("installation-confirm"),
        [set = actions.setInstallationReviewed, changed = actions.viewChanged, stored, key] {
            // The review is stored before the redraw is requested; the other way round, the pane
            // could be drawn from the old value.
            if (set)
                set(toggledReview(stored, key));
            if (changed)
                changed();
        },
        parent);
    control->setEnabled(actions.setInstallationReviewed && state.canReviewInstallation());
    return control;
}

NativeButton *chooseUSBButton(const PreparationInputs &in, const PaneActions &actions, QWidget *parent)
{
    const std::optional<LocalInstaller> host = hostInstaller(in);
    auto *control = new NativeButton(
        QStringLiteral("Choose USB…"), NativeButton::Role::Primary, QStringLiteral("installer-usb-assistant"),
        [prepare = actions.prepareAppleInstallerUSB, host] {
            // Pressed without a host installer (the button is disabled then): nothing happens.
            if (prepare && host)
                prepare(*host);
        },
        parent);
    control->setEnabled(host && actions.prepareAppleInstallerUSB);
    return control;
}

QString alternativeInstallerTitle(const AppleFullInstaller &installer)
{
    return QStringLiteral("macOS ") + installer.version + QStringLiteral(" · ") + Formats::bytes(installer.sizeBytes);
}

// Links keep the order of the given list; choosing and sorting the installers is up to the caller.
// Each callback refers to the view state, which must outlive the links, but copies the version.
QWidget *alternativeInstallerLinks(const QList<AppleFullInstaller> &installers, PreparationViewState &view,
                                   const PaneActions &actions, QWidget *parent)
{
    auto *links = new QWidget(parent);
    auto *layout = stacked(links, Theme::Space::xs);
    for (const AppleFullInstaller &installer : installers) {
        layout->addWidget(new LinkButton(
                              alternativeInstallerTitle(installer), LinkButton::Kind::Command,
                              QStringLiteral("installer-version-") + installer.version,
                              [&view, changed = actions.viewChanged, version = installer.version] {
                                  view.selectedAppleVersion = version;
                                  if (changed)
                                      changed();
                              },
                              links),
                          0, Qt::AlignLeft);
    }
    return links;
}

QList<Fact> usbFindingLines(const RecoveryUSBSummary &summary)
{
    QList<Fact> lines;
    for (const USBSummaryRow &row : summary.rows) {
        QString kind;
        // Without a default label, compilers that check enum switches can report a new kind here.
        // Left unhandled, it would give an id that ends in a dash.
        switch (row.kind) {
        case USBSummaryRow::Kind::Installer:
            kind = QStringLiteral("installer");
            break;
        case USBSummaryRow::Kind::Kit:
            kind = QStringLiteral("kit");
            break;
        case USBSummaryRow::Kind::OpenCore:
            kind = QStringLiteral("openCore");
            break;
        }
        const QString id = QStringLiteral("installation-finding-") + kind;
        // Whether OpenCore was checked comes from the summary's finding, not from the row. The
        // unchecked line shows the row's detail instead of its value and stays neutral whatever
        // tone the row carries.
        if (row.kind == USBSummaryRow::Kind::OpenCore && summary.openCore.kind == USBOpenCoreFinding::Kind::Unknown)
            lines << Fact(QStringLiteral("OpenCore: Not checked · ") + row.detail, false, id, Tone::Neutral);
        else
            lines << Fact(row.title + QStringLiteral(": ") + row.value, false, id, row.tone);
    }
    return lines;
}

// Speaks the full title even where railName paints a shorter one, and spells out the state that
// the rail shows only as a glyph.
QString railAccessibleName(PreparationArea area, AreaState state, bool selected)
{
    return preparationAreaTitle(area) + QStringLiteral(", ") + PreparationState::text(state)
           + (selected ? QStringLiteral(", selected") : QString());
}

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

// Goes with railMark, and a new state needs a look at both. ReviewNeeded gets a question mark
// there but the neutral tone here.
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

} // namespace PaneControls

namespace {

constexpr int kNameSize = 12;
constexpr int kGlyphSize = 12;
constexpr int kStackSpacing = 4;
constexpr int kVerticalPadding = 8;
constexpr int kHorizontalPadding = 6;
// Lower limit for sizeHint. Padding, gap and glyph already take 16 + 4 + 12 = 32, so it matters
// only for text less than 4 high.
constexpr int kMinimumHeight = 36;
constexpr qreal kCornerRadius = 8;
// The focus ring runs this far inside the frame: on the frame it would look like the chosen
// step's outline, and two steps would look chosen.
constexpr qreal kFocusInset = 4;

// Measuring and painting share this font, so the two agree on the text size. It is created on the
// first call, because Qt needs its application object before a QFont.
const QFont &nameFont()
{
    static const QFont font = Theme::Font::system(kNameSize, QFont::Medium);
    return font;
}

} // namespace

// Area, state and selection have no setters, so a change needs a new item, and the accessible name
// can be set once here.
AreaRailItem::AreaRailItem(PreparationArea area, PreparationState::AreaState state, bool selected,
                           std::function<void()> action, QWidget *parent)
    : InteractiveControl(parent)
    , m_area(area)
    , m_state(state)
    , m_chosen(selected)
{
    setObjectName(QStringLiteral("prep-area-") + preparationAreaTable().toRaw(area));
    setAccessibleName(PaneControls::railAccessibleName(area, state, selected));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAction(std::move(action));
}

QSize AreaRailItem::sizeHint() const
{
    const QFontMetrics metrics(nameFont());
    const int height = kVerticalPadding * 2 + metrics.height() + kStackSpacing + kGlyphSize;
    return {metrics.horizontalAdvance(PaneControls::railName(m_area)) + kHorizontalPadding * 2,
            std::max(kMinimumHeight, height)};
}

// Asks for the glyph and its padding only, 12 + 12 = 24 wide, so a narrow rail can squeeze the
// item; paintEvent then elides the name.
QSize AreaRailItem::minimumSizeHint() const
{
    return {kGlyphSize + kHorizontalPadding * 2, sizeHint().height()};
}

void AreaRailItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1-pixel outline on pixel centres. On the widget's edge it
    // would be blurred and partly cut off.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, resolve(m_chosen ? Theme::Color::toneFill(Tone::Info) : Theme::Color::surface));
    painter.setPen(QPen(resolve(m_chosen ? Theme::Color::accent : Theme::Color::border), 1));
    painter.drawPath(shape);

    const QFontMetrics metrics(nameFont());
    const int contentHeight = metrics.height() + kStackSpacing + kGlyphSize;
    // Centres name, gap and glyph as one block. With text 15 high, the block is 31 and the hinted
    // height 47, which gives 8, the vertical padding.
    const int top = (height() - contentHeight) / 2;
    painter.setFont(nameFont());
    painter.setPen(resolve(m_chosen ? Theme::Color::link : Theme::Color::secondaryText));
    const QRect nameRect(kHorizontalPadding, top, width() - kHorizontalPadding * 2, metrics.height());
    painter.drawText(nameRect, Qt::AlignCenter,
                     metrics.elidedText(PaneControls::railName(m_area), Qt::ElideRight, nameRect.width()));
    const QRectF glyph((width() - kGlyphSize) / 2.0, top + metrics.height() + kStackSpacing, kGlyphSize, kGlyphSize);
    StatusGlyph::paint(painter, glyph, PaneControls::railMark(m_state), PaneControls::railTone(m_state), isDark());
    QPainterPath ring;
    // The radius shrinks by the same inset, 8 - 4 = 4, so the ring's corners run parallel to the
    // frame's.
    ring.addRoundedRect(frame.adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset),
                        kCornerRadius - kFocusInset, kCornerRadius - kFocusInset);
    paintFocusRing(painter, ring, ButtonStyle::standard().focusRing);
}

} // namespace corbelan
