/*
 * Shows the connected USB drives from a set of readings and asks for a new check through an
 * action. Differing readings passed to setReadings() lead to rebuild(), which clears the card and
 * draws its compact or its full form from scratch. Each request for a check goes through
 * refresh(): from the link, on return to the program, on a show without a result and after a
 * preparation scan. The card does not wait for an answer, as the result arrives later as new
 * readings. Whether the details are open is kept in the card, so it survives a rebuild.
 */
#include "views/usb/ConnectedUSBCard.h"

#include "design/DisclosureButton.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/StatusChip.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/SymbolIcon.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/common/ClearLayout.h"
#include "views/common/PaneLayout.h"
#include "views/common/ScreenBinding.h"
#include "views/common/VerdictGlyphs.h"
#include "views/usb/ConnectedUSBText.h"
#include "views/usb/UsbStyles.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// The compact and the full form share this name for their refresh link; they are never built
// together, so it stays unambiguous.
const QString kRefreshIdentifier = QStringLiteral("connected-usb-refresh");
const QString kEmptyIdentifier = QStringLiteral("connected-usb-empty");

// Names the chip of the compact form and the contents line of the full one, so a drive's installer
// state is found under one name in both. The report's id keeps several drives apart.
QString installerIdentifier(const RecoveryUSBReport &report)
{
    return QStringLiteral("connected-usb-installer-") + report.id;
}

} // namespace

ConnectedUSBCard::ConnectedUSBCard(Readings readings, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_readings(std::move(readings))
    , m_actions(std::move(actions))
    , m_binding(new ScreenBinding(this))
    , m_kept(this)
{
    setObjectName(QStringLiteral("connected-usb"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *surface = new SurfacePanel(std::nullopt, this);
    outer->addWidget(surface);
    // rebuild() fills and clears this layout only; the panel around it stays for the card's whole
    // life.
    m_layout =
        stacked(surface, Theme::Space::m, QMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l));
    // Coming back to the program may follow a drive being plugged in elsewhere.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Only becoming active counts, not losing focus. Nothing here looks at visibility, so a
        // card that exists but is hidden asks too.
        if (state == Qt::ApplicationActive)
            refresh();
    });
    rebuild();
}

void ConnectedUSBCard::setReadings(Readings readings)
{
    // Equal readings leave the widgets alone. Without this, each publication of a followed model
    // would tear down and recreate the whole card.
    if (readings == m_readings)
        return;
    m_readings = std::move(readings);
    rebuild();
}

void ConnectedUSBCard::refresh()
{
    // Does nothing while the installer USB is being worked on or when no action was given. A
    // running check or kit job is not tested here: those only disable the link, so the automatic
    // requests still reach the action.
    if (m_readings.installerUSBWorking || !m_actions.verifyRecoveryUSB)
        return;
    // Passes the offer of the latest readings, so setReadings() has to come before a refresh that
    // should use a new offer. The binding's draw function keeps that order.
    m_actions.verifyRecoveryUSB(m_readings.offer);
}

void ConnectedUSBCard::preparationScanningChanged(bool scanning)
{
    // Acts on a change of the flag, not on its value: true, true, false asks for one check, at the
    // false. Repeated draws with the same flag ask for nothing.
    if (scanning == m_preparationScanning)
        return;
    m_preparationScanning = scanning;
    if (!scanning)
        refresh();
}

void ConnectedUSBCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restored window, and are left out.
    // Once a result is there, showing the card again does not start another check.
    if (!event->spontaneous() && !m_readings.recoveryUSB)
        refresh();
}

void ConnectedUSBCard::rebuild()
{
    // The redraw has to be opened while the old widgets still exist and closed when the new ones
    // stand in the layout, so clearing and building both belong between the two calls.
    m_kept.beginRedraw();
    clearLayout(m_layout);
    if (m_readings.compact)
        buildCompact();
    else
        buildFull();
    showLaidOut(m_layout);
    m_kept.endRedraw();
}

// One line per drive with its installer chip, or a single line of text when there is no result or
// no drive.
void ConnectedUSBCard::buildCompact()
{
    auto *row = rowLayout(Theme::Space::m);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(Theme::Space::s);
    if (!m_readings.recoveryUSB) {
        lines->addWidget(
            textLabel(QStringLiteral("Checking USB…"), Theme::Font::supporting(), Theme::Color::text, this));
    } else {
        // With no drives the reason of a limited scan takes precedence over "Not connected", which
        // might be untrue then. With drives neither line is added, and a limitation is left to the
        // full form.
        if (const std::optional<QString> &limitation = m_readings.recoveryUSB->limitation;
            m_readings.recoveryUSB->drives.isEmpty() && limitation)
            lines->addWidget(textLabel(*limitation, Theme::Font::supporting(), Theme::Color::secondaryText, this,
                                       QStringLiteral("connected-usb-limitation")));
        else if (m_readings.recoveryUSB->drives.isEmpty())
            lines->addWidget(textLabel(QStringLiteral("USB · Not connected"), Theme::Font::supporting(),
                                       Theme::Color::secondaryText, this, kEmptyIdentifier));
        for (const RecoveryUSBReport &report : m_readings.recoveryUSB->drives) {
            auto *line = rowLayout(Theme::Space::m);
            line->addWidget(new SymbolIcon(QStringLiteral("externaldrive"), this, UsbStyle::standard().compactDrive), 0,
                            Qt::AlignVCenter);
            // The stretch of 1 gives the title the spare width and pushes the chip to the right;
            // the spacing after it keeps a gap when the title is long.
            line->addWidget(
                textLabel(ConnectedUSBText::title(report), Theme::Font::rowTitle(), Theme::Color::text, this), 1,
                Qt::AlignVCenter);
            line->addSpacing(UsbStyle::standard().compactMinimumGap);
            const ConnectedUSBText::Chip chip = ConnectedUSBText::installerChip(report);
            auto *chipWidget = new StatusChip(chip.title, chip.tone, this);
            chipWidget->setObjectName(installerIdentifier(report));
            line->addWidget(chipWidget, 0, Qt::AlignVCenter);
            lines->addLayout(line);
        }
    }
    row->addLayout(lines, 1);
    auto *refreshLink = new LinkButton(
        QStringLiteral("Refresh"), LinkButton::Kind::Command, kRefreshIdentifier, [this] { refresh(); }, this);
    // Depends on the check alone; a kit job is named, and disables the link, in the full form
    // only.
    refreshLink->setEnabled(!m_readings.verifyingRecoveryUSB);
    row->addWidget(refreshLink, 0, Qt::AlignVCenter);
    m_layout->addLayout(row);
}

void ConnectedUSBCard::buildFull()
{
    auto *header = rowLayout(Theme::Space::m);
    auto *title = headingLabel(QStringLiteral("Connected USB"), Theme::Font::section(), this);
    header->addWidget(title, 1);
    auto *refreshLink = new LinkButton(
        m_readings.verifyingRecoveryUSB ? QStringLiteral("Checking…") : QStringLiteral("Refresh"),
        LinkButton::Kind::Command, kRefreshIdentifier, [this] { refresh(); }, this);
    // While a kit job runs a check would only wait for it: the line says what runs.
    refreshLink->setEnabled(!m_readings.verifyingRecoveryUSB && !m_readings.kitWork);
    header->addWidget(refreshLink, 0, Qt::AlignVCenter);
    m_layout->addLayout(header);
    if (m_readings.kitWork)
        m_layout->addWidget(textLabel(*m_readings.kitWork, Theme::Font::supporting(), Theme::Color::secondaryText, this,
                                      QStringLiteral("connected-usb-kit-work")));

    // A result at hand is drawn even while a new check runs; the link's "Checking…" is then the
    // only sign of it.
    if (const std::optional<RecoveryUSBScan> &scan = m_readings.recoveryUSB) {
        // A scan that failed says why; "connect a drive" would send the person to plug in one that
        // may already be there.
        if (scan->drives.isEmpty() && !scan->limitation)
            m_layout->addWidget(textLabel(QStringLiteral("Connect an external USB drive."), Theme::Font::body(),
                                          Theme::Color::text, this, kEmptyIdentifier));
        for (const RecoveryUSBReport &report : scan->drives)
            addDriveBlock(report);
        // Drives and a limitation can appear together: a scan may have found some drives and still
        // have something to say.
        if (scan->limitation)
            m_layout->addWidget(textLabel(*scan->limitation, Theme::Font::supporting(), Theme::Color::text, this,
                                          QStringLiteral("connected-usb-limitation")));
        if (!scan->drives.isEmpty()) {
            auto *details = new DisclosureButton(QStringLiteral("USB details"), m_details,
                                                 QStringLiteral("connected-usb-details"), this);
            connect(details, &DisclosureButton::toggled, this, [this](bool expanded) {
                // Stored before the rebuild, which creates a new button from m_details and adds
                // the blocks below only if it is true.
                m_details = expanded;
                rebuild();
            });
            m_layout->addWidget(details, 0, Qt::AlignLeft);
            if (m_details) {
                // Titles are added only where they tell drives apart: one drive gives `named`
                // false, two give each block its title.
                for (const RecoveryUSBReport &report : scan->drives)
                    addDetailsBlock(report, scan->drives.size() > 1);
            }
        }
    } else {
        // No result yet: the text differs between a check under way and none running.
        m_layout->addWidget(textLabel(ConnectedUSBText::withoutResult(m_readings.verifyingRecoveryUSB),
                                      Theme::Font::body(), Theme::Color::text, this));
    }

    // Absent when the card was made without this action. The compact form never offers it.
    if (m_actions.createInstaller)
        m_layout->addWidget(new NativeButton(QStringLiteral("Create / Replace Installer…"), NativeButton::Role::Primary,
                                             QStringLiteral("overview-create-usb"), m_actions.createInstaller, this),
                            0, Qt::AlignLeft);
}

// Adds what is visible without opening the details: title, contents, kit and OpenCore line and,
// for a protected drive, the reason.
void ConnectedUSBCard::addDriveBlock(const RecoveryUSBReport &report)
{
    const UsbStyle &style = UsbStyle::standard();
    // Worked out anew at each drawing from the report and the current context, so a changed model
    // or patcher shows up without a new scan.
    const RecoveryUSBSummary summary = RecoveryUSBSummary::make(report, m_readings.context);

    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("connected-usb-drive-") + report.id);
    // The block is a bare container with no text of its own, so assistive tools get the drive's
    // title as its name.
    block->setAccessibleName(ConnectedUSBText::title(report));
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::Space::m);
    row->addWidget(new SymbolIcon(QStringLiteral("externaldrive"), block, style.cardDrive), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Theme::Space::xs);
    texts->addWidget(textLabel(ConnectedUSBText::title(report), Theme::Font::rowTitle(), Theme::Color::text, block));
    texts->addWidget(textLabel(ConnectedUSBText::contentsLine(summary), Theme::Font::bodyMedium(), Theme::Color::text,
                               block, installerIdentifier(report)));
    texts->addWidget(textLabel(ConnectedUSBText::kitAndOpenCoreLine(report, summary), Theme::Font::supporting(),
                               Theme::Color::secondaryText, block));
    if (report.protectedReason)
        texts->addWidget(textLabel(*report.protectedReason, Theme::Font::supporting(),
                                   Theme::Color::tone(Tone::Caution), block,
                                   QStringLiteral("connected-usb-protected-") + report.id));
    row->addLayout(texts, 1);
    m_layout->addWidget(block);
}

void ConnectedUSBCard::addDetailsBlock(const RecoveryUSBReport &report, bool named)
{
    const UsbStyle &style = UsbStyle::standard();
    const RecoveryUSBSummary summary = RecoveryUSBSummary::make(report, m_readings.context);
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("connected-usb-details-") + report.id);
    auto *texts = new QVBoxLayout(block);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(Theme::Space::xs);
    if (named)
        texts->addWidget(
            textLabel(ConnectedUSBText::title(report), Theme::Font::supporting(), Theme::Color::text, block));
    // Identified by mount point, since two volumes may carry the same name.
    for (const ExternalDisk::Volume &volume : ConnectedUSBText::volumes(report, m_readings.externalDisks))
        texts->addWidget(textLabel(volume.name, Theme::Font::supporting(), Theme::Color::secondaryText, block,
                                   QStringLiteral("connected-usb-volume-") + volume.mountPoint));
    for (const USBSummaryRow &summaryRow : summary.rows) {
        // The installer already has its line in the drive's block above, under
        // installerIdentifier().
        if (summaryRow.kind == USBSummaryRow::Kind::Installer)
            continue;
        auto *line = rowLayout(Theme::Space::s);
        line->addWidget(new StatusGlyph(summaryRowMark(summaryRow), summaryRow.tone, style.detailGlyphSize, block), 0,
                        Qt::AlignTop);
        line->addWidget(
            textLabel(summaryRow.title + QStringLiteral(": ") + summaryRow.value, Theme::Font::supporting(),
                      Theme::Color::text, block,
                      QStringLiteral("connected-usb-row-") + usbSummaryRowKindTable().toRaw(summaryRow.kind)),
            1);
        texts->addLayout(line);
    }
    // Added whatever the rows say, so that a good result is not taken as a promise that the Mac
    // will start from the drive.
    texts->addWidget(textLabel(QStringLiteral("Installer files do not prove startup."), Theme::Font::supporting(),
                               Theme::Color::secondaryText, block));
    m_layout->addWidget(block);
}

} // namespace corbelan
