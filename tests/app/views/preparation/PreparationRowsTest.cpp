/*
 * Checks the wording, tones and controls of the preparation rows. The first tests fill a
 * `PreparationInputs`, wrap it in a `PreparationState` and compare the facts and tone derived from
 * it, with no widgets involved. The widget tests build real rows from such a state together with a
 * running program's controls. The two are separate: the state decides what a row shows at first,
 * while activating a button acts on the program's planner or preflight model. The remaining tests
 * cover the confirmation texts, the area titles and symbols, and the progress bar's arithmetic.
 */
#include "views/preparation/PreparationRows.h"
#include "views/preparation/PreparationAreaText.h"

#include "ControlsTesting.h"
#include "PreparationRowsTesting.h"
#include "PreparationTesting.h"
#include "app/models/ModelTesting.h"

#include "design/DisclosureButton.h"
#include "design/NativeButton.h"
#include "design/StatusGlyph.h"
#include "design/SymbolIcon.h"
#include "foundation/EnumTable.h"
#include "models/PlannerModel.h"
#include "models/PreflightModel.h"

#include <QLabel>

#include <QTimeZone>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::kRowsNow;
using testing::rowInputs;
using testing::storageScene;
using testing::timeMachineAt;

// Reduces facts to their wording, in order, so a whole list can be compared at once; ids and tones
// are checked separately where they matter.
QStringList texts(const QList<Fact> &facts)
{
    QStringList out;
    for (const Fact &fact : facts)
        out << fact.text;
    return out;
}

TEST(PreparationRowsBackup, ToneAndFacts)
{
    PreparationInputs in = rowInputs();
    // With no Time Machine status in the inputs yet, the row is neutral and says it is checking,
    // rather than warning about a missing backup.
    EXPECT_EQ(PreparationRows::backupTone(PreparationState(in)), Tone::Neutral);
    EXPECT_EQ(texts(PreparationRows::backupFacts(PreparationState(in))), QStringList{"Checking Time Machine…"});

    TimeMachineStatus running = timeMachineAt(TimeMachineStatus::State::Running);
    // Thirty days old is stale, and the running backup does not hide that: the tone stays Caution
    // while the first fact reports progress. The fraction 0.426 is rounded to 43%.
    running.lastBackup = kRowsNow.addDays(-30);
    running.runningPercent = 0.426;
    running.localSnapshotCount = 1;
    in.timeMachine = running;
    in.backupMessage = QStringLiteral("Time Machine started a backup.");
    const PreparationState state(in);
    EXPECT_EQ(PreparationRows::backupTone(state), Tone::Caution) << "freshness comes before running";
    const QList<Fact> facts = PreparationRows::backupFacts(state);
    // One fact each for the status, the local snapshots and the message, in that order.
    ASSERT_EQ(facts.size(), 3);
    EXPECT_EQ(facts[0], Fact(QStringLiteral("Backing up now — 43%."), false, QStringLiteral("timemachine-status"),
                             Tone::Caution));
    EXPECT_EQ(facts[1].text,
              "1 local snapshot on this Mac. They live on the same disk, so they don’t replace a backup.");
    EXPECT_EQ(facts[2].id, QStringLiteral("timemachine-message"));

    // Without a percentage the sentence drops the number. With the last backup an hour old the
    // tone turns Positive, although the backup is still running.
    running.runningPercent.reset();
    running.lastBackup = kRowsNow.addSecs(-3600);
    running.localSnapshotCount = 0;
    in.timeMachine = running;
    EXPECT_EQ(PreparationRows::backupFacts(PreparationState(in)).first().text, "Backing up now.");
    EXPECT_EQ(PreparationRows::backupTone(PreparationState(in)), Tone::Positive);

    TimeMachineStatus failed = timeMachineAt(TimeMachineStatus::State::Configured);
    failed.lastAttemptFailed = true;
    in.timeMachine = failed;
    EXPECT_EQ(PreparationRows::backupTone(PreparationState(in)), Tone::Caution);
    // The failed attempt and the message are still in the inputs. A Mac entered by hand must
    // ignore both, since they describe the Mac the program runs on: neutral tone and a single
    // sentence.
    in.manual = true;
    EXPECT_EQ(PreparationRows::backupTone(PreparationState(in)), Tone::Neutral);
    EXPECT_EQ(texts(PreparationRows::backupFacts(PreparationState(in))),
              QStringList{"Time Machine is checked only on the Mac running Tessary."});

    in.manual = false;
    TimeMachineStatus unavailable;
    unavailable.limitation = QStringLiteral("tmutil needs Full Disk Access.");
    in.timeMachine = unavailable;
    // The message left from earlier would add a second fact, so it is cleared to let the
    // limitation stand alone.
    in.backupMessage.reset();
    EXPECT_EQ(texts(PreparationRows::backupFacts(PreparationState(in))), QStringList{"tmutil needs Full Disk Access."});
}

// One row of inputs for the storage tone. `free` is the startup disk's available bytes, and
// `below` adds a detected row marked as below Apple's reference.
struct StorageToneCase
{
    const char *name;
    qint64 free;
    bool onTarget;
    bool manual;
    bool below;
    Tone expected;
};

TEST(PreparationRowsStorage, ToneFactsAndSummary)
{
    constexpr qint64 size = 15'000'000'000;
    // The installer is 15 GB, so Positive starts at exactly 30 GB free and one byte less gives
    // Info. With 150 GB free the other conditions still win: `onTarget` gives Info, `manual` gives
    // Neutral, and `below` gives Caution even over `manual`.
    const StorageToneCase cases[] = {
        {"exactly-twice", 2 * size, false, false, false, Tone::Positive},
        {"twice-minus-one", 2 * size - 1, false, false, false, Tone::Info},
        {"on-target", 10 * size, true, false, false, Tone::Info},
        {"manual", 10 * size, false, true, false, Tone::Neutral},
        {"manual-below", 10 * size, false, true, true, Tone::Caution},
        {"below-with-room", 10 * size, false, false, true, Tone::Caution},
    };
    for (const StorageToneCase &c : cases) {
        // Fresh inputs for each case, so a flag set for one cannot leak into the next.
        PreparationInputs in = rowInputs();
        in.storage = StorageInventory{};
        in.storage->startupAvailableBytes = c.free;
        in.installers = {testing::localInstaller(QStringLiteral("15.1"), size)};
        if (c.onTarget)
            in.assessment.currentOs = 15;
        in.manual = c.manual;
        if (c.below)
            in.document.detectedPreparation.rows = {testing::detectedRow(
                QStringLiteral("storage"), QStringLiteral("Low"), QStringLiteral("below-reference"))};
        EXPECT_EQ(PreparationRows::storageTone(PreparationState(in)), c.expected) << c.name;
    }

    PreparationInputs in = rowInputs();
    in.manual = true;
    // By hand there is no measurement to quote, so the summary says so and then repeats the
    // person's own confirmation.
    EXPECT_EQ(PreparationRows::storageSummary(PreparationState(in)),
              (QStringList{"Tessary can’t check the Mac you’re installing on.", "You said you checked its space."}));

    in.manual = false;
    in.storage = StorageInventory{};
    // Sizes are written in decimal units: 912,500,000 bytes reads as 912.5 MB. That is less than
    // the 15 GB installer, which brings out the warning about needing more space.
    in.storage->startupAvailableBytes = 912'500'000;
    // An explicitly empty list, which the last fact reports as no external drive connected.
    in.storage->externalDisks = QList<ExternalDisk>{};
    in.installers = {testing::localInstaller(QStringLiteral("15.1"), size)};
    in.document.detectedPreparation.rows = {
        testing::detectedRow(QStringLiteral("storage"), QStringLiteral("Low"), QStringLiteral("below-reference"))};
    const PreparationState state(in);
    // The summary is a shorter form of the facts: free space and the reference warning share one
    // sentence, followed by the confirmation.
    EXPECT_EQ(PreparationRows::storageSummary(state),
              (QStringList{"912.5 MB free on this Mac. That’s below Apple’s reference.",
                           "You said you checked the installation destination."}));
    EXPECT_EQ(texts(PreparationRows::storageFacts(state)),
              (QStringList{"Low", "Below Apple’s 35.5 GB Big Sur reference. Review the requirements.",
                           "912.5 MB free; the installer is 15 GB. More space may be needed to download and unpack it.",
                           "No external drive connected."}));
}

// A Mac entered by hand cannot be measured, but the drives and shares around this Mac are still
// where its kit or installer would go.
TEST(PreparationRows, AHandEnteredMacStillListsTheDrivesAroundThisMac)
{
    PreparationInputs in = storageScene();
    in.manual = true;
    const QStringList facts = texts(PreparationRows::storageFacts(PreparationState(in)));
    // `value` gives an empty string for a missing index, so a list that is too short fails the
    // expectations instead of stopping the program.
    EXPECT_EQ(facts.value(0), QStringLiteral("Storage is checked only on the Mac running Tessary."));
    EXPECT_EQ(facts.size(), 3) << facts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(facts.value(1).startsWith(QStringLiteral("SanDisk Ultra")));
    EXPECT_EQ(facts.value(2), QStringLiteral("Network share: Backups on nas.local · Time Machine destination."));
}

TEST(PreparationRowsWidgets, ConfirmedStorageRowShowsDetailsOnRequest)
{
    // Declared before the row, so the program and the controls the row was built with are still
    // there when the row is destroyed.
    testing::ProgramControls program;
    std::unique_ptr<PreflightRow> row(
        PreparationRows::storageRow(PreparationState(storageScene()), program.controls, 0));
    // `isVisible` is false for a child of a window that was never shown, so the visibility checks
    // below mean something only after this.
    row->show();
    auto *fit = row->findChild<QLabel *>(QStringLiteral("storage-installer-fit"));
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->text().toStdString(),
              "Room to download and unpack the 15.2 GB installer. Installing has its own space needs.");
    EXPECT_FALSE(fit->isVisible()) << "a confirmed row shows its summary instead";
    EXPECT_TRUE(row->findChild<QWidget *>(QStringLiteral("summary-storage"))->isVisible());
    auto *details = row->findChild<DisclosureButton *>(QStringLiteral("details-storage"));
    ASSERT_NE(details, nullptr);
    // The details open over an unchanged confirmation: the fact becomes visible without the row
    // having to be unconfirmed.
    details->activate();
    EXPECT_TRUE(fit->isVisible());

    auto *confirm = row->findChild<NativeButton *>(QStringLiteral("task-storage"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->title(), "Confirmed ✓");
    EXPECT_EQ(confirm->accessibleName(), "Undo confirmation: I checked the installation destination’s requirements");
    PlannerModel &planner = *program.program.model().planner();
    // The row was drawn as confirmed from the scene, not from the program's plan. Setting the same
    // answer in the plan first makes the undo a real change from true to false.
    planner.setCheck(QStringLiteral("storage"), true);
    confirm->activate();
    // The fallback is true, so a missing entry fails here: the undo must have stored an explicit
    // false.
    EXPECT_FALSE(planner.document().progress.checks.value(QStringLiteral("storage"), true))
        << "the answer is written to the program's plan";
    // The same button and row update in place. Once unconfirmed, the summary goes away and the
    // glyph returns to the tone that the storage itself earns.
    EXPECT_EQ(confirm->title(), "Confirm destination space");
    EXPECT_EQ(row->findChild<StatusGlyph *>()->tone(), Tone::Positive) << "the row's own tone: the installer fits";
    EXPECT_FALSE(row->findChild<QWidget *>(QStringLiteral("summary-storage"))->isVisible());
}

TEST(PreparationRowsWidgets, StorageRowWithoutTaskHasNoConfirmation)
{
    PreparationInputs in = storageScene();
    // The confirmation belongs to a checklist task; with an empty checklist there is nothing to
    // answer, so the row has no such button.
    in.document.checklist.clear();
    testing::ProgramControls program;
    std::unique_ptr<PreflightRow> row(PreparationRows::storageRow(PreparationState(in), program.controls, 0));
    EXPECT_EQ(row->findChild<NativeButton *>(QStringLiteral("task-storage")), nullptr);
}

TEST(PreparationRowsWidgets, BackupAndAppsControls)
{
    PreparationInputs in = rowInputs();
    TimeMachineStatus running = timeMachineAt(TimeMachineStatus::State::Running);
    running.runningPercent = 0.426;
    in.timeMachine = running;
    in.storage = storageScene().storage;
    // Confirmed, yet the status must stay visible: unlike the storage row, the backup row does not
    // fold its facts behind a summary.
    in.document.progress.checks[QStringLiteral("backup")] = true;
    testing::ProgramControls program;
    PreflightModel &preflight = program.program.preflight();
    std::unique_ptr<PreflightRow> backup(PreparationRows::backupRow(PreparationState(in), program.controls, 0));
    backup->show();
    auto *status = backup->findChild<QLabel *>(QStringLiteral("timemachine-status"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible()) << "a confirmed backup row keeps its facts";
    auto *backUp = backup->findChild<NativeButton *>(QStringLiteral("timemachine-backup"));
    ASSERT_NE(backUp, nullptr);
    EXPECT_FALSE(backUp->isEnabled()) << "a backup runs";
    EXPECT_EQ(backup->findChild<NativeButton *>(QStringLiteral("task-backup"))->title(), "Backup Plan Reviewed ✓");

    // A new row is built from the changed inputs, now without a running backup, and its button
    // must be enabled.
    in.timeMachine = timeMachineAt(TimeMachineStatus::State::Configured);
    std::unique_ptr<PreflightRow> idle(PreparationRows::backupRow(PreparationState(in), program.controls, 0));
    auto *idleBackUp = idle->findChild<NativeButton *>(QStringLiteral("timemachine-backup"));
    ASSERT_NE(idleBackUp, nullptr);
    EXPECT_TRUE(idleBackUp->isEnabled());
    // Shown to be false first, so that true after the press can only come from the press. The same
    // pattern guards the drive check below.
    ASSERT_FALSE(preflight.startingBackup());
    idleBackUp->activate();
    EXPECT_TRUE(preflight.startingBackup()) << "Time Machine is asked for a backup";

    std::unique_ptr<PreflightRow> apps(PreparationRows::appsRow(PreparationState(in), program.controls, 0));
    auto *device = apps->findChild<QLabel *>(QStringLiteral("apps-device-disk4"));
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isEnabled());
    auto *check = apps->findChild<NativeButton *>(QStringLiteral("apps-check-usb"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isEnabled());
    ASSERT_FALSE(preflight.verifyingRecoveryUSB());
    check->activate();
    EXPECT_TRUE(preflight.verifyingRecoveryUSB()) << "the connected drives are checked";

    // Set in the inputs by hand; the row's disabled button and its title follow the state it was
    // built from.
    in.verifyingRecoveryUSB = true;
    std::unique_ptr<PreflightRow> scanning(PreparationRows::appsRow(PreparationState(in), program.controls, 0));
    auto *checking = scanning->findChild<NativeButton *>(QStringLiteral("apps-check-usb"));
    EXPECT_FALSE(checking->isEnabled());
    EXPECT_EQ(checking->title(), "Checking…");
}

TEST(PreparationRowsWidgets, ConfirmationWording)
{
    // Backup has its own wording both ways. For the other ids listed, the accessible label is the
    // task's label alone when unconfirmed, and gains an undo prefix when confirmed, because the
    // visible title does not say that activating it takes the answer back.
    const struct
    {
        const char *id;
        bool confirmed;
        const char *title;
        const char *label;
    } cases[] = {
        {"backup", false, "Confirm Backup Plan", "Confirm Backup Plan. L"},
        {"backup", true, "Backup Plan Reviewed ✓", "Backup plan reviewed; activate to undo. L"},
        {"storage", false, "Confirm destination space", "L"},
        {"storage", true, "Confirmed ✓", "Undo confirmation: L"},
        {"apps", true, "Reviewed ✓", "Undo confirmation: L"},
        {"kit", false, "Mark reviewed", "L"},
        {"kit", true, "Confirmed ✓", "Undo confirmation: L"},
    };
    for (const auto &c : cases) {
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(PreflightRow::confirmTitle(id, c.confirmed), QString::fromUtf8(c.title)) << c.id;
        EXPECT_EQ(PreflightRow::confirmAccessibleLabel(id, c.confirmed, QStringLiteral("L")),
                  QString::fromUtf8(c.label))
            << c.id;
    }
}

TEST(PreparationAreas, TitlesAndDrawableSymbols)
{
    const QStringList titles{"Backup", "Storage", "Recovery", "Apps & Devices", "Installation"};
    QStringList seen;
    // Walks the area table instead of a list kept here, so an area added, removed or moved there
    // shows up as a difference from the expected titles, and one without a symbol fails by name.
    for (const auto &[area, raw] : preparationAreaTable().entries()) {
        seen << preparationAreaTitle(area);
        SymbolIcon icon(preparationAreaSymbol(area));
        EXPECT_TRUE(icon.hasSymbol()) << raw.toStdString();
    }
    EXPECT_EQ(seen, titles);
}

TEST(PreparationWidgets, DeterminateProgressKeepsWithinItsTotal)
{
    const struct
    {
        double value;
        double total;
        // The bar counts in thousandths of the total: 50 of 200 is 250. Values beyond the total
        // stop at 1000, negative ones at 0, and a total of zero gives 0 rather than a division by
        // it.
        int expected;
    } cases[] = {{0.426, 1, 426}, {50, 200, 250}, {3, 2, 1000}, {-1, 2, 0}, {1, 0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DeterminateProgress(c.value, c.total).value(), c.expected) << c.value << "/" << c.total;
}

} // namespace
} // namespace corbelan
