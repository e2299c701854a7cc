/*
 * Runs the installer script once behind the administrator prompt and turns what it writes to its
 * files into a single result. The constructor makes a private folder; start() builds the script
 * and hands a Poll to a worker thread, which launches it and then reads the status file until a
 * result, a dead process or a time limit ends the wait. Control goes the other way through a
 * cancel file that the script watches. The session and the worker share one State, so either may
 * outlive the other, and its flags decide who deletes the folder.
 */
#include "media/InstallerUSBSession.h"

#include "foundation/Error.h"
#include "process/ProcessToolRunner.h"

#include <QDir>
#include <QFile>
#include <QRunnable>
#include <QStringList>
#include <QThreadPool>
#include <QUuid>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {

// Shared by the session and its worker. The paths are set in the session's constructor and not
// changed later, so they are read without the lock; the mutex guards the four fields below it.
struct InstallerUSBSession::State
{
    QString directory;
    QString logPath;
    QString statusPath;
    QString cancelPath;

    std::mutex mutex;
    std::optional<InstallerUSBResult> result;
    bool startRequested = false;
    // False while a script that was given up on may still use the folder.
    bool settled = true;
    bool removeWhenSettled = false;

    // The first outcome wins and later ones are dropped. The completion runs after the lock is
    // released, because it may call isFinished() or cleanUp(), which take the same non-recursive
    // mutex.
    void finish(const InstallerUSBResult &outcome, const Completion &completion)
    {
        {
            std::lock_guard lock(mutex);
            if (result)
                return;
            result = outcome;
        }
        completion(outcome);
    }

    // Only the file's existence matters to the script, so it stays empty and repeated calls do no
    // harm. With O_NOFOLLOW, a link under that name makes the open fail instead of creating a file
    // elsewhere.
    void requestStop() const
    {
        const int descriptor =
            ::open(QFile::encodeName(cancelPath).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0)
            ::close(descriptor);
    }

    void removeFolder() const { QDir(directory).removeRecursively(); }
};

namespace {

// The whole file as UTF-8; unreadable counts as empty.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList statusLines(const QString &status)
{
    return status.split(u'\n', Qt::SkipEmptyParts);
}

bool createEmptyOwnerFile(const QString &path)
{
    // O_EXCL refuses a name that already exists, so the file is known to be new and owned by this
    // process's user.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // The umask may have removed bits from the mode given to open(), so the exact mode is set
    // again.
    const bool ok = ::fchmod(descriptor, 0600) == 0;
    ::close(descriptor);
    return ok;
}

class FunctionRunnable final : public QRunnable
{
public:
    explicit FunctionRunnable(std::function<void()> work)
        : m_work(std::move(work))
    {
    }
    void run() override { m_work(); }

private:
    std::function<void()> m_work;
};

struct Poll
{
    std::shared_ptr<InstallerUSBSession::State> state;
    InstallerUSBSession::Runtime runtime;
    double interval = 0.4;
    double aliveLimit = 0;
    InstallerUSBSession::Completion completion;

    [[nodiscard]] std::optional<InstallerUSBResult> decided() const
    {
        return InstallerUSBSession::outcomeFromStatus(readText(state->statusPath), readText(state->logPath));
    }

    // Gives up on the script: asks it to stop first, and keeps the folder until its process is
    // gone (or, for one that never reported, a while longer), so a late script still finds its
    // files and the cancel file instead of a folder someone else could recreate.
    void giveUp(const InstallerUSBResult &outcome) const
    {
        state->requestStop();
        {
            // Cleared before finish(), since the completion may destroy the session or call
            // cleanUp() at once, and either would delete the folder if it still looked settled.
            std::lock_guard lock(state->mutex);
            state->settled = false;
        }
        state->finish(outcome, completion);
        double waited = 0;
        while (waited < InstallerUSBSession::kSettleSeconds) {
            const std::optional<qint32> pid = InstallerUSBSession::wrapperPID(readText(state->statusPath));
            if (pid && !runtime.isAlive(*pid))
                break;
            runtime.sleep(interval);
            waited += interval;
        }
        bool remove = false;
        {
            // Both flags are handled under one lock, so the session either finds the wait still
            // open and leaves its request here, or finds it settled and deletes the folder itself.
            std::lock_guard lock(state->mutex);
            state->settled = true;
            remove = state->removeWhenSettled;
        }
        if (remove)
            state->removeFolder();
    }

    void run(const InstallerUSBLaunch &launch) const
    {
        if (launch.kind == InstallerUSBLaunch::Kind::Declined)
            return state->finish(InstallerUSBResult::authorizationDeclined(), completion);
        if (launch.kind == InstallerUSBLaunch::Kind::Failed)
            return state->finish(InstallerUSBResult::couldNotStart(launch.text), completion);

        runtime.sleep(interval);
        double elapsed = interval;
        for (;;) {
            if (const std::optional<InstallerUSBResult> outcome = decided())
                return state->finish(*outcome, completion);
            const std::optional<qint32> pid = InstallerUSBSession::wrapperPID(readText(state->statusPath));
            if (!pid && elapsed > InstallerUSBSession::kReportLimitSeconds)
                return giveUp(InstallerUSBResult::couldNotStart(InstallerUSBSession::kNoReport));
            if (pid && !runtime.isAlive(*pid)) {
                // The script may have written its result and exited between the read above and the
                // probe, so the status is read once more before the end is called unexpected.
                return state->finish(
                    decided().value_or(InstallerUSBResult::failed(InstallerUSBSession::kEndedUnexpectedly)),
                    completion);
            }
            // A process id may be reused once the script is gone; the script's own limits bound
            // how long a real run can last.
            if (pid && elapsed > aliveLimit)
                return giveUp(InstallerUSBResult::failed(InstallerUSBSession::kOverTime));
            runtime.sleep(interval);
            elapsed += interval;
        }
    }
};

} // namespace

InstallerUSBSession::Runtime InstallerUSBSession::Runtime::standard()
{
    Runtime runtime;
    runtime.dispatch = [](std::function<void()> work) {
        QThreadPool::globalInstance()->start(new FunctionRunnable(std::move(work)));
    };
    runtime.sleep = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    runtime.isAlive = [](qint32 pid) {
        // EPERM means alive: the script runs as root.
        return ::kill(pid, 0) == 0 || errno != ESRCH;
    };
    // The script stops itself once this process is gone, and it exits early if the log or status
    // file does not belong to this user.
    runtime.ownerPID = qint32(::getpid());
    runtime.ownerUID = quint32(::getuid());
    return runtime;
}

InstallerUSBSession::InstallerUSBSession(const QString &temporaryFolder, Runtime runtime)
    : m_state(std::make_shared<State>())
    , m_runtime(std::move(runtime))
{
    const QString name = QStringLiteral("Tessary-USB-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_state->directory = QDir(temporaryFolder).filePath(name);
    m_state->logPath = m_state->directory + QStringLiteral("/createinstallmedia.log");
    m_state->statusPath = m_state->directory + QStringLiteral("/status");
    m_state->cancelPath = m_state->directory + QStringLiteral("/cancel");

    // mkdir() fails on an existing name, and that folder is left alone because this session did
    // not make it.
    if (::mkdir(QFile::encodeName(m_state->directory).constData(), 0700) != 0)
        throw Error(kFilesFailed);
    if (::chmod(QFile::encodeName(m_state->directory).constData(), 0700) != 0 || !createEmptyOwnerFile(m_state->logPath)
        || !createEmptyOwnerFile(m_state->statusPath)) {
        // The destructor does not run for a constructor that throws, so the folder is removed
        // here.
        m_state->removeFolder();
        throw Error(kFilesFailed);
    }
}

InstallerUSBSession::~InstallerUSBSession()
{
    // Without a result the folder stays, as a script may still be using it. After a give-up that
    // has not settled, deletion passes to the worker.
    std::lock_guard lock(m_state->mutex);
    if (!m_state->result)
        return;
    if (m_state->settled)
        m_state->removeFolder();
    else
        m_state->removeWhenSettled = true;
}

void InstallerUSBSession::start(const QString &installerApp, const InstallerUSBTarget &target,
                                const InstallerUSBScript::Tools &tools, const Launcher &launcher, double pollInterval,
                                Completion completion)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->startRequested) {
            completion(InstallerUSBResult::couldNotStart(kAlreadyStarted));
            return;
        }
        m_state->startRequested = true;
    }
    const QString script =
        InstallerUSBScript::wrapper(installerApp, target, m_state->logPath, m_state->statusPath, m_state->cancelPath,
                                    m_runtime.ownerPID, m_runtime.ownerUID, tools);
    const QString appleScript = InstallerUSBScript::appleScript(script, true);
    // How long a live script is waited for, with the same minimum of 1 s per step that wrapper()
    // applies. The default timeouts give 300 + 14400 = 14700 s, plus the allowance for checks.
    const double aliveLimit = double(std::max(1, tools.formatTimeoutSeconds))
                              + double(std::max(1, tools.installerTimeoutSeconds)) + kCheckAllowanceSeconds;
    Poll poll{m_state, m_runtime, pollInterval, aliveLimit, std::move(completion)};
    // The launcher blocks while the person answers the prompt, so it runs on the worker, and
    // polling begins only after it returns.
    m_runtime.dispatch(
        [poll = std::move(poll), launcher, appleScript, script]() { poll.run(launcher(appleScript, script)); });
}

void InstallerUSBSession::stop()
{
    // No result is set here; it arrives when the script sees the file and writes RESULT stopped. A
    // stop during the prompt still counts, since the script looks for the file right after
    // reporting its process id.
    m_state->requestStop();
}

void InstallerUSBSession::cleanUp()
{
    {
        std::lock_guard lock(m_state->mutex);
        // A run without a result is only asked to stop and keeps its folder; one given up on but
        // not yet settled leaves the deletion to the worker; one that finished or never started
        // loses its folder at once.
        const bool running = m_state->startRequested && !m_state->result;
        if (running || !m_state->settled) {
            m_state->removeWhenSettled = !running;
        } else {
            m_state->removeFolder();
            return;
        }
    }
    m_state->requestStop();
}

bool InstallerUSBSession::isFinished() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->result.has_value();
}

InstallerUSBProgress InstallerUSBSession::progress() const
{
    return InstallerUSBParser::progress(readText(m_state->logPath));
}

bool InstallerUSBSession::authorized() const
{
    return statusLines(readText(m_state->statusPath)).contains(QStringLiteral("AUTHORIZED"));
}

std::optional<QString> InstallerUSBSession::logText() const
{
    // Nothing means the log cannot be opened, for instance after the folder is gone; an empty log
    // gives an empty string.
    QFile file(m_state->logPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QString InstallerUSBSession::directory() const
{
    return m_state->directory;
}

QString InstallerUSBSession::logPath() const
{
    return m_state->logPath;
}

QString InstallerUSBSession::statusPath() const
{
    return m_state->statusPath;
}

QString InstallerUSBSession::cancelPath() const
{
    return m_state->cancelPath;
}

std::optional<InstallerUSBResult> InstallerUSBSession::outcomeFromStatus(const QString &status, const QString &log)
{
    const QStringList lines = statusLines(status);
    const QString prefix = QStringLiteral("RESULT ");
    const QString failedPrefix = QStringLiteral("failed ");
    for (const QString &line : lines) {
        if (!line.startsWith(prefix))
            continue;
        const QString rest = line.mid(prefix.size());
        if (rest == u"ok") {
            // The tool's exit status 0 is not enough: the parsed log must count as finished too,
            // or the run ends as failed.
            const InstallerUSBProgress parsed = InstallerUSBParser::progress(log);
            if (parsed.finished)
                return InstallerUSBResult::created(parsed.mountedAt);
            return InstallerUSBResult::failed(kNotReady);
        }
        if (rest == u"stopped")
            return InstallerUSBResult::stopped();
        // Refused promises that nothing was erased, so it is kept for codes written before
        // formatting or Apple's tool began. "RESULT failed time-machine" with no FORMATTING line
        // gives Refused with "time-machine"; "RESULT failed destination-changed" after FORMATTING
        // gives Failed with the last log line.
        if (rest.startsWith(failedPrefix) && rest.size() > failedPrefix.size()) {
            const QString reason = rest.mid(failedPrefix.size());
            if (reason.startsWith(u"tool-exit-") || reason == u"format-failed"
                || lines.contains(QStringLiteral("FORMATTING")))
                return InstallerUSBResult::failed(lastLogLine(log));
            return InstallerUSBResult::refused(reason);
        }
    }
    return std::nullopt;
}

QString InstallerUSBSession::lastLogLine(const QString &log)
{
    QString text = log;
    // Carriage returns count as line ends, because terminal tools use them to redraw progress.
    // "Erasing\r  Copying \n\t" splits into three pieces; the last is only a tab and is skipped,
    // so the result is "Copying".
    text.replace(u'\r', u'\n');
    QString last;
    for (const QString &piece : text.split(u'\n', Qt::SkipEmptyParts)) {
        qsizetype begin = 0;
        qsizetype end = piece.size();
        while (begin < end && (piece.at(begin) == u' ' || piece.at(begin) == u'\t'))
            ++begin;
        while (end > begin && (piece.at(end - 1) == u' ' || piece.at(end - 1) == u'\t'))
            --end;
        if (end > begin)
            last = piece.mid(begin, end - begin);
    }
    return last.isEmpty() ? kToolError : last;
}

std::optional<qint32> InstallerUSBSession::wrapperPID(const QString &status)
{
    const QString prefix = QStringLiteral("WRAPPER ");
    for (const QString &line : statusLines(status)) {
        if (!line.startsWith(prefix))
            continue;
        const QString digits = line.mid(prefix.size());
        if (digits.isEmpty())
            return std::nullopt;
        // toInt() would also take a sign or surrounding spaces, so only plain digits pass.
        // "WRAPPER 4312" gives 4312; "WRAPPER 99999999999" passes this test but overflows below
        // and gives nothing.
        for (const QChar character : digits) {
            if (character < u'0' || character > u'9')
                return std::nullopt;
        }
        bool ok = false;
        const int pid = digits.toInt(&ok);
        // 0 would probe our own process group and never end.
        if (!ok || pid <= 0)
            return std::nullopt;
        return pid;
    }
    return std::nullopt;
}

InstallerUSBSession::Launcher InstallerUSBSession::osascriptLauncher(std::shared_ptr<const ToolRunning> runner)
{
    if (!runner)
        runner = std::make_shared<ProcessToolRunner>();
    return [runner](const QString &appleScript, const QString &) {
        // The call waits while the person answers the prompt; a day is only a backstop.
        constexpr double kPromptLimitSeconds = 24 * 60 * 60;
        const CommandResult result = runner->run(kOsascript, {QStringLiteral("-e"), appleScript}, kPromptLimitSeconds);
        if (result.status == CommandResult::kLaunchFailed)
            return InstallerUSBLaunch::failed(kPromptFailed);
        if (result.succeeded())
            return InstallerUSBLaunch::started();
        // -128 is AppleScript's error number for a cancelled dialog; the wording is checked as
        // well.
        if (result.error.contains(u"-128") || result.error.toLower().contains(u"user canceled"))
            return InstallerUSBLaunch::declined();
        const QString text = result.error.trimmed();
        return InstallerUSBLaunch::failed(text.isEmpty() ? kNotAuthorized : text);
    };
}

} // namespace corbelan
