#pragma once

#include "media/AppleFullInstaller.h"
#include "media/AppleInstallerDownloadStatus.h"
#include "media/AppleToolProcess.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace corbelan {

// Downloads one full macOS installer into /Applications with Apple's softwareupdate, one run at
// a time, under the watchdog. Whether a complete installer exists afterwards is for the
// verification to decide: Completed only means the tool exited with 0. Call it from the owner's
// thread; events arrive there through the delivery.
class AppleInstallerFetch final
{
public:
    struct Event
    {
        enum class Kind { Status, Failed, Completed, Cancelled };

        Kind kind = Kind::Status;
        AppleInstallerDownloadStatus status; // Status only
        QString reason;                      // Failed only

        [[nodiscard]] static Event progress(const AppleInstallerDownloadStatus &status)
        {
            return {Kind::Status, status, {}};
        }
        [[nodiscard]] static Event failed(QString reason) { return {Kind::Failed, {}, std::move(reason)}; }
        [[nodiscard]] static Event completed() { return {Kind::Completed, {}, {}}; }
        [[nodiscard]] static Event cancelled() { return {Kind::Cancelled, {}, {}}; }

        bool operator==(const Event &) const = default;
    };

    using EventHandler = std::function<void(const Event &)>;

    static inline const QString kExecutable = QStringLiteral("/usr/sbin/softwareupdate");
    static constexpr qsizetype kDiagnosticCharacters = 16384;

    explicit AppleInstallerFetch(AppleToolProcess::Delivery delivery, QString executable = kExecutable,
                                 AppleToolProcess::Timing timing = AppleToolProcess::Timing::download());

    [[nodiscard]] bool isRunning() const { return m_tool.isRunning(); }

    // False, and nothing runs, for a version that is malformed or not offered in `available`, while
    // a run is active, or when the tool cannot be launched. A Status event follows every output
    // line and every tick; then exactly one of Completed, Failed or Cancelled.
    [[nodiscard]] bool start(const QString &version, const QList<AppleFullInstaller> &available, EventHandler onEvent);
    void cancel() { m_tool.cancel(); }

    // The last run's recent output, then its exit summary; for the diagnostics log.
    [[nodiscard]] QString diagnostic() const { return m_run->diagnostic; }
    [[nodiscard]] AppleInstallerDownloadStatus state() const { return m_run->state; }

private:
    struct Run
    {
        QString diagnostic;
        AppleInstallerDownloadStatus state;
    };

    AppleToolProcess m_tool;
    // Shared with the tool's handler, which holds it weakly.
    std::shared_ptr<Run> m_run = std::make_shared<Run>();
};

} // namespace corbelan
