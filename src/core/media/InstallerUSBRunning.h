#pragma once

#include "media/InstallerUSBParser.h"
#include "media/InstallerUSBResult.h"
#include "media/InstallerUSBTarget.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class ToolRunning;

// One privileged installer-USB run as the creation flow follows it. The completion is called
// exactly once, on any thread; the getters, stop() and cleanUp() may be called from the main
// thread while it runs.
class InstallerUSBRun
{
public:
    using Completion = std::function<void(const InstallerUSBResult &result)>;

    virtual ~InstallerUSBRun() = default;

    virtual void start(const QString &installerApp, const InstallerUSBTarget &target, Completion completion) = 0;
    // Asks the running script to stop; the run then ends through its completion.
    virtual void stop() = 0;
    // Removes the run's files, or only asks a run still going to stop.
    virtual void cleanUp() = 0;

    [[nodiscard]] virtual bool isFinished() const = 0;
    [[nodiscard]] virtual InstallerUSBProgress progress() const = 0;
    // The script passed its root checks.
    [[nodiscard]] virtual bool authorized() const = 0;
    [[nodiscard]] virtual std::optional<QString> logText() const = 0;
};

// Makes the runs. makeRun() throws Error when the run's progress files cannot be made.
class InstallerUSBRunning
{
public:
    virtual ~InstallerUSBRunning() = default;

    [[nodiscard]] virtual std::shared_ptr<InstallerUSBRun> makeRun() const = 0;
    // Why no run can start on this system, said before one is asked for; nothing where one can.
    [[nodiscard]] virtual std::optional<QString> unavailableReason() const { return std::nullopt; }
};

// The root script behind macOS's administrator prompt (osascript), polled every 0.4 s.
class PrivilegedInstallerUSBRunning final : public InstallerUSBRunning
{
public:
    static constexpr double kPollSeconds = 0.4;

    PrivilegedInstallerUSBRunning(QString temporaryFolder, std::shared_ptr<const ToolRunning> runner);

    [[nodiscard]] std::shared_ptr<InstallerUSBRun> makeRun() const override;

private:
    QString m_temporaryFolder;
    std::shared_ptr<const ToolRunning> m_runner;
};

// A system without macOS's administrator prompt: every run ends at once, before anything is
// written or any tool runs, as one that could not start.
class UnavailableInstallerUSBRunning final : public InstallerUSBRunning
{
public:
    static inline const QString kUnavailable = QStringLiteral(
        "This system has no macOS administrator prompt, so Tessary can’t run Apple’s installer tool here.");

    [[nodiscard]] std::shared_ptr<InstallerUSBRun> makeRun() const override;
    [[nodiscard]] std::optional<QString> unavailableReason() const override { return kUnavailable; }

    // The privileged runs where osascript exists, this one elsewhere.
    [[nodiscard]] static std::shared_ptr<const InstallerUSBRunning> forThisSystem(
        std::shared_ptr<const ToolRunning> runner);
};

} // namespace corbelan
