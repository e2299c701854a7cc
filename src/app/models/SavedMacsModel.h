#pragma once

#include "models/PublishedRecord.h"
#include "models/SavedMacsServices.h"
#include "models/SavedMacsState.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class AppModel;
class Executor;
class LibraryPanels;
struct MacFleetPlan;

// The saved-Macs library, the maintenance journal of this Mac and their exports, as the My Macs
// sheet shows them. Every action reports its outcome in one of the message texts below and never
// throws to a view; a failed load leaves what is shown as it was.
//
// The state is published as three records, the library (SavedMacsState), the maintenance
// journal (MaintenanceState) and the field-guide export (FieldGuideState), each with one change
// signal emitted once at the end of an action that changed it and only when it did.
//
// Main thread only: the library and the journal's loading run here; a check-in and the
// field-guide writing run on the executor and come back to the main thread through a watcher
// this object owns, so a result arriving after it is gone is dropped.
class SavedMacsModel final : public QObject
{
    Q_OBJECT

public:
    // `app` owns this model and outlives it; `now` is called on the main thread.
    SavedMacsModel(AppModel &app, SavedMacsServices services, std::shared_ptr<Executor> executor,
                   std::function<QDateTime()> now, QObject *parent = nullptr);
    ~SavedMacsModel() override;

    [[nodiscard]] const SavedMacsState &libraryState() const { return m_library.get(); }
    [[nodiscard]] const MaintenanceState &maintenanceState() const { return m_maintenance.get(); }
    [[nodiscard]] const FieldGuideState &fieldGuideState() const { return m_fieldGuides.get(); }

    [[nodiscard]] const QList<SavedMac> &savedMacs() const { return libraryState().savedMacs; }
    [[nodiscard]] const QHash<QUuid, QString> &savedMacReviews() const { return libraryState().reviews; }
    // When the saved Macs were last reviewed.
    [[nodiscard]] const std::optional<QDateTime> &savedMacReviewDate() const { return m_reviewDate; }
    [[nodiscard]] const std::optional<QString> &libraryMessage() const { return libraryState().libraryMessage; }
    [[nodiscard]] const std::optional<QString> &libraryError() const { return libraryState().libraryError; }
    [[nodiscard]] bool recordingMaintenance() const { return maintenanceState().recording; }
    [[nodiscard]] const QList<MacMaintenanceCheckin> &maintenanceChecks() const { return maintenanceState().checks; }
    [[nodiscard]] const std::optional<QString> &maintenanceMessage() const { return maintenanceState().message; }
    [[nodiscard]] bool exportingFieldGuides() const { return fieldGuideState().exporting; }
    [[nodiscard]] const std::optional<QString> &fieldGuideMessage() const { return fieldGuideState().message; }

    // Whether the shown Mac's model, macOS version and target are saved (a hand-entered Mac too).
    [[nodiscard]] bool currentMacIsSaved() const;

    // The panels of the exports; without them the exports do nothing. Not owned: the caller
    // clears them before they go.
    void setPanels(LibraryPanels *panels) { m_panels = panels; }

    // Opens the My Macs sheet with no message left from before.
    void showLibrary();
    void refreshMacLibrary();
    void loadMaintenanceHistory();
    // Gives each saved Mac the verdict label of its assessment ("Needs another look" when it
    // fails); needs the engine, which the first assessment loads.
    void reviewSavedMacs();
    // Saves the shown Mac and target under the shown Mac's name, shortened to fit a label.
    void saveCurrentMacToLibrary();
    // Shows `mac` as a hand-entered scenario with its target and closes the sheet; nothing while
    // an installer USB is being made.
    void openSavedMac(const SavedMac &mac);
    void removeSavedMac(const SavedMac &mac);
    // Reads this Mac afresh on the executor and records a check-in when something changed.
    void recordCurrentMacCheckin();
    // Builds a plan page per saved Mac, asks for a folder and writes the field guides there on
    // the executor.
    void exportOfflineFieldGuides();
    // Asks for a file and writes the library's CSV report there.
    void exportMacCollection();

signals:
    void libraryChanged(const corbelan::SavedMacsState &library);
    void maintenanceChanged(const corbelan::MaintenanceState &maintenance);
    void fieldGuidesChanged(const corbelan::FieldGuideState &fieldGuides);

private:
    struct CheckinOutcome;

    [[nodiscard]] QList<MacFleetPlan> fieldGuidePlans() const;
    void applyCheckin(const CheckinOutcome &outcome);
    // Reload and review the library without publishing, so that an action publishes once.
    void loadLibrary();
    void reviewLibrary();
    void finishExport(qsizetype count, const std::optional<QString> &folder, const std::optional<QString> &error);
    // Emits the change signal of each family that changed.
    void publish();

    AppModel &m_app;
    SavedMacsServices m_services;
    std::shared_ptr<Executor> m_executor;
    std::function<QDateTime()> m_now;
    LibraryPanels *m_panels = nullptr;

    PublishedRecord<SavedMacsState> m_library;
    PublishedRecord<MaintenanceState> m_maintenance;
    PublishedRecord<FieldGuideState> m_fieldGuides;
    std::optional<QDateTime> m_reviewDate;
};

} // namespace corbelan
