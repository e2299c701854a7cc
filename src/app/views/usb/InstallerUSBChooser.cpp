/*
 * Builds the widgets for picking a USB volume and agreeing to its erasure. makeInstallerUSBChooser
 * takes one snapshot of readings and stacks the blocks from it: the drive list first, then, once a
 * drive is picked, the reuse card, the erase warning and the kit options. The blocks store no
 * choices of their own. Input leaves through the action callbacks, and what is drawn comes from
 * the readings, so a block appears or goes when the content is built again from new readings. An
 * action may be empty: some controls are then disabled, while others stay clickable and do nothing
 * further.
 */
#include "views/usb/InstallerUSBChooser.h"

#include "design/DisclosureButton.h"
#include "design/Divider.h"
#include "design/NativeButton.h"
#include "design/NativeCheckbox.h"
#include "design/StatusGlyph.h"
#include "design/Styles.h"
#include "design/SurfacePanel.h"
#include "design/SymbolIcon.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/common/PaneLayout.h"
#include "views/common/PreflightWidgets.h"
#include "views/usb/InstallerUSBText.h"
#include "views/usb/UsbStyles.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corbelan {

namespace {

using Choice = AppleInstallerUSBCommand::Choice;

// Passes a click on the watched label to the checkbox beside it.
class ClickForwarder final : public QObject
{
public:
    // `parent` should be the watched label, so that the filter lives exactly as long as the label
    // it serves. The box is not owned here and has to outlive the clicks.
    ClickForwarder(NativeCheckbox *box, QObject *parent)
        : QObject(parent)
        , m_box(box)
    {
    }

protected:
    // Acts on the release, not the press, so a press that is dragged off the label and let go
    // elsewhere does not toggle the box.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *label = qobject_cast<QWidget *>(watched);
            // The position is in the label's own coordinates, which is why it is compared with
            // rect() and not with geometry().
            if (label && label->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                m_box->activate();
        }
        // The base filter returns false, so the label still receives the event after the box has
        // been toggled.
        return QObject::eventFilter(watched, event);
    }

private:
    NativeCheckbox *m_box;
};

// A checkbox whose long title wraps: the box without a title beside a label that toggles it.
QWidget *wrappingCheckbox(NativeCheckbox *box, const QString &title, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::xs);
    // The box may arrive without a parent, as the acknowledgement does; from here the row owns it.
    // Box and label then go away together, which keeps the forwarder's pointer valid.
    box->setParent(row);
    layout->addWidget(box, 0, Qt::AlignTop);
    auto *label = new ThemedLabel(title, Theme::Font::body(), Theme::Color::text, ThemedLabel::Wrap::On, row);
    label->installEventFilter(new ClickForwarder(box, label));
    // The stretch gives the label all the width the box leaves, which is what its text wraps to.
    layout->addWidget(label, 1);
    return row;
}

QWidget *fact(const Fact &line, QWidget *parent)
{
    return makeFactLabel(line, parent);
}

// A toned panel holding a glyph beside a column, padded by `padding`.
SurfacePanel *glyphPanel(Tone tone, GlyphMark mark, QVBoxLayout *&column, int columnSpacing, QWidget *parent)
{
    // The glyph and the column are laid out in this inner widget, which tonePanel then wraps.
    // `column` is an output: it is set here, and the caller fills it after the panel is returned.
    // Widgets the caller creates with the panel as parent are moved to this inner widget when they
    // are added to the column, because a Qt layout reparents what it is given.
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m);
    row->setSpacing(Theme::Space::s);
    auto *glyph = new StatusGlyph(mark, tone, UsbStyle::standard().statusGlyphSize, content);
    row->addWidget(glyph, 0, Qt::AlignTop);
    column = new QVBoxLayout;
    column->setSpacing(columnSpacing);
    row->addLayout(column, 1);
    return tonePanel(content, tone, parent);
}

// Stacks the heading, the notes that apply and one surface with a row for each choice. An empty
// list still gets its surface, below the note that says why there is nothing to pick.
QWidget *driveBlock(const InstallerUSBSheetReadings &readings, const InstallerUSBSheetActions &actions, QWidget *parent)
{
    const InstallerUSBGuide &guide = readings.guide;
    auto *block = new QWidget(parent);
    QVBoxLayout *layout = stacked(block, Theme::Space::xs);
    layout->addWidget(headingLabel(QStringLiteral("USB drive"), Theme::Font::section(), block));
    if (guide.choices.isEmpty())
        layout->addWidget(fact(Fact(QStringLiteral("No eligible USB found. Connect a drive, then Refresh Drives. Time "
                                                   "Machine disks are excluded."),
                                    false, QStringLiteral("usb-guide-empty")),
                               block));
    if (guide.includeKit && guide.includePatcher && !readings.savedPackage)
        layout->addWidget(fact(Fact(QStringLiteral("Get and verify the OCLP package below, or turn off OCLP package to "
                                                   "create the macOS installer without it. You can add a complete kit "
                                                   "later without erasing."),
                                    false, QStringLiteral("usb-guide-needs-package")),
                               block));

    auto *list = new QWidget;
    QVBoxLayout *rows = stacked(list, 0);
    for (qsizetype index = 0; index < guide.choices.size(); ++index) {
        // Dividers go between rows, with none before the first: three choices give two dividers.
        if (index > 0)
            rows->addWidget(new Divider(Qt::Horizontal, list));
        const Choice &choice = guide.choices.at(index);
        auto *row = new InstallerUSBDriveRow(choice, InstallerUSBText::reportFor(choice, readings.recoveryUSB),
                                             guide.selected == index, list);
        // The index in the name is the position in guide.choices, so it names a place in the list
        // and not a particular drive.
        row->setObjectName(QStringLiteral("usb-guide-drive-") + QString::number(index));
        // The row hands back its index, which has a meaning only for the list it was drawn from.
        // The rows have to be built again whenever the choices change, or a click could pick
        // another volume. The callback and the index are captured by value because the readings
        // and actions are references that may be gone by the time of the click.
        if (actions.selectInstallerUSB)
            row->setAction([select = actions.selectInstallerUSB, index] { select(index); });
        rows->addWidget(row);
    }
    SurfacePanel *card = groupedSurface(list, block);
    card->setObjectName(QStringLiteral("usb-guide-drives"));
    // Without rows the surface would collapse to nothing; the minimum keeps an empty card visible.
    // With rows their own height decides.
    card->setMinimumHeight(guide.choices.isEmpty() ? Theme::Space::xl : 0);
    layout->addWidget(card);
    return block;
}

// Offers to keep the installer already on the drive. The button is built only when the scan
// positively found a GUID layout; a missing report, Missing and Unknown all lead to the caution
// instead, so a lack of evidence counts against reuse.
QWidget *reuseCard(const Choice &choice, const QString &existing, const std::optional<RecoveryUSBReport> &report,
                   const InstallerUSBSheetActions &actions, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    SurfacePanel *panel = glyphPanel(Tone::Info, GlyphMark::Info, column, Theme::Space::xs, parent);
    panel->setObjectName(QStringLiteral("usb-guide-reuse-card"));
    column->addWidget(
        textLabel(InstallerUSBText::reuseTitle(choice, existing), Theme::Font::rowTitle(), Theme::Color::text, panel));
    if (report && report->gptLayout == USBEvidence::Found) {
        auto *reuse = new NativeButton(QStringLiteral("Use This Installer"), NativeButton::Role::Secondary,
                                       QStringLiteral("usb-guide-reuse"), actions.useExistingInstallerUSB, panel);
        // Calling an empty std::function throws, so the button is disabled when no action was
        // supplied.
        reuse->setEnabled(bool(actions.useExistingInstallerUSB));
        column->addWidget(reuse, 0, Qt::AlignLeft);
    } else {
        column->addWidget(
            fact(Fact(QStringLiteral("This physical USB is not verified as GUID-partitioned. Its existing "
                                     "installer files aren't enough for the OpenCore USB workflow. "
                                     "Recreate it with GUID preparation below."),
                      false, QStringLiteral("usb-guide-reuse-needs-guid"), Tone::Caution),
                 panel));
    }
    return panel;
}

// Names what will be lost, lists the contents on request and asks for the acknowledgement. Both
// the open state of the list and the tick are passed in, so rebuilding the sheet does not reset
// them.
QWidget *eraseWarning(const InstallerUSBSheetReadings &readings, const Choice &choice,
                      const std::optional<RecoveryUSBReport> &report, const InstallerUSBSheetActions &actions,
                      bool contentsExpanded, const std::function<void(bool)> &setContentsExpanded, QWidget *parent)
{
    const InstallerUSBGuide &guide = readings.guide;
    auto *content = new QWidget;
    QVBoxLayout *outer = stacked(content, Theme::Space::xs,
                                 QMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m));
    auto *top = rowLayout(Theme::Space::s);
    top->addWidget(
        new StatusGlyph(GlyphMark::Exclamation, Tone::Caution, UsbStyle::standard().statusGlyphSize, content), 0,
        Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Theme::Space::xxs);
    texts->addWidget(textLabel(InstallerUSBText::eraseTitle(choice), Theme::Font::rowTitle(), Theme::Color::text,
                               content, QStringLiteral("usb-guide-erase-title")));
    texts->addWidget(
        textLabel(InstallerUSBText::eraseDetail(choice), Theme::Font::body(), Theme::Color::text, content));
    // `listed` decides more than the wording: the disclosure and the dereference of guide.contents
    // below depend on it. It must be true only when guide.contents holds a value.
    const InstallerUSBText::ContentsLine line = InstallerUSBText::contentsLine(guide.contents, report);
    texts->addWidget(textLabel(line.text, Theme::Font::supporting(), Theme::Color::secondaryText, content,
                               line.listed ? QStringLiteral("usb-guide-contents") : QString()));
    if (line.listed) {
        auto *disclosure = new DisclosureButton(QStringLiteral("Show Contents"), contentsExpanded,
                                                QStringLiteral("usb-guide-contents-details"), content);
        // The function is copied into the lambda because the reference parameter ends with this
        // call. With `content` as the context object the connection is dropped when the content is
        // destroyed.
        QObject::connect(disclosure, &DisclosureButton::toggled, content,
                         [setContentsExpanded](bool expanded) { setContentsExpanded(expanded); });
        texts->addWidget(disclosure, 0, Qt::AlignLeft);
        // Toggling adds nothing by itself. It reports the new state, and the names appear when the
        // chooser is built again with contentsExpanded set.
        if (contentsExpanded)
            texts->addWidget(textLabel(guide.contents->names.join(QStringLiteral(", ")), Theme::Font::supporting(),
                                       Theme::Color::secondaryText, content,
                                       QStringLiteral("usb-guide-contents-list")));
    }
    top->addLayout(texts, 1);
    outer->addLayout(top);
    // The box has no title because the wrapping label beside it carries the words, so the
    // accessible name has to be set separately; it also says which drive is meant.
    auto *acknowledge = new NativeCheckbox(QString(), guide.acknowledged, QStringLiteral("usb-guide-acknowledge"));
    acknowledge->setAccessibleName(InstallerUSBText::acknowledgeAccessibleLabel(choice));
    QObject::connect(acknowledge, &NativeCheckbox::toggled, content,
                     [write = actions.acknowledgeInstallerUSB](bool on) {
                         // The tick starts from guide.acknowledged and is written back through the
                         // action; nothing in this block remembers it.
                         if (write)
                             write(on);
                     });
    outer->addSpacing(Theme::Space::s);
    outer->addWidget(wrappingCheckbox(
        acknowledge, QStringLiteral("I’ve backed up everything on this USB. Erase the physical USB if needed."),
        content));
    SurfacePanel *panel = tonePanel(content, Tone::Caution, parent);
    panel->setObjectName(QStringLiteral("usb-guide-erase-warning"));
    return panel;
}

// A checkbox that writes its new state through `write`. The function is copied, so it may outlive
// the actions it came from, and an empty one is tolerated: the box can still be toggled, but
// nobody is told.
NativeCheckbox *checkbox(const QString &title, bool checked, const QString &identifier,
                         const std::function<void(bool)> &write, QWidget *parent)
{
    auto *box = new NativeCheckbox(title, checked, identifier, parent);
    QObject::connect(box, &NativeCheckbox::toggled, box, [write](bool on) {
        if (write)
            write(on);
    });
    return box;
}

// Builds the options from the general to the particular and returns as soon as the rest does not
// apply: no kit or no OpenCore needed, then a package already saved, then no offer. What remains
// is the case where a package can be fetched, with its button, progress and status line.
QWidget *kitOptions(const InstallerUSBSheetReadings &readings, const InstallerUSBSheetActions &actions, QWidget *parent)
{
    const InstallerUSBGuide &guide = readings.guide;
    auto *block = new QWidget(parent);
    QVBoxLayout *layout = stacked(block, Theme::Space::xxs);
    layout->addWidget(checkbox(QStringLiteral("Recovery Kit (optional)"), guide.includeKit,
                               QStringLiteral("usb-guide-include-kit"), actions.setIncludeKit, block));
    // The patcher matters only inside a kit and only for a plan that needs OpenCore. Otherwise the
    // block ends after the first checkbox.
    if (!guide.includeKit || !guide.config.needsOpenCore)
        return block;
    NativeCheckbox *patcher = checkbox(InstallerUSBText::patcherOptionTitle(guide.config.offer), guide.includePatcher,
                                       QStringLiteral("usb-guide-include-patcher"), actions.setIncludePatcher, block);
    patcher->setEnabled(readings.savedPackage);
    layout->addWidget(patcher);
    // A saved package settles the matter, so the offer is not looked at and no download button is
    // shown, even if an offer exists.
    if (readings.savedPackage) {
        layout->addWidget(
            fact(Fact(QStringLiteral("Official OCLP package verified. Keep this option selected to put it "
                                     "in the recovery kit."),
                      true, QStringLiteral("usb-guide-package-ready")),
                 block));
        return block;
    }
    const std::optional<PatcherDownloadOffer> &offer = guide.config.offer;
    // Everything below dereferences the offer, so this return has to stay ahead of it.
    if (!offer) {
        layout->addWidget(fact(Fact(QStringLiteral("No reviewed OCLP package is available for this target. The "
                                                   "optional kit cannot include it."),
                                    false, QStringLiteral("usb-guide-oclp-unavailable"), Tone::Caution),
                               block));
        return block;
    }
    // While a download runs the title leaves out the version, because the running download need
    // not be for this offer; the check before the bar compares the two.
    auto *get = new NativeButton(
        readings.isDownloading ? QStringLiteral("Downloading OCLP…")
                               : QStringLiteral("Get OCLP ") + offer->version + QStringLiteral("…"),
        NativeButton::Role::Primary, QStringLiteral("usb-guide-get-package"), actions.getPatcher, block);
    // Disabled during a download so that a second one cannot be started from here, and also when
    // there is no action to call.
    get->setEnabled(!readings.isDownloading && bool(actions.getPatcher));
    layout->addWidget(get, 0, Qt::AlignLeft);
    // The bar needs both a running download and a matching version. If 1.0 were being fetched
    // while the offer is 2.0, the bar would otherwise show the progress of 1.0 under the button
    // for 2.0.
    if (readings.download.phase == PatcherDownloader::State::Phase::Downloading
        && readings.downloadVersion == offer->version) {
        // An expected size of 0 or below is raised to 1, so the bar does not get an empty range: 0
        // received of 0 expected becomes 0 of 1, an empty bar.
        auto *bar = new DeterminateProgress(double(readings.download.received),
                                            double(std::max<qint64>(readings.download.expected, 1)), block);
        bar->setObjectName(QStringLiteral("usb-guide-oclp-progress"));
        layout->addWidget(bar);
    }
    layout->addWidget(
        fact(InstallerUSBText::packageDownloadFact(readings.download, readings.downloadVersion, *offer), block));
    return block;
}

} // namespace

// Lays out the mark, the icon and the text lines. Selection is fixed from `selected` at
// construction, and the click action is set by the caller afterwards. The installer and
// other-volume lines are added only when there is something to say, so rows can differ in height.
InstallerUSBDriveRow::InstallerUSBDriveRow(const Choice &choice, const std::optional<RecoveryUSBReport> &report,
                                           bool selected, QWidget *parent)
    : InteractiveControl(parent)
{
    const UsbStyle &style = UsbStyle::standard();
    setSelectionRole(SelectionRole::Selectable);
    setSelected(selected);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(InstallerUSBText::driveAccessibleLabel(choice));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Theme::Space::m, Theme::Space::s, Theme::Space::m, Theme::Space::s);
    row->setSpacing(Theme::Space::m);
    // A placeholder that draws nothing: it reserves the space in the layout, and paintEvent reads
    // its geometry to place the ring. The extra pixel of height is room for moving the ring down
    // by one, towards the first text line.
    m_radio = new QWidget(this);
    m_radio->setFixedSize(style.radioSide, style.radioSide + 1);
    row->addWidget(m_radio, 0, Qt::AlignTop);
    row->addWidget(new SymbolIcon(QStringLiteral("externaldrive"), this, style.chooserDrive), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(style.rowTextSpacing);
    texts->addWidget(
        textLabel(InstallerUSBText::driveTitle(choice), Theme::Font::rowTitle(), Theme::Color::text, this));
    texts->addWidget(
        textLabel(InstallerUSBText::driveDetail(choice), Theme::Font::supporting(), Theme::Color::secondaryText, this));
    if (const std::optional<QString> installer = InstallerUSBText::driveInstaller(report))
        texts->addWidget(textLabel(*installer, Theme::Font::supporting(), Theme::Color::secondaryText, this));
    if (const std::optional<QString> others = InstallerUSBText::otherVolumes(choice))
        texts->addWidget(textLabel(*others, Theme::Font::supporting(), Theme::Color::secondaryText, this));
    row->addLayout(texts, 1);
}

QString InstallerUSBDriveRow::accessibleValue() const
{
    return isSelected() ? QStringLiteral("Selected") : QString();
}

// Paints in layers, from the hover fill through the ring and its dot to the focus ring, so that
// the later marks are not covered by the fill.
void InstallerUSBDriveRow::paintEvent(QPaintEvent *)
{
    const UsbStyle &style = UsbStyle::standard();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed is tested as well as hovered, so the stronger tint does not depend on the hover
    // state.
    if (isHovered() || isPressed())
        painter.fillRect(rect(), resolve(Theme::Color::accent.withAlpha(isPressed() ? 0.12 : 0.06)));
    // Skips the extra pixel at the top of the placeholder, which leaves a square of radioSide for
    // the ring.
    const QRectF mark = QRectF(m_radio->geometry()).adjusted(0, 1, 0, 0);
    const QRectF ring(mark.x(), mark.y(), style.radioSide, style.radioSide);
    const DynamicColor &ringColor = isSelected() ? Theme::Color::accent : Theme::Color::secondaryText;
    painter.setPen(QPen(resolve(ringColor), style.radioStroke));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the ellipse is drawn in by half the stroke to keep it
    // inside the square. With a side of 14 and a stroke of 2, half is 1, the path is 12 wide and
    // the painted edge spans 14.
    const qreal half = style.radioStroke / 2;
    painter.drawEllipse(ring.adjusted(half, half, -half, -half));
    if (isSelected()) {
        // The dot is filled without a pen, since the ring's pen would make it wider than
        // radioInset allows.
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolve(Theme::Color::accent));
        painter.drawEllipse(ring.adjusted(style.radioInset, style.radioInset, -style.radioInset, -style.radioInset));
    }
    QPainterPath outline;
    // Drawn one pixel in from the edge, since painting outside the widget's rectangle is clipped.
    outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::Radius::control, Theme::Radius::control);
    paintFocusRing(painter, outline, ButtonStyle::standard().focusRing);
}

// Builds the whole content anew from one set of readings and gives it to `parent`. The drive list
// is there in every case; the blocks about a drive depend on guide.choice().
QWidget *makeInstallerUSBChooser(const InstallerUSBSheetReadings &readings, const InstallerUSBSheetActions &actions,
                                 bool contentsExpanded, const std::function<void(bool)> &setContentsExpanded,
                                 QWidget *parent)
{
    const InstallerUSBGuide &guide = readings.guide;
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("usb-guide-chooser"));
    QVBoxLayout *layout = stacked(content, Theme::Space::m);
    layout->addWidget(driveBlock(readings, actions, content));
    if (const std::optional<Choice> choice = guide.choice()) {
        // May be empty even with a drive picked, so the blocks below test it before reading the
        // layout.
        const std::optional<RecoveryUSBReport> report = InstallerUSBText::reportFor(choice, readings.recoveryUSB);
        if (guide.existingInstaller)
            layout->addWidget(reuseCard(*choice, *guide.existingInstaller, report, actions, content));
        // Stricter than the reuse card: this warning needs the scan to have found the GUID layout
        // missing. With an unknown layout or no report it stays away, while the reuse card still
        // declines.
        if (report && report->gptLayout == USBEvidence::Missing)
            layout->addWidget(fact(Fact(QStringLiteral("This USB is not GUID-partitioned. Use the guided creator: "
                                                       "Tessary will format the selected physical USB correctly before "
                                                       "copying macOS. The Terminal shortcut is unavailable until the "
                                                       "drive is GUID."),
                                        false, QStringLiteral("usb-guide-needs-guid"), Tone::Caution),
                                   content));
        layout->addWidget(
            eraseWarning(readings, *choice, report, actions, contentsExpanded, setContentsExpanded, content));
        layout->addWidget(kitOptions(readings, actions, content));
    }
    // Outside the test for a choice, so a message is shown even when no drive is picked.
    if (guide.message)
        layout->addWidget(fact(Fact(*guide.message, false, QStringLiteral("usb-guide-message")), content));
    return content;
}

} // namespace corbelan
