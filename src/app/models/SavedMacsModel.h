#pragma once

#include "library/MacMaintenanceCheckin.h"
#include "library/SavedMac.h"
#include "models/SavedMacsServices.h"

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
// Each published value has a getter and a change signal carrying the new value, emitted after
// the value changed. Main thread only: the library and the journal's loading run here; a
// check-in and the field-guide writing run on the executor and come back to the main thread
// through a watcher this object owns, so a result arriving after it is gone is dropped.
class SavedMacsModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kEngineNotReady = "Compatibility data isn't ready yet. Try checking this Mac again.";

    // `app` owns this model and outlives it; `now` is called on the main thread.
    SavedMacsModel(AppModel &app, SavedMacsServices services, std::shared_ptr<Executor> executor,
                   std::function<QDateTime()> now, QObject *parent = nullptr);
    ~SavedMacsModel() override;

    [[nodiscard]] const QList<SavedMac> &savedMacs() const { return m_savedMacs; }
    [[nodiscard]] const QHash<QUuid, QString> &savedMacReviews() const { return m_reviews; }
    [[nodiscard]] const std::optional<QDateTime> &savedMacReviewDate() const { return m_reviewDate; }
    [[nodiscard]] const std::optional<QString> &libraryMessage() const { return m_libraryMessage; }
    [[nodiscard]] const std::optional<QString> &libraryError() const { return m_libraryError; }
    [[nodiscard]] bool recordingMaintenance() const { return m_recordingMaintenance; }
    [[nodiscard]] const QList<MacMaintenanceCheckin> &maintenanceChecks() const { return m_checks; }
    [[nodiscard]] const std::optional<QString> &maintenanceMessage() const { return m_maintenanceMessage; }
    [[nodiscard]] bool exportingFieldGuides() const { return m_exportingFieldGuides; }
    [[nodiscard]] const std::optional<QString> &fieldGuideMessage() const { return m_fieldGuideMessage; }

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
    void savedMacsChanged(const QList<corbelan::SavedMac> &savedMacs);
    void savedMacReviewsChanged(const QHash<QUuid, QString> &reviews);
    void libraryMessageChanged(const std::optional<QString> &message);
    void libraryErrorChanged(const std::optional<QString> &error);
    void recordingMaintenanceChanged(bool recording);
    void maintenanceChecksChanged(const QList<corbelan::MacMaintenanceCheckin> &checks);
    void maintenanceMessageChanged(const std::optional<QString> &message);
    void exportingFieldGuidesChanged(bool exporting);
    void fieldGuideMessageChanged(const std::optional<QString> &message);

private:
    struct CheckinOutcome;

    [[nodiscard]] QList<MacFleetPlan> fieldGuidePlans() const;
    void applyCheckin(const CheckinOutcome &outcome);

    void publishSavedMacs(const QList<SavedMac> &savedMacs);
    void publishReviews(const QHash<QUuid, QString> &reviews);
    void publishLibraryMessage(const std::optional<QString> &message);
    void publishLibraryError(const std::optional<QString> &error);
    void publishRecordingMaintenance(bool recording);
    void publishChecks(const QList<MacMaintenanceCheckin> &checks);
    void publishMaintenanceMessage(const std::optional<QString> &message);
    void publishExportingFieldGuides(bool exporting);
    void publishFieldGuideMessage(const std::optional<QString> &message);

    AppModel &m_app;
    SavedMacsServices m_services;
    std::shared_ptr<Executor> m_executor;
    std::function<QDateTime()> m_now;
    LibraryPanels *m_panels = nullptr;

    QList<SavedMac> m_savedMacs;
    QHash<QUuid, QString> m_reviews;
    std::optional<QDateTime> m_reviewDate;
    std::optional<QString> m_libraryMessage;
    std::optional<QString> m_libraryError;
    bool m_recordingMaintenance = false;
    QList<MacMaintenanceCheckin> m_checks;
    std::optional<QString> m_maintenanceMessage;
    bool m_exportingFieldGuides = false;
    std::optional<QString> m_fieldGuideMessage;
};

} // namespace corbelan
