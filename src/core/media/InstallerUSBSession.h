#pragma once

#include "media/InstallerUSBParser.h"
#include "media/InstallerUSBResult.h"
#include "media/InstallerUSBScript.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class ToolRunning;

// One privileged installer-USB run. Owns a private folder ("Tessary-USB-<UUID>", 0700) holding
// the log and status files (0600) and, once stop() is called, the cancel file; asks macOS for
// administrator rights, then follows the detached root script only through those files until a
// result line is written, the script never reports back, or it dies without a result.
//
// Threads: start() returns at once; the launcher and the polling run through the runtime's
// dispatch (a pool thread by default), where the completion is called exactly once. The getters,
// stop() and cleanUp() may be called from any thread while it runs. A session is used once.
class InstallerUSBSession final
{
public:
    using Launcher = std::function<InstallerUSBLaunch(const QString &appleScript, const QString &script)>;
    using Completion = std::function<void(const InstallerUSBResult &)>;

    // What the run needs of the system; tests replace the waiting and the process probe so that
    // no test sleeps.
    struct Runtime
    {
        std::function<void(std::function<void()>)> dispatch; // runs the work off the caller's thread
        std::function<void(double seconds)> sleep;
        std::function<bool(qint32 pid)> isAlive; // false only when no such process exists
        qint32 ownerPID = 0;
        quint32 ownerUID = 0;

        [[nodiscard]] static Runtime standard();
    };

    static inline const QString kAlreadyStarted = QStringLiteral("This USB session has already started.");
    static inline const QString kFilesFailed = QStringLiteral("Tessary couldn’t prepare its progress files.");
    static inline const QString kNoReport =
        QStringLiteral("The privileged step didn’t report back, so nothing was erased.");
    static inline const QString kEndedUnexpectedly =
        QStringLiteral("The privileged installer process ended unexpectedly without confirmation. The USB may be "
                       "incomplete; check it before reuse.");
    static inline const QString kNotReady =
        QStringLiteral("Apple’s tool exited without saying the installer was ready.");
    static inline const QString kToolError = QStringLiteral("Apple’s tool reported an error.");
    static inline const QString kOverTime =
        QStringLiteral("The privileged installer process didn’t finish within its time limits, so Tessary asked it to "
                       "stop. The USB may be incomplete; check it before reuse.");
    static inline const QString kPromptFailed = QStringLiteral("macOS’s authorization prompt couldn’t be opened.");
    static inline const QString kNotAuthorized = QStringLiteral("macOS didn’t authorize the request.");
    static inline const QString kOsascript = QStringLiteral("/usr/bin/osascript");

    // Polling without a WRAPPER line gives up after this much polling.
    static constexpr double kReportLimitSeconds = 15;
    // Added to the script's own erase and installer limits before a live process is given up on:
    // its checks are bounded too (30 s each), so a process still "alive" after that is not ours.
    static constexpr double kCheckAllowanceSeconds = 900;
    // After giving up, how long the folder is kept for a script that may still start or stop.
    static constexpr double kSettleSeconds = 120;

    // Creates the folder and the two empty files in `temporaryFolder`. Throws Error(kFilesFailed).
    explicit InstallerUSBSession(const QString &temporaryFolder, Runtime runtime = Runtime::standard());
    // Removes the folder when a result was recorded and no script may still use it.
    ~InstallerUSBSession();
    InstallerUSBSession(const InstallerUSBSession &) = delete;
    InstallerUSBSession &operator=(const InstallerUSBSession &) = delete;

    void start(const QString &installerApp, const InstallerUSBTarget &target, const InstallerUSBScript::Tools &tools,
               const Launcher &launcher, double pollInterval, Completion completion);
    // Creates the cancel file that the script polls; a failure is ignored.
    void stop();
    // Removes the folder; while the script may still run, only asks it to stop and removes the
    // folder once it is gone.
    void cleanUp();

    [[nodiscard]] bool isFinished() const;
    [[nodiscard]] InstallerUSBProgress progress() const;
    [[nodiscard]] bool authorized() const;
    [[nodiscard]] std::optional<QString> logText() const;

    [[nodiscard]] QString directory() const;
    [[nodiscard]] QString logPath() const;
    [[nodiscard]] QString statusPath() const;
    [[nodiscard]] QString cancelPath() const;

    // The outcome the status lines decide (the first deciding RESULT line wins), or none yet.
    [[nodiscard]] static std::optional<InstallerUSBResult> outcomeFromStatus(const QString &status, const QString &log);
    // The last non-blank log line, trimmed; kToolError when there is none.
    [[nodiscard]] static QString lastLogLine(const QString &log);
    // The script's process id from the first WRAPPER line: a positive 32-bit decimal, else none.
    [[nodiscard]] static std::optional<qint32> wrapperPID(const QString &status);

    // Runs osascript -e through `runner` (the real process runner when null) and reads how the
    // administrator prompt ended.
    [[nodiscard]] static Launcher osascriptLauncher(std::shared_ptr<const ToolRunning> runner = nullptr);

    // The files and the result, shared with the background run; defined in the .cpp.
    struct State;

private:
    std::shared_ptr<State> m_state;
    Runtime m_runtime;
};

} // namespace corbelan
