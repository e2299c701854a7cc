/*
 * Feeds hand-built reports and readings to the card and to the functions that word its lines, with
 * no controller behind them. The wording tests compare returned strings and chips directly. The
 * card tests build a card from a Readings value, find its parts by object name, and press links or
 * buttons to reach the callbacks in Actions. A card redraws when setReadings hands it new
 * readings, so a test that edits its own copy must pass it in again. Names ending in disk4 belong
 * to the drive usbDrive() makes by default.
 */
#include "views/usb/ConnectedUSBCard.h"
#include "app/views/usb/UsbTesting.h"
#include "design/DisclosureButton.h"
#include "design/NativeButton.h"
#include "design/StatusChip.h"
#include "design/StatusGlyph.h"
#include "views/usb/ConnectedUSBText.h"

#include <QApplication>

namespace corbelan::testing {
namespace {

using Readings = ConnectedUSBCard::Readings;

// A known name decides the chip's text even when the files are Unknown, as in the first row;
// without a name the evidence picks the text. Protection leaves the text alone and changes the
// tone: the third and last rows differ in nothing else.
TEST(ConnectedUSBText, InstallerChipByNameEvidenceAndProtection)
{
    struct Case
    {
        std::optional<QString> name;
        USBEvidence files;
        bool isProtected;
        ConnectedUSBText::Chip chip;
    };
    const QList<Case> cases = {
        {QStringLiteral("Sonoma"), USBEvidence::Unknown, false, {QStringLiteral("macOS Sonoma"), Tone::Neutral}},
        {std::nullopt, USBEvidence::Found, false, {QStringLiteral("Installer detected"), Tone::Neutral}},
        {std::nullopt, USBEvidence::Missing, false, {QStringLiteral("No installer"), Tone::Neutral}},
        {std::nullopt, USBEvidence::Unknown, false, {QStringLiteral("Installer unknown"), Tone::Neutral}},
        {std::nullopt, USBEvidence::Missing, true, {QStringLiteral("No installer"), Tone::Caution}},
    };
    for (const Case &c : cases) {
        // A new report for each case keeps a protection reason set by one case from reaching the
        // next. Name and evidence are both overwritten, so the fixture's own installer does not
        // decide the chip.
        RecoveryUSBReport report = usbDrive();
        report.installerName = c.name;
        report.installerFiles = c.files;
        if (c.isProtected)
            report.protectedReason = QStringLiteral("Time Machine backup disk.");
        EXPECT_EQ(ConnectedUSBText::installerChip(report), c.chip) << c.chip.title.toStdString();
    }
}

TEST(ConnectedUSBText, TitleKitAndOpenCoreLines)
{
    RecoveryUSBReport report = usbDrive();
    EXPECT_EQ(ConnectedUSBText::title(report), QStringLiteral("SanDisk Ultra · 32 GB"));
    // Without a size the separator goes too, so the title does not end in a dangling dot.
    report.sizeBytes.reset();
    EXPECT_EQ(ConnectedUSBText::title(report), QStringLiteral("SanDisk Ultra"));

    // A kit the scan found missing reads "None" even when the summary's kit row says otherwise.
    RecoveryUSBSummary summary;
    summary.rows = {
        {USBSummaryRow::Kind::Installer,
         QStringLiteral("Installer"),
         QStringLiteral("macOS Sequoia"),
         {},
         Tone::Positive},
        {USBSummaryRow::Kind::Kit, QStringLiteral("Recovery kit"), QStringLiteral("Unreadable"), {}, Tone::Caution}};
    EXPECT_EQ(ConnectedUSBText::contentsLine(summary), QStringLiteral("Installer · macOS Sequoia"));
    // A plan that needs no OpenCore is not asked about it.
    report.offlineKit = USBEvidence::Missing;
    summary.openCore = USBOpenCoreFinding::notNeeded();
    EXPECT_EQ(ConnectedUSBText::kitAndOpenCoreLine(report, summary), QStringLiteral("Kit: None"));
    // An unknown finding, unlike notNeeded, keeps the OpenCore half of the line. Its word then
    // follows the report's openCoreFiles and not the summary: Found gives "OpenCore: Found"
    // although the summary stays unknown.
    summary.openCore = USBOpenCoreFinding::unknown(std::nullopt);
    const QList<std::pair<USBEvidence, QString>> openCore = {{USBEvidence::Found, QStringLiteral("Found")},
                                                             {USBEvidence::Missing, QStringLiteral("Not found")},
                                                             {USBEvidence::Unknown, QStringLiteral("Not checked")}};
    for (const auto &[evidence, word] : openCore) {
        report.openCoreFiles = evidence;
        report.offlineKit = USBEvidence::Missing;
        EXPECT_EQ(ConnectedUSBText::kitAndOpenCoreLine(report, summary),
                  QStringLiteral("Kit: None · OpenCore: ") + word);
    }
    // The loop ended on Unknown, so openCoreFiles still holds that and the OpenCore half reads
    // "Not checked"; reordering the pairs above would change this expectation.
    report.offlineKit = USBEvidence::Unknown;
    EXPECT_EQ(ConnectedUSBText::kitAndOpenCoreLine(report, summary),
              QStringLiteral("Kit: Unreadable · OpenCore: Not checked"));
}

// The card's body and refresh link for each state of the scan, in both forms.
TEST(ConnectedUSBCard, BodyAndRefreshLinkFollowTheScan)
{
    struct Case
    {
        bool compact;
        // No value means there is no scan result yet, which is not the same as a scan with an
        // empty list of drives: the full form says "USB contents unknown" for the first and asks
        // for a drive for the second.
        std::optional<RecoveryUSBScan> scan;
        bool scanning;
        QString body;
        QString bodyIdentifier; // empty: look the text up among all labels
        QString link;
        // The link is off while a scan runs. Its title is no guide to that in the compact form,
        // which keeps "Refresh" where the full form changes to "Checking…".
        bool linkEnabled;
        bool details;
    };
    const QList<Case> cases = {
        {false,
         std::nullopt,
         false,
         QStringLiteral("USB contents unknown"),
         {},
         QStringLiteral("Refresh"),
         true,
         false},
        {false,
         std::nullopt,
         true,
         QStringLiteral("Reading USB contents…"),
         {},
         QStringLiteral("Checking…"),
         false,
         false},
        {false, usbScan({}), false, QStringLiteral("Connect an external USB drive."),
         QStringLiteral("connected-usb-empty"), QStringLiteral("Refresh"), true, false},
        {false, usbScan({usbDrive()}), false, QStringLiteral("macOS Sequoia installer · Found"),
         QStringLiteral("connected-usb-installer-disk4"), QStringLiteral("Refresh"), true, true},
        {true, std::nullopt, false, QStringLiteral("Checking USB…"), {}, QStringLiteral("Refresh"), true, false},
        {true, std::nullopt, true, QStringLiteral("Checking USB…"), {}, QStringLiteral("Refresh"), false, false},
        {true, usbScan({}), false, QStringLiteral("USB · Not connected"), QStringLiteral("connected-usb-empty"),
         QStringLiteral("Refresh"), true, false},
        // A failed scan says only that it failed, never "connect a drive" as well.
        {false, usbScan({}, QStringLiteral("External drives couldn’t be inspected.")), false,
         QStringLiteral("External drives couldn’t be inspected."), QStringLiteral("connected-usb-limitation"),
         QStringLiteral("Refresh"), true, false},
        {true, usbScan({}, QStringLiteral("External drives couldn’t be inspected.")), false,
         QStringLiteral("External drives couldn’t be inspected."), QStringLiteral("connected-usb-limitation"),
         QStringLiteral("Refresh"), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        Readings readings;
        readings.compact = c.compact;
        readings.recoveryUSB = c.scan;
        readings.verifyingRecoveryUSB = c.scanning;
        ConnectedUSBCard card(readings, {});
        if (c.bodyIdentifier.isEmpty())
            EXPECT_TRUE(shownTexts(card).contains(c.body));
        else
            EXPECT_EQ(labelText(card, c.bodyIdentifier), c.body);
        const auto *link = shown<LinkButton>(card, QStringLiteral("connected-usb-refresh"));
        // A missing link ends the whole test here, so the later cases do not run; the trace above
        // names the case that failed.
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->title(), c.link);
        EXPECT_EQ(link->isEnabled(), c.linkEnabled);
        EXPECT_EQ(has(card, QStringLiteral("connected-usb-details")), c.details);
        // Exactly one of "connect a drive" and the failure is shown.
        EXPECT_FALSE(has(card, QStringLiteral("connected-usb-empty"))
                     && has(card, QStringLiteral("connected-usb-limitation")));
    }
}

TEST(ConnectedUSBCard, CompactLinesCarryTheInstallerChip)
{
    // No name, missing installer files and a protection reason together give the caution tone. The
    // separate id keeps this chip's object name apart from the first drive's.
    RecoveryUSBReport guarded = usbDrive(QStringLiteral("disk5"));
    guarded.installerName.reset();
    guarded.installerFiles = USBEvidence::Missing;
    guarded.protectedReason = QStringLiteral("This disk holds Time Machine backups.");
    Readings readings;
    readings.compact = true;
    readings.recoveryUSB = usbScan({usbDrive(), guarded});
    // With the create action supplied, the button's absence below comes from the compact form and
    // not from a missing callback.
    ConnectedUSBCard card(readings, {.verifyRecoveryUSB = {}, .createInstaller = [] {}});

    const auto *first = shown<StatusChip>(card, QStringLiteral("connected-usb-installer-disk4"));
    const auto *second = shown<StatusChip>(card, QStringLiteral("connected-usb-installer-disk5"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->title(), QStringLiteral("macOS Sequoia"));
    EXPECT_EQ(second->tone(), Tone::Caution);
    // The overview's form never offers creation.
    EXPECT_FALSE(has(card, QStringLiteral("overview-create-usb")));
}

// The detail rows draw each row's tone with the marks the recovery-kit panel gives the same rows:
// a missing kit is a minus, OpenCore missing for a plan that needs it an exclamation mark.
TEST(ConnectedUSBCard, DetailRowsShowTheMarkOfTheirTone)
{
    Readings readings;
    readings.recoveryUSB = usbScan({usbDrive()});
    readings.context.needsOpenCore = true;
    ConnectedUSBCard card(readings, {});
    shown<DisclosureButton>(card, QStringLiteral("connected-usb-details"))->activate();
    QApplication::processEvents();

    QList<std::pair<GlyphMark, Tone>> marks;
    for (const StatusGlyph *glyph : card.findChildren<StatusGlyph *>()) {
        // The card itself is not shown here, so isVisible() would be false for each glyph;
        // isVisibleTo() asks whether it would appear if the card did, which leaves out hidden
        // ones.
        if (glyph->isVisibleTo(&card))
            marks.append({glyph->mark(), glyph->tone()});
    }
    // Order counts in this comparison: the kit's mark comes first, then OpenCore's, and a further
    // visible glyph anywhere in the card would fail it.
    const QList<std::pair<GlyphMark, Tone>> expected = {{GlyphMark::Minus, Tone::Neutral},
                                                        {GlyphMark::Exclamation, Tone::Caution}};
    EXPECT_EQ(marks, expected);
}

// What "USB details" opens stands below it, under its header, not above it among the drive's
// lines.
TEST(ConnectedUSBCard, TheDetailsOpenBelowTheirHeader)
{
    Readings readings;
    readings.recoveryUSB = usbScan({usbDrive()});
    ConnectedUSBCard card(readings, {});
    // Positions mean something once the layout has run, so the card gets a fixed width and its
    // preferred height and is shown before anything is measured.
    card.resize(520, card.sizeHint().height());
    card.show();
    auto *header = shown<DisclosureButton>(card, QStringLiteral("connected-usb-details"));
    ASSERT_NE(header, nullptr);
    header->activate();
    QApplication::processEvents();
    // The open details raise the preferred height; without a second resize the rows would have to
    // fit the old one and their positions could mislead.
    card.resize(520, card.sizeHint().height());
    QApplication::processEvents();
    header = shown<DisclosureButton>(card, QStringLiteral("connected-usb-details"));
    const auto *row = shown<QLabel>(card, QStringLiteral("connected-usb-row-kit"));
    ASSERT_TRUE(header && row);
    // Both points are mapped into the card's coordinates, because y() alone is relative to each
    // widget's parent. A header at 100 that is 24 high needs the row's top beyond 124.
    EXPECT_GT(row->mapTo(&card, QPoint(0, 0)).y(), header->mapTo(&card, QPoint(0, header->height())).y());
}

TEST(ConnectedUSBCard, FullBlockShowsProtectionAndDetails)
{
    RecoveryUSBReport drive = usbDrive();
    drive.protectedReason = QStringLiteral("This disk holds Time Machine backups.");
    Readings readings;
    readings.context.needsOpenCore = true;
    readings.recoveryUSB = usbScan({drive}, QStringLiteral("Some volumes could not be read."));
    // Storage lists another disk only: no volume lines under details.
    ExternalDisk other;
    // The scanned drive is disk4, and volumes are matched to a drive by this id, so disk9 must add
    // nothing.
    other.id = QStringLiteral("disk9");
    other.volumes = {{QStringLiteral("Elsewhere"), QStringLiteral("/Volumes/Elsewhere"), std::nullopt, std::nullopt}};
    readings.externalDisks = QList<ExternalDisk>{other};
    int creations = 0;
    ConnectedUSBCard card(readings, {.verifyRecoveryUSB = {}, .createInstaller = [&] { ++creations; }});

    EXPECT_EQ(labelText(card, QStringLiteral("connected-usb-protected-disk4")), *drive.protectedReason);
    EXPECT_TRUE(shownTexts(card).contains(QStringLiteral("Kit: None · OpenCore: Not found")));
    EXPECT_TRUE(shownTexts(card).contains(QStringLiteral("Some volumes could not be read.")));
    EXPECT_FALSE(has(card, QStringLiteral("connected-usb-row-kit")));

    shown<DisclosureButton>(card, QStringLiteral("connected-usb-details"))->activate();
    QApplication::processEvents();
    EXPECT_TRUE(card.detailsExpanded());
    EXPECT_FALSE(shownTexts(card).contains(QStringLiteral("Elsewhere")));
    EXPECT_TRUE(has(card, QStringLiteral("connected-usb-row-kit")));
    EXPECT_TRUE(shownTexts(card).contains(QStringLiteral("Installer files do not prove startup.")));

    // The same disk in storage lists its volumes.
    other.id = drive.id;
    // The earlier list holds a copy of the disk, so the new id has no effect until a new list is
    // stored and handed to the card. The details stay open across setReadings, so no second press
    // is needed.
    readings.externalDisks = QList<ExternalDisk>{other};
    card.setReadings(readings);
    EXPECT_TRUE(shownTexts(card).contains(QStringLiteral("Elsewhere")));

    shown<NativeButton>(card, QStringLiteral("overview-create-usb"))->activate();
    EXPECT_EQ(creations, 1);
}

TEST(ConnectedUSBCard, RescanTriggersRespectAWorkingGuide)
{
    // One entry per request, with an empty optional for a request without an offer, so the size
    // counts the scans asked for and the values show what they were asked with.
    QList<std::optional<PatcherDownloadOffer>> asked;
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.4.1");
    Readings readings;
    readings.offer = offer;
    ConnectedUSBCard::Actions actions;
    actions.verifyRecoveryUSB = [&](const std::optional<PatcherDownloadOffer> &given) { asked << given; };
    ConnectedUSBCard card(readings, actions);

    // Coming on screen without a result asks once, with the plan's offer.
    card.show();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), offer);
    card.preparationScanningChanged(true);
    card.preparationScanningChanged(false);
    EXPECT_EQ(asked.size(), 2);

    // While an installer USB is being made no trigger asks.
    readings.installerUSBWorking = true;
    // Three triggers follow: a direct refresh, the end of a preparation scan and the link. The
    // count has to stay at 2 through all three.
    card.setReadings(readings);
    card.refresh();
    card.preparationScanningChanged(false);
    shown<LinkButton>(card, QStringLiteral("connected-usb-refresh"))->activate();
    EXPECT_EQ(asked.size(), 2);

    // With a result at hand, coming on screen again does not rescan.
    readings.installerUSBWorking = false;
    // An empty scan is still a result, so it is enough to hold back the request on the next
    // showing.
    readings.recoveryUSB = usbScan({});
    card.setReadings(readings);
    // Hidden first because show() on a widget already visible sends no show event, and the check
    // below would then prove nothing.
    card.hide();
    card.show();
    EXPECT_EQ(asked.size(), 2);
}

} // namespace
} // namespace corbelan::testing
