#pragma once

#include "models/SharePicking.h"

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corbelan {

// One offer of the phone plan to the share picker: a private folder ("Corbelan-share-" and a
// UUID, mode 700) in the temporary folder holding the page (mode 600), shown in a picker until
// the user chose and the service reported, or dismissed it. The folder is removed when the
// session finishes, and at the latest when the program quits, since a service that never
// reports back would otherwise leave it behind.
//
// The table of open sessions is their only owner: a session lives from show() until it
// finishes. Main thread only.
class PhoneShareSession final : public QObject, private SharePickerEvents
{
    Q_OBJECT

public:
    // Reports progress (message) and the outcome (error) to the planner.
    using Completion = std::function<void(const std::optional<QString> &message, const std::optional<QString> &error)>;

    static constexpr const char *kChooseMessage = "Choose a service to send the offline plan.";
    static constexpr const char *kCancelledMessage = "Sharing cancelled. You can share again or save a copy.";
    static constexpr const char *kMessagesWarning =
        "Messages may not deliver this offline HTML file. If it doesn't arrive, use AirDrop or Save Plan to File.";
    static constexpr const char *kSharedMessage =
        "Shared with the selected app. Check it arrived on your phone before restarting.";
    // Followed by the page's path.
    static constexpr const char *kNoFileManagerPrefix =
        "No file manager could be opened on this system. Until Tessary quits, the plan is at ";
    static constexpr const char *kFailedPrefix =
        "The service couldn’t share the plan. Try another service or Save a Copy. ";

    // Creates the folder and writes the page. Throws (FileError, PlanExportError) and leaves no
    // folder when either fails, including a page that is empty or over 2,097,152 bytes.
    PhoneShareSession(const QString &html, const QString &name, Completion completion,
                      std::unique_ptr<SharePicking> picker, const QString &temporaryFolder = QDir::tempPath());
    ~PhoneShareSession() override;

    [[nodiscard]] const QUuid &id() const { return m_id; }
    [[nodiscard]] const QString &directory() const { return m_directory; }
    [[nodiscard]] const QString &file() const { return m_file; }

    // Registers the session and opens the picker next to `anchor`. Ownership passes to the
    // table of open sessions.
    static void show(std::unique_ptr<PhoneShareSession> session, QWidget *anchor);
    // Closes the first open picker in which no service was chosen; false when there is none.
    static bool dismissOpenPicker();
    // Sessions still open.
    [[nodiscard]] static qsizetype openCount();

private:
    void servicesOffered() override;
    void serviceChosen(const std::optional<QString> &title) override;
    void shared() override;
    void shareFailed(const QString &reason, bool userCancelled) override;
    void serviceUnavailable() override;

    void finish(const std::optional<QString> &message, const std::optional<QString> &error);
    void removeDirectory() const;

    QUuid m_id = QUuid::createUuid();
    QString m_directory;
    QString m_file;
    std::unique_ptr<SharePicking> m_picker;
    std::optional<QString> m_service;
    Completion m_completion;
    bool m_finished = false;
};

} // namespace corbelan
