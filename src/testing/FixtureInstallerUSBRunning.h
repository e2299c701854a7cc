#pragma once

#include "media/InstallerUSBRunning.h"

#include <QList>

#include <memory>
#include <mutex>

namespace corbelan {

// A run the test drives by hand: it records what it was asked, shows the progress, log and
// authorisation the test sets, and ends only when the test calls finish(). With
// `stopEndsRun`, stop() ends it with the result stopped at once; a silent run never answers.
class FixtureInstallerUSBRun final : public InstallerUSBRun
{
public:
    void start(const QString &installerApp, const InstallerUSBTarget &target, Completion completion) override;
    void stop() override;
    void cleanUp() override;
    [[nodiscard]] bool isFinished() const override;
    [[nodiscard]] InstallerUSBProgress progress() const override;
    [[nodiscard]] bool authorized() const override;
    [[nodiscard]] std::optional<QString> logText() const override;

    // Calls the completion as the real run does, once.
    void finish(const InstallerUSBResult &result);
    void setProgress(const InstallerUSBProgress &progress);
    void setAuthorized(bool authorized);
    void setLog(const std::optional<QString> &log);
    void setStopEndsRun(bool stops);

    [[nodiscard]] bool started() const;
    [[nodiscard]] QString installerApp() const;
    [[nodiscard]] InstallerUSBTarget target() const;
    [[nodiscard]] int stops() const;
    [[nodiscard]] int cleanUps() const;

private:
    mutable std::mutex m_mutex;
    Completion m_completion;
    QString m_installerApp;
    InstallerUSBTarget m_target;
    bool m_started = false;
    bool m_finished = false;
    bool m_stopEndsRun = false;
    InstallerUSBProgress m_progress;
    bool m_authorized = false;
    std::optional<QString> m_log;
    int m_stops = 0;
    int m_cleanUps = 0;
};

// Hands out fixture runs and keeps every one it made; `failToMake` makes the next makeRun()
// throw as when the progress files cannot be made.
class FixtureInstallerUSBRunning final : public InstallerUSBRunning
{
public:
    [[nodiscard]] std::shared_ptr<InstallerUSBRun> makeRun() const override;

    void setFailToMake(bool fail);
    [[nodiscard]] QList<std::shared_ptr<FixtureInstallerUSBRun>> runs() const;
    // The newest run; null before the first.
    [[nodiscard]] std::shared_ptr<FixtureInstallerUSBRun> last() const;

private:
    mutable std::mutex m_mutex;
    bool m_failToMake = false;
    mutable QList<std::shared_ptr<FixtureInstallerUSBRun>> m_runs;
};

} // namespace corbelan
