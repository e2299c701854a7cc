/*
 * Draws the check-in button, the saved Macs and the update history in one fixed-size dialog, from
 * a snapshot of the models. Buttons act on the library model or the navigation and leave the drawn
 * rows alone; the models' change signals reach the binding, which takes a new snapshot() and
 * passes it to rebuild(). The history's expanded flag is kept in the dialog and goes through the
 * same redraw. The library model borrows the dialog's file panels from construction until
 * destruction.
 */
#include "views/library/MacLibrarySheet.h"

#include "compat/advice/HardwareFormatting.h"
#include "compat/advice/MacNaming.h"
#include "design/Backdrop.h"
#include "design/DesignAccessibility.h"
#include "design/DisclosureButton.h"
#include "design/Divider.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "models/PlainAlert.h"
#include "models/SavedMacsModel.h"
#include "models/ScenarioAssessment.h"
#include "views/common/DateText.h"
#include "views/common/KeptWidgets.h"
#include "views/common/MacGlyph.h"
#include "views/common/PaneLayout.h"
#include "views/common/PaneScrollArea.h"
#include "views/common/ScreenBinding.h"
#include "views/library/DialogLibraryPanels.h"
#include "views/library/LibraryStyles.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace corbelan {
namespace {

// Takes the place of a missing OpenCore or patch version, so that a check-in with only one of the
// two still gives a complete line.
const QString kNotConfirmed = QStringLiteral("not confirmed");

// A short text block: supporting font, secondary or normal colour, wrapped.
ThemedLabel *fact(const QString &message, bool secondary, QWidget *parent, const QString &identifier = {})
{
    return textLabel(message, Theme::Font::supporting(), secondary ? Theme::Color::secondaryText : Theme::Color::text,
                     parent, identifier);
}

// The target's release name, or its major in the shortest general form (12, 10.15).
QString targetText(double major, const QList<Release> &releases)
{
    if (const std::optional<Release> release = findRelease(releases, major))
        return release->name;
    // The shortest precision keeps just the digits that read back as the same double, so no
    // rounding tail such as 10.150000000000000355 can appear.
    return QString::number(major, 'g', QLocale::FloatingPointShortest);
}

bool defaultRemoveConfirmation(QWidget *parent, const QString &message, const QString &informative)
{
    QMessageBox alert(parent);
    alert.setWindowModality(Qt::WindowModal);
    // The message names a saved Mac: shown as typed, never as markup.
    setPlainAlertText(alert, message, informative);
    QPushButton *remove = alert.addButton(QStringLiteral("Remove"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.exec();
    // Compares the button itself, because exec() returns an opaque value for custom buttons.
    // Escape counts as the one button with the reject role, so whatever is not Remove means no.
    return alert.clickedButton() == remove;
}

} // namespace

// What the sheet shows of the models, and whether the check-in history is expanded.
struct MacLibrarySheet::Shown
{
    SavedMacsState library;
    MaintenanceState maintenance;
    FieldGuideState fieldGuides;
    bool manual = false;
    bool currentMacIsSaved = false;
    QString displayName;
    std::optional<Release> targetRelease;
    QList<Release> releases;
    // The models among the check-ins that never start through OpenCore: the catalog's Apple
    // silicon Macs, which the patcher does not support.
    QSet<QString> withoutOpenCore;
    // Copied from m_showHistory, so expanding or collapsing the history is enough to make two
    // snapshots differ.
    bool showHistory = false;

    // Compares each field. A value that is drawn but not held in this struct would leave two
    // snapshots equal although the picture should change.
    bool operator==(const Shown &) const = default;
};

// Builds the lasting frame once: the header, the holder of the check-in block and the scroll area.
// A redraw replaces only what sits in the holder and the scroll area, so the Done button and the
// dividers around the holder stay the same widgets.
MacLibrarySheet::MacLibrarySheet(AppModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_panels(std::make_unique<DialogLibraryPanels>(parent ? parent->window() : this))
    , m_kept(std::make_unique<KeptWidgets>(this))
{
    const MacLibrarySheetStyle &style = MacLibrarySheetStyle::standard();
    setObjectName(QStringLiteral("library-sheet"));
    setWindowTitle(QStringLiteral("My Macs"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(style.width, style.height);
    // confirmRemoval() asks through this function, so another source of the answer can take the
    // message box's place without a change there.
    m_confirmRemoval = [this](const QString &message, const QString &informative) {
        return defaultRemoveConfirmation(this, message, informative);
    };

    auto *backdrop = Backdrop::filling(this);
    // The stack adds no spacing of its own. The header and the check-in block bring their margins
    // with them, so the dividers sit directly against their edges.
    QVBoxLayout *stack = stacked(backdrop, 0);

    auto *header = new QHBoxLayout;
    header->setSpacing(style.headerSpacing);
    header->setContentsMargins(style.sideMargin, style.headerVertical, style.sideMargin, style.headerVertical);
    ThemedLabel *title = headingLabel(QStringLiteral("My Macs"), Theme::Font::paneTitle(), backdrop);
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    // Done does not close the dialog itself. It withdraws the request in the navigation, and
    // whoever presents the sheet reacts to that.
    header->addWidget(fixedButton(
                          QStringLiteral("Done"), NativeButton::Role::Primary, QStringLiteral("library-done"),
                          [this] { m_model.navigation().setShowingMacLibrary(false); }, backdrop),
                      0, Qt::AlignBaseline);
    stack->addLayout(header);
    stack->addWidget(new Divider(Qt::Horizontal, backdrop));
    m_checkinHolder = new QVBoxLayout;
    m_checkinHolder->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_checkinHolder);
    stack->addWidget(new Divider(Qt::Horizontal, backdrop));
    m_scroll = new PaneScrollArea(backdrop);
    m_scroll->setObjectName(QStringLiteral("library-scroll"));
    stack->addWidget(m_scroll, 1);

    SavedMacsModel &library = m_model.library();
    // The model gets a plain pointer while this dialog keeps the ownership, so the destructor has
    // to take the pointer back.
    library.setPanels(m_panels.get());
    m_binding = new ScreenBinding(this);
    // These signals have to cover what snapshot() reads: three for the library's states, two for
    // what comes from the app model and its scenario. A new field from another source needs its
    // signal here, or it would appear only when something else causes a redraw.
    m_binding->follow(library, &SavedMacsModel::libraryChanged)
        .follow(library, &SavedMacsModel::maintenanceChanged)
        .follow(library, &SavedMacsModel::fieldGuidesChanged)
        .follow(m_model, &AppModel::macChanged)
        .follow(m_model, &AppModel::assessmentStateChanged);
    // The drawing code takes its values from the snapshot and touches the models only inside
    // button handlers, so one redraw cannot mix older and newer values.
    m_binding->draw<Shown>([this] { return snapshot(); }, [this](const Shown &shown) { rebuild(shown); });
    // Escape and the window's close button close the sheet the same way Done does.
    connect(this, &QDialog::rejected, this, [this] { m_model.navigation().setShowingMacLibrary(false); });
    m_binding->redraw();
}

MacLibrarySheet::~MacLibrarySheet()
{
    // The destructor's body runs before the members are destroyed, so the pointer is cleared while
    // the panels still exist.
    m_model.library().setPanels(nullptr);
}

void MacLibrarySheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SavedMacsModel &library = m_model.library();
    // Loading waits for the show, so constructing the sheet draws only what the models already
    // hold. Qt also sends this event when the window system shows the window again, for example
    // after it was minimised, and the three calls are then repeated.
    library.refreshMacLibrary();
    library.reviewSavedMacs();
    library.loadMaintenanceHistory();
    // Qt sends a show event just before the widget appears, so redrawing here lets the first
    // picture include whatever the calls above have already changed.
    m_binding->redraw();
}

MacLibrarySheet::Shown MacLibrarySheet::snapshot() const
{
    const SavedMacsModel &library = m_model.library();
    Shown shown;
    shown.library = library.libraryState();
    shown.maintenance = library.maintenanceState();
    shown.fieldGuides = library.fieldGuideState();
    shown.manual = m_model.manual();
    shown.currentMacIsSaved = library.currentMacIsSaved();
    shown.displayName = m_model.displayName();
    shown.targetRelease = m_model.scenario().targetRelease();
    shown.releases = m_model.releases();
    // An identifier that the catalog does not list stays out of the set, so such a check-in keeps
    // its OpenCore line. Several check-ins of one model add a single entry.
    for (const MacMaintenanceCheckin &check : shown.maintenance.checks) {
        for (const MacModel &model : m_model.scenario().models()) {
            if (model.id == check.modelIdentifier && model.architecture == QLatin1String("arm64"))
                shown.withoutOpenCore.insert(check.modelIdentifier);
        }
    }
    shown.showHistory = m_showHistory;
    return shown;
}

void MacLibrarySheet::rebuild(const Shown &shown)
{
    // Both replacements belong between beginRedraw() and endRedraw(): a button that holds the
    // focus may go away in this stretch, and its successor exists only after the swap.
    m_kept->beginRedraw();
    QWidget *checkin = checkinBlock(shown);
    if (m_checkin) {
        // replaceWidget() returns the layout item of the old widget and leaves its ownership to
        // the caller. The delete frees that item only; the old block itself is dismissed in the
        // next lines.
        delete m_checkinHolder->replaceWidget(m_checkin, checkin);
        m_checkin->hide();
        // Detached at once, so a search among the sheet's children finds just the new block. The
        // deletion itself waits, because a click on the old block's button may be what led to this
        // redraw.
        m_checkin->setParent(nullptr);
        m_checkin->deleteLater();
    } else {
        m_checkinHolder->addWidget(checkin);
    }
    m_checkin = checkin;
    // The layout would show the block on the next turn; shown now, the focus can return to it.
    m_checkin->show();
    m_scroll->replaceContent(scrollContent(shown), true);
    m_kept->endRedraw();
}

QWidget *MacLibrarySheet::checkinBlock(const Shown &shown)
{
    const MacLibrarySheetStyle &style = MacLibrarySheetStyle::standard();
    // Has no parent until rebuild() puts it into the holder, whose layout then gives it to the
    // widget that carries the layout.
    auto *block = new QWidget;
    QVBoxLayout *column =
        stacked(block, style.checkinSpacing,
                QMargins(style.sideMargin, style.checkinVertical, style.sideMargin, style.checkinVertical));
    const bool recording = shown.maintenance.recording;
    NativeButton *button = fixedButton(
        recording ? QStringLiteral("Checking…") : QStringLiteral("Check This Mac & Save Changes"),
        NativeButton::Role::Secondary, QStringLiteral("library-record-health"),
        [this] { m_model.library().recordCurrentMacCheckin(); }, block);
    // Disabled while a check is running, so a second one cannot be started from here, and in
    // manual mode, where the line below tells the user what to do first.
    button->setEnabled(!recording && !shown.manual);
    column->addWidget(button, 0, Qt::AlignLeft);
    if (shown.manual)
        column->addWidget(
            fact(QStringLiteral("Use This Mac first. Saved Macs can’t be checked remotely."), true, block));
    // The condition tests whether the optional holds a value, not its text, so a message that is
    // set but empty would still get its label.
    if (const std::optional<QString> &message = shown.maintenance.message)
        column->addWidget(fact(*message, false, block, QStringLiteral("library-maintenance-message")));
    return block;
}

QWidget *MacLibrarySheet::scrollContent(const Shown &shown)
{
    const MacLibrarySheetStyle &style = MacLibrarySheetStyle::standard();
    auto *content = new QWidget;
    QVBoxLayout *column = stacked(content, style.sectionSpacing,
                                  QMargins(style.sideMargin, style.sideMargin, style.sideMargin, style.sideMargin));
    addSavedMacsSection(shown, column, content);
    column->addWidget(new Divider(Qt::Horizontal, content));
    addHistorySection(shown, column, content);
    // Takes up the spare height, so short content stays at the top of the scroll area and its
    // sections are not spread out.
    column->addStretch(1);
    return content;
}

// The saved Macs as rows on one surface, or the empty state.
void MacLibrarySheet::addSavedMacRows(const Shown &shown, QVBoxLayout *section, QWidget *parent)
{
    const MacLibrarySheetStyle &style = MacLibrarySheetStyle::standard();
    const QList<SavedMac> &savedMacs = shown.library.savedMacs;
    if (!savedMacs.isEmpty()) {
        auto *rows = new QWidget;
        auto *rowsLayout = stacked(rows, 0);
        for (qsizetype index = 0; index < savedMacs.size(); ++index) {
            // A divider comes before each row except the first, so three saved Macs give two
            // dividers and a single one gives none.
            if (index > 0) {
                auto *divider = new QHBoxLayout;
                // The layout exists only to indent the divider. With a margin on the left side
                // alone, the line still runs to the right edge of the surface.
                divider->setContentsMargins(style.rowDividerIndent, 0, 0, 0);
                divider->addWidget(new Divider(Qt::Horizontal, rows));
                rowsLayout->addLayout(divider);
            }
            rowsLayout->addWidget(savedMacRow(shown, savedMacs.at(index), rows));
        }
        section->addWidget(groupedSurface(rows, parent));
        section->addWidget(fact(QStringLiteral("Saved details · Not a live scan"), true, parent,
                                QStringLiteral("library-manual-note")));
    } else {
        auto *empty = new QWidget;
        QHBoxLayout *emptyRow = rowLayout(style.rowSpacing);
        empty->setLayout(emptyRow);
        emptyRow->setContentsMargins(style.emptyPadding, style.emptyPadding, style.emptyPadding, style.emptyPadding);
        auto *glyph = new MacGlyph(MacFamily::Generic, style.macGlyphWidth, empty);
        // Fades the glyph and leaves the text beside it at full strength. An effect serves one
        // widget at a time, and setGraphicsEffect() makes the glyph its owner.
        auto *opacity = new QGraphicsOpacityEffect(glyph);
        opacity->setOpacity(style.emptyGlyphOpacity);
        glyph->setGraphicsEffect(opacity);
        emptyRow->addWidget(glyph, 0, Qt::AlignVCenter);
        emptyRow->addWidget(textLabel(QStringLiteral("No saved Macs yet"), Theme::Font::rowTitle(), Theme::Color::text,
                                      empty, QStringLiteral("library-empty")),
                            0, Qt::AlignVCenter);
        emptyRow->addStretch(1);
        section->addWidget(groupedSurface(empty, parent));
    }
}

void MacLibrarySheet::addSavedMacsSection(const Shown &shown, QVBoxLayout *column, QWidget *parent)
{
    const MacLibrarySheetStyle &style = MacLibrarySheetStyle::standard();
    const SavedMacsState &library = shown.library;
    const QList<SavedMac> &savedMacs = library.savedMacs;
    auto *section = new QVBoxLayout;
    section->setSpacing(style.blockSpacing);
    column->addLayout(section);

    QHBoxLayout *titleRow = rowLayout(style.titleSpacing);
    titleRow->addWidget(headingLabel(QStringLiteral("Saved Macs"), Theme::Font::section(), parent), 0,
                        Qt::AlignBaseline);
    titleRow->addStretch(1);
    // Three saved Macs read "3 of 50". The 50 is written here and does not come from the snapshot.
    ThemedLabel *capacity = fact(QStringLiteral("%1 of %2").arg(savedMacs.size()).arg(50), true, parent,
                                 QStringLiteral("library-capacity"));
    // Holds the width at the label's size hint, so the stretch beside it takes the remaining space
    // and the count is neither widened nor squeezed.
    capacity->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    titleRow->addWidget(capacity, 0, Qt::AlignBaseline);
    section->addLayout(titleRow);

    addSavedMacRows(shown, section, parent);

    const bool saved = shown.currentMacIsSaved;
    // There are three outcomes. A saved Mac without a library message gets the confirmation; a
    // saved Mac with a message gets neither block, and the message further down stands alone; a
    // Mac that is not saved gets the save button, with any message below it.
    if (saved && !library.libraryMessage) {
        QHBoxLayout *confirmation = rowLayout(style.blockSpacing);
        confirmation->setContentsMargins(0, style.topMargin, 0, 0);
        confirmation->addWidget(new StatusGlyph(GlyphMark::Check, Tone::Positive, style.confirmationGlyphSize, parent),
                                0, Qt::AlignVCenter);
        const std::optional<Release> &target = shown.targetRelease;
        confirmation->addWidget(fact(shown.displayName + QStringLiteral(" and macOS ")
                                         + (target ? target->name : QString()) + QStringLiteral(" are saved."),
                                     false, parent, QStringLiteral("library-current-saved")),
                                1);
        section->addLayout(confirmation);
    } else if (!saved) {
        auto *saveRow = rowLayout(0);
        saveRow->setContentsMargins(0, style.topMargin, 0, 0);
        // Both labels lead to the same call; manual mode changes only the wording.
        saveRow->addWidget(fixedButton(
            shown.manual ? QStringLiteral("Save This Scenario") : QStringLiteral("Save This Mac"),
            NativeButton::Role::Secondary, QStringLiteral("library-save-current"),
            [this] { m_model.library().saveCurrentMacToLibrary(); }, parent));
        saveRow->addStretch(1);
        section->addLayout(saveRow);
    }
    if (const std::optional<QString> &message = library.libraryMessage)
        section->addWidget(fact(*message, false, parent, QStringLiteral("library-message")));
    // Tested apart from the message, so both can be shown at the same time, the message first.
    if (const std::optional<QString> &error = library.libraryError) {
        QHBoxLayout *errorRow = rowLayout(style.blockSpacing);
        errorRow->addWidget(new StatusGlyph(GlyphMark::Exclamation, Tone::Caution, style.errorGlyphSize, parent), 0,
                            Qt::AlignTop);
        errorRow->addWidget(fact(*error, false, parent, QStringLiteral("library-error")), 1);
        section->addLayout(errorRow);
    }

    QHBoxLayout *exports = rowLayout(style.rowSpacing);
    exports->setContentsMargins(0, style.topMargin, 0, 0);
    NativeButton *guides = fixedButton(
        QStringLiteral("Export Offline Field Guides…"), NativeButton::Role::Secondary,
        QStringLiteral("library-export-guides"), [this] { m_model.library().exportOfflineFieldGuides(); }, parent);
    // Exporting guides needs at least one saved Mac and no guide export in progress. The report
    // button below depends on the saved Macs alone and stays enabled during a guide export.
    guides->setEnabled(!savedMacs.isEmpty() && !shown.fieldGuides.exporting);
    NativeButton *report = fixedButton(
        QStringLiteral("Export Compatibility Report…"), NativeButton::Role::Secondary, QStringLiteral("library-export"),
        [this] { m_model.library().exportMacCollection(); }, parent);
    report->setEnabled(!savedMacs.isEmpty());
    exports->addWidget(guides, 0, Qt::AlignVCenter);
    exports->addWidget(report, 0, Qt::AlignVCenter);
    exports->addStretch(1);
    section->addLayout(exports);
    if (const std::optional<QString> &message = shown.fieldGuides.message)
        section->addWidget(fact(*message, false, parent, QStringLiteral("library-field-guide-status")));
}

QWidget *MacLibrarySheet::savedMacRow(const Shown &shown, const SavedMac &mac, QWidget *parent)
{
    const MacLibrarySheetStyle &style = MacLibrarySheetStyle::standard();
    auto *row = new QWidget(parent);
    QHBoxLayout *layout = rowLayout(style.rowSpacing);
    row->setLayout(layout);
    layout->setContentsMargins(style.rowHorizontal, style.rowVertical, style.rowHorizontal, style.rowVertical);
    layout->addWidget(new MacGlyph(macFamilyFrom(mac.modelIdentifier, mac.label), style.macGlyphWidth, row), 0,
                      Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(style.rowTextSpacing);
    texts->addWidget(textLabel(mac.label, Theme::Font::rowTitle(), Theme::Color::text, row));
    const QList<Release> &releases = shown.releases;
    // When the formatter has no text for the version, the stored one is used as it is: "13.6"
    // becomes "macOS 13.6".
    const QString installed =
        HardwareFormatting::macOS(mac.installedOS, releases).value_or(QStringLiteral("macOS ") + mac.installedOS);
    // A target that the release list knows ends the line with its name; an unknown target of 12
    // ends it with "→ macOS 12".
    texts->addWidget(fact(mac.modelIdentifier + QStringLiteral(" · ") + installed + QStringLiteral(" → macOS ")
                              + targetText(mac.targetMajor, releases),
                          true, row));
    const QHash<QUuid, QString> &reviews = shown.library.reviews;
    // Reviews are looked up by the entry's id and not by its model, so two saved Macs of one model
    // keep separate verdicts. An entry without a review gets no line.
    if (reviews.contains(mac.id))
        texts->addWidget(
            fact(reviews.value(mac.id), true, row, QStringLiteral("library-verdict-") + mac.modelIdentifier));
    layout->addLayout(texts, 1);
    layout->addSpacing(style.blockSpacing);
    // This handler and the one for Remove capture a copy of the entry, because `mac` refers into
    // the snapshot's list and a click comes long after this method has returned.
    layout->addWidget(fixedButton(
                          QStringLiteral("Open Plan"), NativeButton::Role::Secondary,
                          QStringLiteral("library-open-") + mac.modelIdentifier,
                          [this, mac] { m_model.library().openSavedMac(mac); }, row),
                      0, Qt::AlignVCenter);
    layout->addWidget(new QuietButton(
                          QStringLiteral("Remove…"), QStringLiteral("library-remove-") + mac.modelIdentifier,
                          [this, mac] { confirmRemoval(mac); }, row),
                      0, Qt::AlignVCenter);
    return row;
}

void MacLibrarySheet::confirmRemoval(const SavedMac &mac)
{
    // The question is asked first, and only a yes reaches the model. The row is not taken away
    // here: it goes with the redraw that follows once the model reports its change.
    if (m_confirmRemoval(QStringLiteral("Remove ") + mac.label + QStringLiteral(" from My Macs?"),
                         QStringLiteral("Only this saved entry is removed. No Mac or installation is changed.")))
        m_model.library().removeSavedMac(mac);
}

void MacLibrarySheet::addHistorySection(const Shown &shown, QVBoxLayout *column, QWidget *parent)
{
    const MacLibrarySheetStyle &style = MacLibrarySheetStyle::standard();
    const QList<MacMaintenanceCheckin> &checks = shown.maintenance.checks;
    auto *section = new QVBoxLayout;
    section->setSpacing(style.blockSpacing);
    column->addLayout(section);
    section->addWidget(headingLabel(QStringLiteral("Update History"), Theme::Font::section(), parent));
    section->addWidget(
        fact(QStringLiteral("Recorded versions, patches and backup status. A record does not verify a restore."), true,
             parent));
    // Without checks there is nothing to expand, so the section ends before the disclosure button.
    // The expanded flag keeps its value for the time when checks arrive.
    if (checks.isEmpty()) {
        section->addWidget(fact(QStringLiteral("No checks saved"), true, parent));
        return;
    }
    // The title counts all the checks, while the list below stops at historyRows: with 20 saved,
    // it says 20 and lists 12.
    auto *disclosure = new DisclosureButton(QStringLiteral("Saved checks (%1)").arg(checks.size()), shown.showHistory,
                                            QStringLiteral("library-history-disclosure"), parent);
    // The redraw is scheduled and not run here, because it replaces the scroll content, and with
    // it the button that is still emitting this signal.
    connect(disclosure, &DisclosureButton::toggled, this, [this](bool expanded) {
        m_showHistory = expanded;
        m_binding->schedule();
    });
    section->addWidget(disclosure, 0, Qt::AlignLeft);
    // While collapsed, the entries are not built at all, so expanding the history always goes
    // through a new redraw.
    if (!shown.showHistory)
        return;
    auto *entries = new QWidget;
    auto *entriesLayout = stacked(entries, 0);
    entries->setObjectName(QStringLiteral("library-history"));
    const QLocale locale;
    // Takes entries from the front, in the order the model gives them, and a history of five stops
    // at five. The explicit qsizetype is needed because std::min cannot deduce one type from a
    // qsizetype and an int.
    for (qsizetype index = 0; index < std::min<qsizetype>(checks.size(), style.historyRows); ++index) {
        const MacMaintenanceCheckin &check = checks.at(index);
        if (index > 0) {
            auto *divider = new QHBoxLayout;
            divider->setContentsMargins(style.historyDividerIndent, 0, 0, 0);
            divider->addWidget(new Divider(Qt::Horizontal, entries));
            entriesLayout->addLayout(divider);
        }
        auto *entry = new QWidget(entries);
        entry->setObjectName(QStringLiteral("library-history-entry"));
        QVBoxLayout *lines = stacked(
            entry, style.rowTextSpacing,
            QMargins(style.historyHorizontal, style.historyVertical, style.historyHorizontal, style.historyVertical));
        // Converted once, so the date and the time below belong to the same local moment. A check
        // made at 23:30 UTC falls on the next day for a user two hours ahead.
        const QDateTime local = check.checkedAt.toLocalTime();
        const QString when = DateText::medium(local.date().toString(Qt::ISODate), locale) + QStringLiteral(", ")
                             + locale.toString(local.time(), QLocale::ShortFormat);
        lines->addWidget(textLabel(when, Theme::Font::rowTitle(), Theme::Color::text, entry));
        QString system = check.modelIdentifier + QStringLiteral(" · macOS ") + check.macOSVersion;
        // A known build follows the version in brackets, as in "macOS 12.6 (21G115)"; without one
        // the line ends at the version.
        if (check.macOSBuild)
            system += QStringLiteral(" (") + *check.macOSBuild + QLatin1Char(')');
        lines->addWidget(fact(system, true, entry));
        // A Mac that never starts through OpenCore is not asked about it.
        if (!shown.withoutOpenCore.contains(check.modelIdentifier) || check.bootedOpenCore || check.rootPatchVersion)
            lines->addWidget(fact(QStringLiteral("OpenCore ") + check.bootedOpenCore.value_or(kNotConfirmed)
                                      + QStringLiteral(" · root patches ")
                                      + check.rootPatchVersion.value_or(kNotConfirmed),
                                  true, entry));
        entriesLayout->addWidget(entry);
    }
    // At least one entry is present at this point, since an empty history has already returned, so
    // the surface is never drawn blank.
    section->addWidget(groupedSurface(entries, parent));
}

} // namespace corbelan
