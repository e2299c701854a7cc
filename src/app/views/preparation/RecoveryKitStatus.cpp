/*
 * Turns a recovery kit job, and the report on a saved kit, into texts, tones and small Qt widgets.
 * A running save gets a row that updates itself from the live model; a finished one gets a chip
 * whose verdict weighs the save's own result against a later check of the same folder. The
 * inventory is worked out first as plain entries and then drawn row by row by
 * RecoveryKitInventory. The offline review is remembered as a key and holds only while it equals
 * the state's current review key.
 */
#include "views/preparation/RecoveryKitStatus.h"

#include "models/PreflightModel.h"

#include "design/BrandMark.h"
#include "design/DesignAccessibility.h"
#include "design/NativeButton.h"
#include "design/Spinner.h"
#include "design/StatusChip.h"
#include "design/SymbolIcon.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/common/FollowWork.h"
#include "views/common/Formats.h"
#include "views/common/PreflightWidgets.h"
#include "views/preparation/InstallationNextStep.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corbelan {

namespace {

// The spinner's frame before a save can count its bytes, and the bar's width once it can.
constexpr int kSpinnerSide = 14;
constexpr int kFolderProgressWidth = 160;
// Inventory icons sit in a square of this side.
constexpr int kInventoryIconSide = 22;

// These words are compared as well as shown: InventoryEntry::caution() knows a problem by its
// text. A row that should stand out must use one of the first two constants, not a literal of its
// own.
const QString kMissing = QStringLiteral("Missing");
const QString kCheckFailed = QStringLiteral("Check failed");
const QString kNotChecked = QStringLiteral("Not checked");
const QString kIncluded = QStringLiteral("Included");

} // namespace

namespace RecoveryKitStatus {

// The byte counts appear only in the copying phase, the one phase whose text depends on more than
// the phase itself.
QString phaseText(const RecoveryKitOperationProgress &progress)
{
    switch (progress.phase) {
    case RecoveryKitPhase::Preparing:
        return QStringLiteral("Preparing the kit…");
    case RecoveryKitPhase::Copying:
        return QStringLiteral("Copying files… ") + Formats::bytes(progress.doneBytes) + QStringLiteral(" of ")
               + Formats::bytes(progress.totalBytes);
    // A completed phase still reads as verifying. The row is shown while the job has no result, so
    // it must not announce success before the result is there.
    case RecoveryKitPhase::Verifying:
    case RecoveryKitPhase::Completed:
        return QStringLiteral("Verifying integrity…");
    }
    return {};
}

// Builds the row once and then changes it in place. The live model is needed besides the job,
// because the job passed in gives only the progress at the time of drawing.
QWidget *runningContents(const KitOperation &job, PreflightModel &live, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::s);
    // Both are made once; the row switches between them as the job learns its size.
    auto *bar = new DeterminateProgress(0, 1, row);
    // The bar and the spinner share one object name, as they are two forms of one indicator. The
    // show function below keeps exactly one of them visible.
    bar->setObjectName(QStringLiteral("kit-folder-progress"));
    bar->setFixedWidth(kFolderProgressWidth);
    layout->addWidget(bar);
    auto *spinner = new Spinner(row);
    spinner->setObjectName(QStringLiteral("kit-folder-progress"));
    spinner->setFixedSize(kSpinnerSide, kSpinnerSide);
    layout->addWidget(spinner);
    auto *phase =
        new ThemedLabel(QString(), Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, row);
    phase->setObjectName(QStringLiteral("kit-folder-phase"));
    phase->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(phase, 1);

    // Captures the three child pointers by value, since it is called again after this function has
    // returned. It must not be called once the row and its children are gone.
    const auto show = [bar, spinner, phase](const RecoveryKitOperationProgress &progress) {
        // The fraction is empty while the size of the job isn't known. Once known it goes to the
        // bar against a total of 1, so 0.4 stands for 40 percent.
        const std::optional<double> fraction = progress.fraction();
        if (fraction)
            bar->setProgress(*fraction, 1);
        bar->setVisible(fraction.has_value());
        spinner->setVisible(!fraction);
        phase->setText(phaseText(progress));
    };
    // The first drawing can't wait for the next step of the job: until then the row would have
    // both indicators and no text.
    show(job.progress);
    // Each step of the job is drawn here, in place; the screen around the row draws again only
    // when the job ends.
    followKitJob(*row, live, job.id, show);
    return row;
}

// Decides which of two checks speaks for a finished save. A report on another folder says nothing
// about this one: after a save of 12 files into folder A, a remembered report on folder B still
// gives "12 files verified". A report on A itself replaces the save's verdict, so a failed
// verification there gives "Check failed".
SavedKitCheck savedKitCheck(const KitCopySuccess &success, const std::optional<RecoveryKitFolderReport> &savedLocalKit)
{
    if (!savedLocalKit || savedLocalKit->path != success.folder)
        return {QString::number(success.checkedFiles) + QStringLiteral(" files verified"), Tone::Positive};
    switch (savedLocalKit->state) {
    case RecoveryKitState::Verified:
        // The count is that of the later check, which may differ from the number the save
        // recorded.
        return {QString::number(savedLocalKit->checkedFiles) + QStringLiteral(" files verified"), Tone::Positive};
    case RecoveryKitState::FailedVerification:
        return {kCheckFailed, Tone::Critical};
    case RecoveryKitState::Incomplete:
        return {QStringLiteral("Incomplete"), Tone::Caution};
    // Neither state proves that a file is bad, so both end in the caution below and not in the
    // critical tone.
    case RecoveryKitState::Unverified:
    case RecoveryKitState::Unreadable:
        break;
    }
    return {QStringLiteral("Couldn’t be checked"), Tone::Caution};
}

// Shows the verdict on a finished save, a button to open the folder where one is needed, and under
// them the answer to the last press of that button.
QWidget *savedContents(const KitOperation &job, const KitCopySuccess &success,
                       const std::optional<RecoveryKitFolderReport> &savedLocalKit, const PreparationControls &controls,
                       PreparationViewState &view, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Space::xs);
    auto *layout = new QHBoxLayout;
    layout->setSpacing(Theme::Space::s);
    // The chip draws its own mark: a glyph before it would show the mark twice.
    const SavedKitCheck check = savedKitCheck(success, savedLocalKit);
    auto *chip = new StatusChip(check.text, check.tone, block);
    chip->setObjectName(QStringLiteral("planner-kit-saved"));
    layout->addWidget(chip);
    const QString reveal = QStringLiteral("reveal-kit");
    // What the button answered is about this save: another save, even into the same folder, shows none.
    const QString subject = job.id.toString(QUuid::WithoutBraces);
    // The button is left out when the remembered kit is this very folder. If that kit is verified,
    // the recovery area already has its own "Open Recovery Kit" button for it.
    if (!savedLocalKit || savedLocalKit->path != success.folder) {
        // Copied because the handler runs long after the reference to the save's result may have
        // ended.
        const QString folder = success.folder;
        layout->addWidget(new NativeButton(
            QStringLiteral("Open Recovery Kit"), NativeButton::Role::Primary, reveal,
            [controls = &controls, view = &view, folder, reveal, subject] {
                controls->openKitFolder(folder, reveal, subject, *view);
            },
            block));
    }
    layout->addStretch();
    column->addLayout(layout);
    // Uses the same name and subject as the button above. If they differed, the answer could no
    // longer be matched to the press that caused it.
    if (QWidget *answer = controlAnswerLine(view.answer, reveal, subject, block))
        column->addWidget(answer);
    return block;
}

// "Not checked" and "Not included" are not cautions: the first is no finding, and the second
// concerns a part the kit can do without.
bool InventoryEntry::caution() const
{
    return status == kMissing || status == kCheckFailed;
}

// Returns the rows in display order. The first four are there for any kit, whatever its state; the
// patcher's row is added only on the OpenCore route.
QList<InventoryEntry> inventory(const RecoveryKitFolderReport &kit, bool needsOpenCore)
{
    QList<InventoryEntry> entries;
    entries << InventoryEntry{QStringLiteral("Start Here"), QStringLiteral("doc.richtext"),
                              kit.hasGuide ? kIncluded : kMissing, QStringLiteral("kit-resource-guide")};

    // The plan counts as missing when any missing entry contains "plan" in lower case. The match
    // is case-sensitive and looks at the whole entry, so a folder name containing the word would
    // count too.
    const bool planMissing = std::any_of(kit.missing.cbegin(), kit.missing.cend(),
                                         [](const QString &entry) { return entry.contains(QLatin1String("plan")); });
    // Unreadable is asked first, because an empty list of missing files would otherwise pass for a
    // plan that is included.
    const QString plan = kit.state == RecoveryKitState::Unreadable ? kNotChecked : planMissing ? kMissing : kIncluded;
    entries << InventoryEntry{QStringLiteral("My Upgrade Plan"), QStringLiteral("doc.text"), plan,
                              QStringLiteral("kit-resource-plan")};

    // This stays the answer for the incomplete, unverified and unreadable states. A file count is
    // given only when the whole kit is verified.
    QString checks = kNotChecked;
    if (kit.state == RecoveryKitState::Verified)
        checks = QString::number(kit.checkedFiles) + QStringLiteral(" files verified");
    else if (kit.state == RecoveryKitState::FailedVerification)
        checks = kCheckFailed;
    entries << InventoryEntry{QStringLiteral("File Checks"), QStringLiteral("checkmark.shield"), checks,
                              QStringLiteral("kit-resource-checks")};

    // The empty symbol makes the widget draw the brand mark instead of an icon. An absent app
    // reads "Not included" and not "Missing", which keeps the row out of the caution colour.
    entries << InventoryEntry{QStringLiteral("Tessary"), QString(),
                              kit.includesTessary ? kIncluded : QStringLiteral("Not included"),
                              QStringLiteral("kit-resource-app")};
    if (needsOpenCore) {
        // A verified version outranks mere presence. A patcher that is present without one is only
        // "Included", and one that is absent is a caution, since this route needs it.
        const QString status = kit.verifiedPatcherVersion ? QStringLiteral("Verified")
                               : kit.includesPatcher      ? kIncluded
                                                          : kMissing;
        entries << InventoryEntry{QStringLiteral("OCLP Installer"), QStringLiteral("shippingbox"), status,
                                  QStringLiteral("kit-resource-oclp")};
    }
    return entries;
}

// A review counts only for the key it was given for, so when the review key changes, the old mark
// stops counting without having to be cleared.
bool offlineReviewed(const PreparationState &state)
{
    return state.inputs().offlineReviewedFor && *state.inputs().offlineReviewedFor == state.reviewKey();
}

// Returns the value to remember and stores nothing itself. A current review gives an empty value,
// which withdraws it; a missing or outdated one gives the current key, so a single toggle renews
// an outdated mark.
std::optional<QString> offlineReviewToggled(const PreparationState &state)
{
    if (offlineReviewed(state))
        return std::nullopt;
    return state.reviewKey();
}

} // namespace RecoveryKitStatus

// Draws the report as it is at construction. The widget doesn't follow later checks, so a new
// report needs a new widget.
RecoveryKitInventory::RecoveryKitInventory(const RecoveryKitFolderReport &kit, bool needsOpenCore, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("local-kit-contents"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::s);
    auto *heading = new ThemedLabel(QStringLiteral("What’s included"), Theme::Font::rowTitle(), Theme::Color::text,
                                    ThemedLabel::Wrap::On, this);
    layout->addWidget(heading);
    for (const RecoveryKitStatus::InventoryEntry &entry : RecoveryKitStatus::inventory(kit, needsOpenCore)) {
        auto *line = new QWidget(this);
        line->setObjectName(entry.identifier);
        // The row is presented to assistive technology as one text, so its name has to carry the
        // status too, as in "Start Here, Included".
        line->setAccessibleName(entry.title + QStringLiteral(", ") + entry.status);
        markSummarised(line, QAccessible::StaticText);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Theme::Space::s);
        QWidget *icon = nullptr;
        if (entry.symbol.isEmpty()) {
            icon = new BrandMark(kInventoryIconSide, line);
        } else {
            auto *symbol = new SymbolIcon(entry.symbol, line);
            symbol->setColor(Theme::Color::link);
            icon = symbol;
        }
        // Both kinds of icon get the same square, so the titles start at the same place in each
        // row.
        icon->setFixedSize(kInventoryIconSide, kInventoryIconSide);
        markDecorative(icon);
        row->addWidget(icon);
        auto *title =
            new ThemedLabel(entry.title, Theme::Font::supporting(), Theme::Color::text, ThemedLabel::Wrap::On, line);
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The title takes the spare width, which pushes the status to the right edge.
        row->addWidget(title, 1);
        row->addSpacing(Theme::Space::xxs);
        auto *status =
            new ThemedLabel(entry.status, Theme::Font::supporting(),
                            entry.caution() ? Theme::Color::tone(Tone::Caution) : Theme::Color::secondaryText,
                            ThemedLabel::Wrap::On, line);
        // Derived from the row's own name, so a status can be found by it: "kit-resource-plan"
        // gives "kit-resource-plan-status".
        status->setObjectName(entry.identifier + QStringLiteral("-status"));
        status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(status);
        layout->addWidget(line);
    }
}

} // namespace corbelan
