/*
 * Builds the Backup, Storage, and Apps and devices rows from a PreparationState, and works out the
 * tones, facts and summaries that the first two show. A row builder fills a PreflightRow::Config,
 * makes the widgets for the findings and any buttons, and hands all of it to a new PreflightRow.
 * Nothing read from the state is kept between calls, so a changed reading shows only when a row is
 * built again. Buttons and confirmations act through the PreparationControls, whose address their
 * callbacks hold, so it must outlive the rows.
 */
#include "views/preparation/PreparationRows.h"

#include "models/PreflightModel.h"

#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/SymbolIcon.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "kit/ConnectedUSBPresentation.h"
#include "system/PreparationFindings.h"
#include "views/common/Formats.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace corbelan::PreparationRows {

namespace {

using State = TimeMachineStatus::State;
using Freshness = TimeMachineStatus::Freshness;

// The reading of this Mac, or none while the shown Mac was entered by hand.
const std::optional<TimeMachineStatus> &reading(const PreparationState &state)
{
    // The function returns a reference, so the hand-entered case needs an empty optional that
    // outlives the call; a plain local would leave the caller with a dangling reference.
    static const std::optional<TimeMachineStatus> none;
    return state.inputs().manual ? none : state.inputs().timeMachine;
}

// The figures behind the storage tone, facts and summary, worked out in one place so that the
// three agree. An empty optional means the figure is unknown or doesn't apply to the chosen route.
struct StorageFigures
{
    // Taken from the detected row's comparison, not worked out from `free`; it stays false when
    // there is no such row.
    bool belowReference = false;
    std::optional<qint64> free;
    std::optional<qint64> installerSize;
    // False also when either figure is missing, so a caller must check both figures before it
    // reads false as too little room.
    bool fits = false;
};

StorageFigures storageFigures(const PreparationState &state)
{
    StorageFigures figures;
    const DetectedPreparationRow *row = state.detected(QStringLiteral("storage"));
    figures.belowReference = row && row->comparison == QLatin1String("below-reference");
    // The inventory describes the Mac running the program, so its free space is left out when the
    // shown Mac was entered by hand.
    if (!state.inputs().manual && state.inputs().storage)
        figures.free = state.inputs().storage->startupAvailableBytes;
    const PreparationState::Route route = state.route();
    // On the two on-target routes the installer size stays empty, so no fit is judged: the tone
    // can't turn positive through it and the installer line isn't written.
    if (route != PreparationState::Route::OfficialOnTarget && route != PreparationState::Route::OpenCoreOnTarget)
        figures.installerSize = state.targetInstallerSize();
    // Largest size that can be doubled without overflow: 2 × (2^62 − 1) is 2^63 − 2, one below the
    // qint64 maximum. A size below 1 is refused as well, since nearly any amount of free space
    // would appear to fit it.
    constexpr qint64 kLargest = (qint64(1) << 62) - 1;
    const bool comparable =
        figures.installerSize && *figures.installerSize >= 1 && *figures.installerSize <= kLargest && figures.free;
    // Asks for twice the installer's size, for the download and its unpacked copy. A 12 GB
    // installer needs 24 GB: exactly 24 GB free fits, 20 GB doesn't. `comparable` is tested first,
    // so an empty optional is never dereferenced here.
    figures.fits = comparable && *figures.free >= 2 * *figures.installerSize;
    return figures;
}

// Makes the read and write callbacks for a row's confirmation. `id` is the key both in the saved
// checks and for setCheck, so it must match the row's id; a key with no saved answer reads as
// unconfirmed.
PreflightRow::Confirm confirmFor(const PreparationState &state, const PreparationControls &controls, const QString &id)
{
    // The row reads the planner's answer as the state held it when the row was built and
    // keeps what it wrote, so the button turns at once; the models' signals rebuild the row.
    auto value = std::make_shared<bool>(state.inputs().document.progress.checks.value(id, false));
    // Both callbacks hold the same shared bool, so what the second writes is what the first
    // returns next. It lives as long as either callback does, independent of the state it was read
    // from.
    return {[value] { return *value; },
            [value, controls = &controls, id](bool checked) {
                *value = checked;
                // Called after the shared value is written, so anything that reads the row during
                // this call already gets the new answer.
                controls->setCheck(id, checked);
            }};
}

// A horizontal strip without margins. addTo and appsRow cast its layout to QHBoxLayout without a
// check, so the layout type can't change here alone.
QWidget *row(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::l);
    return widget;
}

// `row` must come from row(): the cast isn't checked, and another kind of layout would be
// undefined behaviour.
void addTo(QWidget *row, QWidget *item)
{
    static_cast<QHBoxLayout *>(row->layout())->addWidget(item, 0, Qt::AlignVCenter);
}

// The engine words the free space with a rounding of its own ("81.9 GB"), and the row's summary,
// shown once the row is confirmed, writes this Mac's figure with Formats::bytes ("81.89 GB"):
// where the program holds that figure, this line writes it the same way.
QString detectedStorageText(const DetectedPreparationRow &row, const StorageFigures &figures)
{
    // Read from the row's status, while StorageFigures::belowReference is read from its
    // comparison; the two are separate fields, so changing the test for one doesn't move the
    // other.
    const bool below = row.status == QLatin1String("below-reference");
    // Only the engine's words for a figure it read ("ok", "below-reference") carry one.
    if (!figures.free || (!below && row.status != QLatin1String("ok")))
        return row.message;
    // With 81.89 GB free and status "ok", the text after the context ends at "81.89 GB free.";
    // with "below-reference" the advice to make room follows it.
    return QLatin1String(StorageFinding::kStartupContext) + QStringLiteral(": ") + Formats::bytes(*figures.free)
           + QStringLiteral(" free.") + (below ? QStringLiteral(" Make room before you start.") : QString());
}

} // namespace

// The order of the tests sets the priority: reasons for caution come before signs of success. A
// backup that is running now still gives Caution if the last one is stale or the latest attempt
// failed.
Tone backupTone(const PreparationState &state)
{
    const std::optional<TimeMachineStatus> &status = reading(state);
    if (!status)
        return Tone::Neutral;
    // Age is measured against the `now` held in the inputs, not the clock, so the same inputs give
    // the same tone.
    const Freshness freshness = status->freshness(state.inputs().now);
    if (status->state == State::NotConfigured || freshness == Freshness::Stale || freshness == Freshness::Never)
        return Tone::Caution;
    if (status->lastAttemptFailed == true)
        return Tone::Caution;
    if (status->state == State::Running || freshness == Freshness::Recent)
        return Tone::Positive;
    // Left for a Configured or Unavailable state whose freshness is none of the three tested
    // above.
    return Tone::Info;
}

// Lists the findings in reading order: the state first, then destination, failed attempt, local
// snapshots, limitation and message. Apart from the state line, each appears only when the reading
// or inputs carry it.
QList<Fact> backupFacts(const PreparationState &state)
{
    const PreparationInputs &in = state.inputs();
    // Tested before the missing reading, so a Mac entered by hand isn't shown as still being
    // checked.
    if (in.manual)
        return {Fact(QStringLiteral("Time Machine is checked only on the Mac running Tessary."), true)};
    if (!in.timeMachine)
        return {Fact(QStringLiteral("Checking Time Machine…"), true)};
    const TimeMachineStatus &status = *in.timeMachine;
    // The same tone as the row's own, so the state line and the row can't differ.
    const Tone tone = backupTone(state);
    // One id for the state line whatever its wording; only one case of the switch runs, so it is
    // used once per list.
    const QString statusId = QStringLiteral("timemachine-status");
    QList<Fact> facts;
    switch (status.state) {
    case State::NotConfigured:
        facts << Fact(QStringLiteral("Time Machine isn’t set up on this Mac."), false, statusId, tone)
              << Fact(QStringLiteral("Using another backup app? Confirm only after checking that you can restore your "
                                     "files."),
                      true, QStringLiteral("timemachine-other-backup"));
        break;
    case State::Configured:
        if (status.lastBackup) {
            facts << Fact(QStringLiteral("Last Time Machine backup: ") + Formats::dateTime(*status.lastBackup, in.now)
                              + QStringLiteral(" (") + Formats::relative(*status.lastBackup, in.now)
                              + QStringLiteral(")."),
                          false, statusId, tone);
        } else {
            facts << Fact(QStringLiteral("Time Machine is set up, but the last backup date isn’t available."), false,
                          statusId, tone);
        }
        break;
    case State::Running: {
        QString text = QStringLiteral("Backing up now");
        // The value is a fraction, so 0.426 becomes 42.6, rounds to 43 and gives "Backing up now —
        // 43%."; without a value the text is just "Backing up now."
        if (status.runningPercent)
            text +=
                QStringLiteral(" — ") + QString::number(std::llround(*status.runningPercent * 100)) + QLatin1Char('%');
        facts << Fact(text + QLatin1Char('.'), false, statusId, tone);
        break;
    }
    case State::Unavailable:
        // Here the limitation, if there is one, takes the place of the state line.
        facts << Fact(status.limitation.value_or(QStringLiteral("Time Machine information isn’t available.")), false,
                      statusId, tone);
        break;
    }
    if (const std::optional<TimeMachineDestination> destination = status.currentDestination())
        facts << Fact(Formats::destination(*destination), true, QStringLiteral("timemachine-destination"));
    if (status.lastAttemptFailed == true)
        facts << Fact(QStringLiteral("Time Machine reported a problem with its latest backup attempt."), false,
                      QStringLiteral("timemachine-problem"), Tone::Caution);
    // An unknown count or zero adds no line. 1 gives "1 local snapshot", 3 gives "3 local
    // snapshots".
    if (status.localSnapshotCount && *status.localSnapshotCount >= 1) {
        const int count = *status.localSnapshotCount;
        facts << Fact(QString::number(count) + QStringLiteral(" local snapshot")
                          + (count == 1 ? QString() : QStringLiteral("s"))
                          + QStringLiteral(" on this Mac. They live on the same disk, so they don’t replace a backup."),
                      true);
    }
    // In the Unavailable state the limitation already stands as the state line, so it is skipped
    // here to avoid showing it twice.
    if (status.limitation && status.state != State::Unavailable)
        facts << Fact(*status.limitation, true);
    if (in.backupMessage)
        facts << Fact(*in.backupMessage, false, QStringLiteral("timemachine-message"));
    return facts;
}

// Keeps what was measured apart from what the person only stated. Without a reading, only the
// statement about restoring remains.
QStringList backupSummary(const PreparationState &state)
{
    const QString restore = QStringLiteral("You said you know how to restore from your backup.");
    if (state.inputs().manual)
        return {QStringLiteral("Time Machine can only be checked on the Mac running Tessary."), restore};
    const std::optional<TimeMachineStatus> &status = state.inputs().timeMachine;
    if (!status)
        return {restore};
    QStringList lines;
    if (status->lastAttemptFailed == true)
        lines << QStringLiteral("Time Machine reported a problem with its latest backup attempt.");
    // NotConfigured is tested before the date, so a last backup date that is still in the reading
    // isn't quoted for a Mac without Time Machine set up.
    if (status->state == State::NotConfigured)
        lines << QStringLiteral("No Time Machine backup was detected. You confirmed another restore path.");
    else if (!status->lastBackup)
        lines << QStringLiteral("Time Machine’s last backup date isn’t available.");
    else
        lines << QStringLiteral("Last Time Machine backup: ")
                     + Formats::dateTime(*status->lastBackup, state.inputs().now) + QStringLiteral(" (")
                     + Formats::relative(*status->lastBackup, state.inputs().now) + QStringLiteral(").");
    lines << QStringLiteral("Restore steps reviewed; backup freshness and restorability are not verified.");
    return lines;
}

Tone storageTone(const PreparationState &state)
{
    const StorageFigures figures = storageFigures(state);
    // Wins over a fit: 30 GB free has room for a 12 GB installer, yet the tone is Caution when the
    // row reports it below the reference.
    if (figures.belowReference)
        return Tone::Caution;
    if (figures.fits)
        return Tone::Positive;
    // An inventory is enough for Info, even if its free space is unknown.
    if (!state.inputs().manual && state.inputs().storage)
        return Tone::Info;
    return Tone::Neutral;
}

QList<Fact> storageFacts(const PreparationState &state)
{
    const StorageFigures figures = storageFigures(state);
    QList<Fact> facts;
    if (const DetectedPreparationRow *row = state.detected(QStringLiteral("storage"))) {
        facts << Fact(detectedStorageText(*row, figures), false, QStringLiteral("detected-storage"));
        if (figures.belowReference)
            facts << Fact(QStringLiteral("Below Apple’s 35.5 GB Big Sur reference. Review the requirements."));
    } else if (state.inputs().manual) {
        facts << Fact(QStringLiteral("Storage is checked only on the Mac running Tessary."), true);
    }
    // Both figures must be known, because `fits` alone can't tell too little room from a missing
    // figure.
    if (figures.free && figures.installerSize) {
        const QString fitId = QStringLiteral("storage-installer-fit");
        if (figures.fits)
            facts << Fact(QStringLiteral("Room to download and unpack the ") + Formats::bytes(*figures.installerSize)
                              + QStringLiteral(" installer. Installing has its own space needs."),
                          true, fitId);
        else
            facts << Fact(Formats::bytes(*figures.free) + QStringLiteral(" free; the installer is ")
                              + Formats::bytes(*figures.installerSize)
                              + QStringLiteral(". More space may be needed to download and unpack it."),
                          false, fitId);
    }
    // The drives around this Mac are listed for a Mac entered by hand too: they are where a kit
    // or an installer for it would be written.
    const std::optional<StorageInventory> &inventory = state.inputs().storage;
    if (inventory) {
        // An empty list means that the drives were read and none is connected; an absent list
        // means they weren't read, so the limitation is shown instead of claiming there is no
        // drive.
        if (inventory->externalDisks && !inventory->externalDisks->isEmpty()) {
            for (const ExternalDisk &disk : *inventory->externalDisks)
                facts << Fact(Formats::disk(disk), true, QStringLiteral("storage-disk-") + disk.id);
        } else if (inventory->externalDisks) {
            facts << Fact(QStringLiteral("No external drive connected."), true, QStringLiteral("storage-external"));
        } else if (inventory->limitation) {
            facts << Fact(*inventory->limitation, true, QStringLiteral("storage-external"));
        }
        // An absent list counts as empty and adds no lines. The list returned by value_or is a
        // temporary that the loop keeps alive until it ends.
        for (const NetworkVolume &volume : inventory->networkVolumes.value_or(QList<NetworkVolume>{})) {
            facts << Fact(
                QStringLiteral("Network share: ") + volume.name
                    + (volume.server ? QStringLiteral(" on ") + *volume.server : QString())
                    + (volume.isTimeMachineDestination ? QStringLiteral(" · Time Machine destination") : QString())
                    + QLatin1Char('.'),
                true);
        }
    }
    return facts;
}

QStringList storageSummary(const PreparationState &state)
{
    const StorageFigures figures = storageFigures(state);
    QStringList lines;
    if (!figures.free)
        lines << QStringLiteral("Tessary can’t check the Mac you’re installing on.");
    else
        lines << Formats::bytes(*figures.free) + QStringLiteral(" free on this Mac.")
                     + (figures.belowReference ? QStringLiteral(" That’s below Apple’s reference.") : QString());
    // `free` is empty whenever the Mac was entered by hand, so this line goes with the "can't
    // check" line above, and the other with a measured figure.
    if (state.inputs().manual || !figures.free)
        lines << QStringLiteral("You said you checked its space.");
    else
        lines << QStringLiteral("You said you checked the installation destination.");
    return lines;
}

PreflightRow *backupRow(const PreparationState &state, const PreparationControls &controls, int highlight,
                        QWidget *parent)
{
    PreflightRow::Config config;
    config.id = QStringLiteral("backup");
    config.title = QStringLiteral("Backup");
    config.tone = backupTone(state);
    config.confirm = confirmFor(state, controls, config.id);
    config.confirmLabel = QStringLiteral("I reviewed my backup plan and know how to restore my files");
    config.highlight = highlight;
    config.summary = backupSummary(state);

    // Stays null, so the row gets no buttons, while there is no reading, when the Mac was entered
    // by hand, or when Time Machine is unavailable.
    QWidget *buttons = nullptr;
    const std::optional<TimeMachineStatus> &status = reading(state);
    if (status && status->state != State::Unavailable) {
        buttons = row(nullptr);
        // Without Time Machine set up there is nothing to start, so only the settings are offered.
        // Both branches use the id "timemachine-settings", but only one is built.
        if (status->state == State::NotConfigured) {
            addTo(buttons, new NativeButton(
                               QStringLiteral("Set Up Time Machine…"), NativeButton::Role::Secondary,
                               QStringLiteral("timemachine-settings"),
                               [controls = &controls] { controls->preflight().openTimeMachineSettings(); }, buttons));
        } else {
            const bool starting = state.inputs().startingBackup;
            auto *backUp = new NativeButton(
                starting ? QStringLiteral("Starting…") : QStringLiteral("Back Up Now"), NativeButton::Role::Secondary,
                QStringLiteral("timemachine-backup"), [controls = &controls] { controls->preflight().backUpNow(); },
                buttons);
            // Disabled both while a start is pending and while a backup runs, so a second one
            // can't be asked for here; the label changes only for the pending start.
            backUp->setEnabled(!starting && status->state != State::Running);
            addTo(buttons, backUp);
            addTo(buttons, new LinkButton(
                               QStringLiteral("Time Machine Settings…"), LinkButton::Kind::Command,
                               QStringLiteral("timemachine-settings"),
                               [controls = &controls] { controls->preflight().openTimeMachineSettings(); }, buttons));
        }
    }
    return new PreflightRow(std::move(config), makeFactColumn(backupFacts(state)), buttons, parent);
}

PreflightRow *storageRow(const PreparationState &state, const PreparationControls &controls, int highlight,
                         QWidget *parent)
{
    PreflightRow::Config config;
    config.id = QStringLiteral("storage");
    config.title = QStringLiteral("Storage");
    config.tone = storageTone(state);
    // The confirmation is offered only when the state has a storage task; otherwise the row just
    // reports its findings.
    if (state.task(config.id)) {
        config.confirm = confirmFor(state, controls, config.id);
        config.confirmLabel = QStringLiteral("I checked the installation destination’s requirements");
    }
    config.highlight = highlight;
    config.summary = storageSummary(state);
    return new PreflightRow(std::move(config), makeFactColumn(storageFacts(state)), nullptr, parent);
}

PreflightRow *appsRow(const PreparationState &state, const PreparationControls &controls, int highlight,
                      QWidget *parent)
{
    const PreparationInputs &in = state.inputs();
    PreflightRow::Config config;
    config.id = QStringLiteral("apps");
    config.title = QStringLiteral("Apps and devices");
    config.tone = Tone::Neutral;
    config.confirm = confirmFor(state, controls, config.id);
    config.confirmLabel = QStringLiteral("I reviewed these findings and checked my essential apps and devices");
    config.highlight = highlight;

    // Laid out by hand instead of with makeFactColumn, since it mixes facts with an icon, plain
    // labels, blocks for the drives and a button.
    auto *facts = new QWidget;
    auto *layout = new QVBoxLayout(facts);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::xs);
    if (const DetectedPreparationRow *peripherals = state.detected(QStringLiteral("peripherals"))) {
        auto *line = row(facts);
        static_cast<QHBoxLayout *>(line->layout())->setSpacing(Theme::Space::s);
        auto *icon = new SymbolIcon(QStringLiteral("display"), line);
        icon->setColor(Theme::Color::link);
        line->layout()->addWidget(icon);
        // Keeps the icon beside the first line when the message wraps.
        line->layout()->setAlignment(icon, Qt::AlignTop);
        // A copy, because the next step rewords it for display and the detected row is const. The
        // replacement is case-sensitive and changes every occurrence.
        QString message = peripherals->message;
        message.replace(QStringLiteral("enumeration"), QStringLiteral("information"));
        line->layout()->addWidget(makeFactLabel(Fact(message, false, QStringLiteral("detected-peripherals")), line));
        layout->addWidget(line);
    }
    // The drives are those of the Mac running the program even when another was entered by hand,
    // so the heading says whose they are.
    layout->addWidget(new ThemedLabel(
        in.manual ? QStringLiteral("Connected to this preparation Mac; these are not checks of the destination Mac.")
                  : QStringLiteral("Connected to this Mac"),
        Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, facts));
    // A missing inventory and a missing list both become an empty list: the heading and the Check
    // USB button still appear, with no drives between them.
    const QList<ExternalDisk> disks =
        in.storage ? in.storage->externalDisks.value_or(QList<ExternalDisk>{}) : QList<ExternalDisk>{};
    for (const ExternalDisk &disk : disks) {
        // Stays empty when no USB check result is held or this drive isn't in it; the presentation
        // is made either way. Reports are matched by drive id and the first match is taken.
        std::optional<RecoveryUSBReport> report;
        if (in.recoveryUSB) {
            for (const RecoveryUSBReport &drive : in.recoveryUSB->drives) {
                if (drive.id == disk.id) {
                    report = drive;
                    break;
                }
            }
        }
        const ConnectedUSBPresentation presentation =
            ConnectedUSBPresentation::make(disk, report, in.assessment.requiresOpenCore());
        auto *block = new QWidget(facts);
        auto *blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(3);
        blockLayout->addWidget(
            makeFactLabel(Fact(presentation.title, false, QStringLiteral("apps-device-") + disk.id), block));
        // The size is left off, separator included, when it is unknown.
        blockLayout->addWidget(new ThemedLabel(
            disk.name + (disk.sizeBytes ? QStringLiteral(" · ") + Formats::bytes(*disk.sizeBytes) : QString()),
            Theme::Font::supporting(), Theme::Color::text, ThemedLabel::Wrap::On, block));
        blockLayout->addWidget(new ThemedLabel(presentation.detail, Theme::Font::supporting(),
                                               Theme::Color::secondaryText, ThemedLabel::Wrap::On, block));
        layout->addWidget(block);
    }
    auto *check = new NativeButton(
        in.verifyingRecoveryUSB ? QStringLiteral("Checking…") : QStringLiteral("Check USB"),
        NativeButton::Role::Secondary, QStringLiteral("apps-check-usb"),
        [controls = &controls, offer = state.reviewedOffer()] { controls->preflight().verifyRecoveryUSB(offer); },
        facts);
    check->setEnabled(!in.verifyingRecoveryUSB);
    layout->addWidget(check, 0, Qt::AlignLeft);

    // Built without a parent, like `facts`; both are handed to the PreflightRow below.
    auto *buttons = row(nullptr);
    addTo(buttons,
          new LinkButton(
              QStringLiteral("Review Evidence & Sources"), LinkButton::Kind::Command, QStringLiteral("apps-evidence"),
              [controls = &controls] { controls->showSection(AppSection::Evidence); }, buttons));
    return new PreflightRow(std::move(config), facts, buttons, parent);
}

} // namespace corbelan::PreparationRows
