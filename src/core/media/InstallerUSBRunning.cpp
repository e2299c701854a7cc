/*
 * Supplies installer-USB runs in two forms: one forwards to an InstallerUSBSession, the other ends
 * at once because nothing can be launched here. A caller gets the factory that fits from
 * forThisSystem(), asks it for a run with makeRun(), and then follows that run through the shared
 * interface. A session accepts a single start, so another attempt needs another run.
 */
#include "InstallerUSBRunning.h"

#include "media/InstallerUSBScript.h"
#include "media/InstallerUSBSession.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace corbelan {
namespace {

class SessionRun final : public InstallerUSBRun
{
public:
    // Building the session creates its private folder with the log and status files, so an Error
    // thrown there leaves through makeRun().
    SessionRun(const QString &folder, std::shared_ptr<const ToolRunning> runner)
        : m_session(folder)
        , m_runner(std::move(runner))
    {
    }

    void start(const QString &installerApp, const InstallerUSBTarget &target, Completion completion) override
    {
        // Default Tools keep the root-owner and Apple-signature checks switched on. The runner
        // only carries osascript; the script itself runs detached from it.
        m_session.start(installerApp, target, InstallerUSBScript::Tools(),
                        InstallerUSBSession::osascriptLauncher(m_runner), PrivilegedInstallerUSBRunning::kPollSeconds,
                        std::move(completion));
    }
    void stop() override { m_session.stop(); }
    void cleanUp() override { m_session.cleanUp(); }
    [[nodiscard]] bool isFinished() const override { return m_session.isFinished(); }
    [[nodiscard]] InstallerUSBProgress progress() const override { return m_session.progress(); }
    [[nodiscard]] bool authorized() const override { return m_session.authorized(); }
    [[nodiscard]] std::optional<QString> logText() const override { return m_session.logText(); }

private:
    InstallerUSBSession m_session;
    std::shared_ptr<const ToolRunning> m_runner;
};

class UnavailableRun final : public InstallerUSBRun
{
public:
    void start(const QString &, const InstallerUSBTarget &, Completion completion) override
    {
        // The exchange lets only the first of several starts, even concurrent ones, reach the
        // completion; later ones return silently. The flag is already set when the completion
        // runs, so isFinished() is true inside it.
        if (m_finished.exchange(true))
            return;
        completion(InstallerUSBResult::couldNotStart(UnavailableInstallerUSBRunning::kUnavailable));
    }
    void stop() override {}
    void cleanUp() override {}
    [[nodiscard]] bool isFinished() const override { return m_finished.load(); }
    [[nodiscard]] InstallerUSBProgress progress() const override { return {}; }
    [[nodiscard]] bool authorized() const override { return false; }
    [[nodiscard]] std::optional<QString> logText() const override { return std::nullopt; }

private:
    std::atomic<bool> m_finished = false;
};

} // namespace

PrivilegedInstallerUSBRunning::PrivilegedInstallerUSBRunning(QString temporaryFolder,
                                                             std::shared_ptr<const ToolRunning> runner)
    : m_temporaryFolder(std::move(temporaryFolder))
    , m_runner(std::move(runner))
{
}

std::shared_ptr<InstallerUSBRun> PrivilegedInstallerUSBRunning::makeRun() const
{
    return std::make_shared<SessionRun>(m_temporaryFolder, m_runner);
}

std::shared_ptr<InstallerUSBRun> UnavailableInstallerUSBRunning::makeRun() const
{
    return std::make_shared<UnavailableRun>();
}

std::shared_ptr<const InstallerUSBRunning> UnavailableInstallerUSBRunning::forThisSystem(
    std::shared_ptr<const ToolRunning> runner)
{
    // Only looks at the file, so no process starts and no prompt appears here.
    if (QFileInfo(InstallerUSBSession::kOsascript).isExecutable())
        return std::make_shared<PrivilegedInstallerUSBRunning>(QDir::tempPath(), std::move(runner));
    return std::make_shared<UnavailableInstallerUSBRunning>();
}

} // namespace corbelan
