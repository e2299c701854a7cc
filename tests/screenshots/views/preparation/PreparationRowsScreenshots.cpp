/*
 * Draws two preparation rows, each alone in a column of its own. A row is made without a parent,
 * put into the state wanted, and then handed to a local helper that lays it out, saves it and lets
 * it go. Both rows of one appearance share the same controls.
 */
#include "CanvasColumn.h"
#include "app/design/DesignTesting.h"
#include "app/views/preparation/ControlsTesting.h"
#include "app/views/preparation/PreparationRowsTesting.h"
#include "design/DisclosureButton.h"
#include "screenshots/Screenshots.h"
#include "views/preparation/PreparationRows.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The storage row with its details open and the backup row while Time Machine backs up, 620 wide:
// preparation-storage-confirmed-details-*.png and preparation-backup-running-*.png.
TEST(PreparationRows, StorageDetailsAndBackupRunning)
{
    const ReducedMotionScope reducedMotion;
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        ProgramControls program;
        // The column's layout gives the row a parent, so the row is deleted with the column when
        // this returns. Callers must not touch the row afterwards.
        const auto keep = [dark](PreflightRow *row, const QString &name) {
            CanvasColumn column(dark, 620);
            column.layout()->addWidget(row);
            column.layout()->addStretch();
            column.keep(inAppearance(name, dark));
        };
        PreflightRow *storage = PreparationRows::storageRow(PreparationState(storageScene()), program.controls, 0);
        // Opened before the row is handed over, because keep measures the height and the details
        // have to count towards it.
        storage->findChild<DisclosureButton *>(QStringLiteral("details-storage"))->activate();
        keep(storage, QStringLiteral("preparation-storage-confirmed-details"));

        PreparationInputs in = rowInputs();
        TimeMachineStatus running = timeMachineAt(TimeMachineStatus::State::Running);
        running.runningPercent = 0.426;
        TimeMachineDestination destination;
        destination.name = QStringLiteral("Backups");
        destination.kind = TimeMachineDestination::Kind::Local;
        destination.mountPoint = QStringLiteral("/Volumes/Backups");
        destination.encrypted = true;
        destination.bytesAvailable = 812'400'000'000;
        destination.isCurrent = true;
        // The destination is complete by this point; changes made to the local one later would not
        // reach the list.
        running.destinations = {destination};
        running.localSnapshotCount = 3;
        in.timeMachine = running;
        keep(PreparationRows::backupRow(PreparationState(in), program.controls, 0),
             QStringLiteral("preparation-backup-running"));
    }
}

} // namespace
} // namespace corbelan::testing
