/*
 * Simulates installer runs that end on the caller's order instead of by doing any work. makeRun()
 * creates a run and keeps a shared pointer to it, so the caller can reach through last() or runs()
 * the same object that makeRun() handed out. start() stores the completion and finish() calls it.
 * Each object guards its state with its own mutex, which is released before the completion is
 * called.
 */
#include "FixtureInstallerUSBRunning.h"

#include "foundation/Error.h"
#include "media/InstallerUSBSession.h"

namespace corbelan {

void FixtureInstallerUSBRun::start(const QString &installerApp, const InstallerUSBTarget &target, Completion completion)
{
    std::lock_guard lock(m_mutex);
    m_started = true;
    m_installerApp = installerApp;
    m_target = target;
    m_completion = std::move(completion);
}

// Counts the request even when the run has already ended.
void FixtureInstallerUSBRun::stop()
{
    bool ends = false;
    {
        std::lock_guard lock(m_mutex);
        ++m_stops;
        ends = m_stopEndsRun;
    }
    // finish() takes the same mutex, which is not recursive, so it may be called only after the
    // inner block has released the lock.
    if (ends)
        finish(InstallerUSBResult::stopped());
}

void FixtureInstallerUSBRun::cleanUp()
{
    std::lock_guard lock(m_mutex);
    ++m_cleanUps;
}

bool FixtureInstallerUSBRun::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

InstallerUSBProgress FixtureInstallerUSBRun::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

bool FixtureInstallerUSBRun::authorized() const
{
    std::lock_guard lock(m_mutex);
    return m_authorized;
}

std::optional<QString> FixtureInstallerUSBRun::logText() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void FixtureInstallerUSBRun::finish(const InstallerUSBResult &result)
{
    Completion completion;
    {
        std::lock_guard lock(m_mutex);
        // Before start() there is no completion, so the call does nothing and leaves the run
        // unfinished; a finish() after start() still works. A second call also stops here, which
        // keeps the completion to one call.
        if (m_finished || !m_completion)
            return;
        m_finished = true;
        completion = m_completion;
    }
    // Called without the lock, so the completion may call back into this run; isFinished() already
    // gives true there.
    completion(result);
}

void FixtureInstallerUSBRun::setProgress(const InstallerUSBProgress &progress)
{
    std::lock_guard lock(m_mutex);
    m_progress = progress;
}

void FixtureInstallerUSBRun::setAuthorized(bool authorized)
{
    std::lock_guard lock(m_mutex);
    m_authorized = authorized;
}

void FixtureInstallerUSBRun::setLog(const std::optional<QString> &log)
{
    std::lock_guard lock(m_mutex);
    m_log = log;
}

void FixtureInstallerUSBRun::setStopEndsRun(bool stops)
{
    std::lock_guard lock(m_mutex);
    m_stopEndsRun = stops;
}

bool FixtureInstallerUSBRun::started() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

QString FixtureInstallerUSBRun::installerApp() const
{
    std::lock_guard lock(m_mutex);
    return m_installerApp;
}

InstallerUSBTarget FixtureInstallerUSBRun::target() const
{
    std::lock_guard lock(m_mutex);
    return m_target;
}

int FixtureInstallerUSBRun::stops() const
{
    std::lock_guard lock(m_mutex);
    return m_stops;
}

int FixtureInstallerUSBRun::cleanUps() const
{
    std::lock_guard lock(m_mutex);
    return m_cleanUps;
}

std::shared_ptr<InstallerUSBRun> FixtureInstallerUSBRunning::makeRun() const
{
    std::lock_guard lock(m_mutex);
    // Throws before a run is made, so a failed call leaves no entry in m_runs. The flag stays set
    // until setFailToMake(false).
    if (m_failToMake)
        throw Error(InstallerUSBSession::kFilesFailed);
    auto run = std::make_shared<FixtureInstallerUSBRun>();
    m_runs.append(run);
    return run;
}

void FixtureInstallerUSBRunning::setFailToMake(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failToMake = fail;
}

QList<std::shared_ptr<FixtureInstallerUSBRun>> FixtureInstallerUSBRunning::runs() const
{
    std::lock_guard lock(m_mutex);
    return m_runs;
}

std::shared_ptr<FixtureInstallerUSBRun> FixtureInstallerUSBRunning::last() const
{
    std::lock_guard lock(m_mutex);
    // QList::last() needs a non-empty list, hence the check.
    return m_runs.isEmpty() ? nullptr : m_runs.last();
}

} // namespace corbelan
