// One running copy per data folder: the real program is started twice on one folder, and the
// second hands over to the first, or says what is true: that the first's window did not come
// forward, that it is not answering, or that it could not be reached. Nothing put in the data
// folder, no path that leads to it, and no move or removal of it while the first runs lets both
// run. No clock decides an outcome; how long a hand-over takes is printed by
// bench/second_start_bench.

#include "shell/SingleInstance.h"

#include "CaseName.h"
#include "core/library/LibraryTesting.h"
#include "library/MacLibraryStore.h"

#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace corbelan {
namespace {

// How long a started program may take to answer; it only bounds a wait that would hang.
constexpr std::chrono::seconds kProgramLimit{60};
const QByteArray kNotAnswering = QStringLiteral("Tessary is already running but isn’t responding.").toUtf8();
const QByteArray kCouldNotReach =
    QStringLiteral("Tessary is already running, but this copy couldn’t reach it to bring its window forward.").toUtf8();
const QByteArray kNotBroughtForward =
    QStringLiteral("Tessary is already running, but its window didn’t come forward.").toUtf8();
const QByteArray kOpenedAgain = "Tessary was opened again";
const QByteArray kCameForward = "Tessary was opened again; its window came forward.";
// How long each watched copy is waited on in turn.
constexpr int kPollMilliseconds = 20;
// Who the program runs as where the test runs as root and needs a folder the program cannot open.
constexpr uid_t kNobody = 65534;

// Waits, turning nothing, until `done` answers true or the limit passes.
bool within(const std::function<bool()> &done, std::chrono::milliseconds limit = kProgramLimit)
{
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// A home of its own for the program: data, settings, runtime and temporary folders.
class ProgramHome
{
public:
    ProgramHome()
    {
        for (const char *folder : {"data/Corbelan", "config/Corbelan", "run", "home", "tmp"})
            EXPECT_TRUE(QDir().mkpath(path(folder)));
        ::chmod(QFile::encodeName(path("run")).constData(), 0700);
    }

    [[nodiscard]] QString path(const char *relative) const { return m_root.filePath(QString::fromLatin1(relative)); }
    [[nodiscard]] QString dataFolder() const { return path("data/Corbelan"); }
    [[nodiscard]] QString lockPath() const { return dataFolder() + QStringLiteral("/Tessary.lock"); }
    [[nodiscard]] QString socketPath() const { return SingleInstance(dataFolder(), path("run")).socketPath(); }

    // `dataHome` holds the data folder the program takes (`Corbelan` in it); `runtime` is its
    // runtime folder, none when empty.
    void start(QProcess &process, const QStringList &arguments = {QStringLiteral("--ui-testing")},
               const QString &dataHome = {}, const std::optional<QString> &runtime = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           m_display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        if (!m_display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.isEmpty() ? path("data") : dataHome);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.value_or(path("run")));
        if (runtime && runtime->isEmpty())
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("HOME"), path("home"));
        environment.insert(QStringLiteral("TMPDIR"), path("tmp"));
        process.setProcessEnvironment(environment);
        process.start(TestPaths::tessaryProgram(), arguments);
    }

    // How often a later start asked the running copy to bring its window forward, by its log,
    // and how often the window came forward. Drawn offscreen, it never does.
    [[nodiscard]] qsizetype timesAsked() const { return log().count(kOpenedAgain); }
    [[nodiscard]] qsizetype timesCameForward() const { return log().count(kCameForward); }
    [[nodiscard]] QByteArray log() const
    {
        return librarytest::readBytes(dataFolder() + QStringLiteral("/Logs/Tessary.log"));
    }

    // Whether a copy listens for the data folder and answers from its event loop. It is asked
    // nothing it acts on (a second start's request would bring its window forward): it only
    // hangs up on a line it does not know.
    [[nodiscard]] bool answered() const { return answeredAt(socketPath()); }
    // The same, asked where it listens for its path whatever its runtime folder.
    [[nodiscard]] bool answeredForPath() const
    {
        return answeredAt(SingleInstance(dataFolder(), path("run")).pathSocket());
    }
    [[nodiscard]] static bool answeredAt(const QString &socket)
    {
        if (socket.isEmpty())
            return false;
        QLocalSocket asking;
        if (socket.startsWith(QLatin1Char('@'))) {
            asking.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
            asking.connectToServer(socket.mid(1));
        } else {
            asking.connectToServer(socket);
        }
        constexpr int kTurn = 1000;
        return asking.waitForConnected(kTurn) && asking.write("hello\n") > 0 && asking.waitForBytesWritten(kTurn)
               && asking.waitForDisconnected(kTurn);
    }

    // The X display the program shows its windows on; offscreen while none is given.
    void showOn(const QString &display) { m_display = display; }

    // The claim files and sockets in the runtime folder.
    [[nodiscard]] QStringList claimFiles() const
    {
        return QDir(path("run")).entryList({QStringLiteral("tessary-*")}, QDir::AllEntries | QDir::System, QDir::Name);
    }

    // Hands the whole home to `user`, so that a program run as that user can reach it.
    void giveTo(uid_t user) const
    {
        QDirIterator entries(m_root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            ASSERT_EQ(::lchown(QFile::encodeName(entries.next()).constData(), user, user), 0);
        ASSERT_EQ(::chown(QFile::encodeName(m_root.path()).constData(), user, user), 0);
    }

private:
    QTemporaryDir m_root;
    QString m_display;
};

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGCONT);
    process.kill();
    process.waitForFinished(-1);
}

// A started program, killed when the test leaves it running.
class Started final
{
public:
    explicit Started(QProcess &process)
        : m_process(process)
    {
    }
    ~Started() { stop(m_process); }
    Started(const Started &) = delete;
    Started &operator=(const Started &) = delete;

private:
    QProcess &m_process;
};

// An X server of its own (Xvfb, where installed), the one place here where a window can really
// come forward: it has no window manager, so a window asked to be active takes the keyboard.
class VirtualDisplay final
{
public:
    VirtualDisplay()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1280x800x24")});
        m_server.start();
        if (!m_server.waitForStarted())
            return;
        QByteArray number;
        (void)within([&] {
            m_server.waitForReadyRead(0);
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        });
        if (number.trimmed().isEmpty())
            return;
        m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay() { stop(m_server); }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Empty when no server could be started.
    [[nodiscard]] QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// What a copy started beside another did, and how long after its start.
struct SecondStart
{
    enum class Kind {
        HandedOver,            // ended at once, with success
        SaidNotBroughtForward, // said the other copy answered but its window did not come forward
        SaidNotAnswering,      // said the other copy is running but not answering
        SaidCouldNotReach,     // said the other copy is running but could not be reached
        Ran,                   // none of these, within the limit: it runs beside the other
        Failed,                // ended otherwise
    };
    Kind kind = Kind::Ran;
    qint64 milliseconds = 0;
    QByteArray said;
};

std::string describe(const SecondStart &start)
{
    static const std::array<const char *, 6> names{
        "handed over", "said not brought forward", "said not answering", "said could not reach", "ran", "failed"};
    return std::string(names.at(std::size_t(start.kind))) + " after " + std::to_string(start.milliseconds)
           + " ms; it said: " + start.said.toStdString();
}

// Watches copies started together (at `since`) until one of them hands over or says the other is
// not answering, or the limit passes. Returns which one, or -1, and what it did.
std::pair<int, SecondStart> firstToGiveWay(QList<QProcess *> copies, const QElapsedTimer &since)
{
    QList<QByteArray> said(copies.size());
    const QDeadlineTimer deadline(kProgramLimit);
    while (!deadline.hasExpired()) {
        for (int index = 0; index < copies.size(); ++index) {
            QProcess &copy = *copies.at(index);
            copy.waitForReadyRead(kPollMilliseconds);
            said[index] += copy.readAllStandardError();
            if (said.at(index).contains(kNotBroughtForward))
                return {index, {SecondStart::Kind::SaidNotBroughtForward, since.elapsed(), said.at(index)}};
            if (said.at(index).contains(kNotAnswering))
                return {index, {SecondStart::Kind::SaidNotAnswering, since.elapsed(), said.at(index)}};
            if (said.at(index).contains(kCouldNotReach))
                return {index, {SecondStart::Kind::SaidCouldNotReach, since.elapsed(), said.at(index)}};
            if (copy.state() == QProcess::NotRunning) {
                const bool success = copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0;
                return {index,
                        {success ? SecondStart::Kind::HandedOver : SecondStart::Kind::Failed, since.elapsed(),
                         said.at(index)}};
            }
        }
    }
    return {-1, {SecondStart::Kind::Ran, since.elapsed(), {}}};
}

SecondStart startSecond(const ProgramHome &home, QProcess &second, const QString &dataHome = {},
                        const std::optional<QString> &runtime = {})
{
    QElapsedTimer since;
    since.start();
    home.start(second, {QStringLiteral("--ui-testing")}, dataHome, runtime);
    return firstToGiveWay({&second}, since).second;
}

// Starts both copies at once; which of them gave way, and how, as firstToGiveWay tells.
std::pair<int, SecondStart> startTogether(const ProgramHome &home, std::array<QProcess, 2> &copies)
{
    QElapsedTimer since;
    since.start();
    for (QProcess &copy : copies)
        home.start(copy);
    return firstToGiveWay({&copies[0], &copies[1]}, since);
}

// Two more starts while `first` runs, drawn offscreen: each asks the first, which answers that its
// window did not come forward (no person sees an offscreen window), and says so; the first runs on.
void expectSecondStartsAskTheFirst(const ProgramHome &home, QProcess &first)
{
    for (int copy = 0; copy < 2; ++copy) {
        QProcess second;
        const Started secondRuns(second);
        const SecondStart started = startSecond(home, second);
        EXPECT_EQ(started.kind, SecondStart::Kind::SaidNotBroughtForward) << describe(started);
        EXPECT_TRUE(started.said.contains("Switch to its window")) << "what to do: " << started.said.toStdString();
    }
    EXPECT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
}

// The store files of the data folder and the settings lock, each a FIFO that an ordinary open
// would wait on for ever: the first copy must start anyway to answer the second.
void plantFifos(const ProgramHome &home)
{
    const QString data = home.dataFolder();
    for (const char *relative :
         {"Health/Sessions/Recording-in-progress.json", "Health/Sessions/Sessions.json", "Downloads.json",
          "ResourceChecks.json", "RecoveryKitLocations.json", "Commercial/MacUpdateHistory.json"}) {
        const QString file = data + QLatin1Char('/') + QLatin1String(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0) << relative;
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.path("config/Corbelan/Tessary.json.lock")).constData(), 0600), 0);
}

TEST(SingleInstanceProgram, ASecondCopyAsksTheFirstAndTheFirstKeepsRunningWithItsData)
{
    ProgramHome home;
    plantFifos(home);
    const QString library = home.dataFolder() + QStringLiteral("/Library/TessarySavedMacs.json");
    (void)MacLibraryStore(library).save(librarytest::savedMac(QStringLiteral("iMac19,1"), QStringLiteral("13.6"), 15));
    const QByteArray saved = librarytest::readBytes(library);
    ASSERT_FALSE(saved.isEmpty());

    QProcess first;
    const Started firstRuns(first);
    home.start(first);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(within([&] { return home.answered(); })) << first.readAllStandardError().toStdString();
    const qsizetype before = home.timesAsked();
    expectSecondStartsAskTheFirst(home, first);
    EXPECT_TRUE(within([&] { return home.timesAsked() == before + 2; })) << home.log().toStdString();
    EXPECT_EQ(home.timesCameForward(), 0) << home.log().toStdString();

    // The checks that write no store run beside it.
    QProcess check;
    home.start(check, {QStringLiteral("--runtime-check")});
    ASSERT_TRUE(check.waitForFinished(int(std::chrono::milliseconds(kProgramLimit).count())));
    EXPECT_TRUE(check.readAllStandardOutput().contains("\"passed\""));

    stop(first);
    EXPECT_EQ(librarytest::readBytes(library), saved);
}

// What stands at the path where a lock file used to be kept; none of it is the program's.
struct LockPathItem
{
    const char *name;
    std::function<void(const ProgramHome &)> plant;
};

void boundSocket(const QString &path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(std::size_t(name.size()), sizeof address.sun_path);
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(descriptor);
}

void PrintTo(const LockPathItem &item, std::ostream *out)
{
    *out << item.name;
}

class SingleInstanceLockPath : public ::testing::TestWithParam<LockPathItem>
{
};

// Both copies start at once: exactly one runs the window, the other asks it to come forward and
// says what became of that, or says it is not answering.
TEST_P(SingleInstanceLockPath, ExactlyOneOfTwoCopiesRuns)
{
    ProgramHome home;
    GetParam().plant(home);
    std::array<QProcess, 2> copies;
    const Started firstRuns(copies[0]);
    const Started secondRuns(copies[1]);
    const auto [gaveWay, started] = startTogether(home, copies);
    ASSERT_GE(gaveWay, 0) << "both copies run";
    EXPECT_TRUE(started.kind == SecondStart::Kind::SaidNotBroughtForward
                || started.kind == SecondStart::Kind::SaidNotAnswering)
        << describe(started);
    stop(copies[std::size_t(gaveWay)]);
    QProcess &running = copies[std::size_t(1 - gaveWay)];
    EXPECT_TRUE(within([&] { return home.answered(); })) << running.readAllStandardError().toStdString();
    EXPECT_EQ(running.state(), QProcess::Running) << running.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Items, SingleInstanceLockPath,
    ::testing::Values(LockPathItem{"nothing", [](const ProgramHome &) {}},
                      LockPathItem{"regular_file",
                                   [](const ProgramHome &home) {
                                       QFile file(home.lockPath());
                                       ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                   }},
                      LockPathItem{"fifo",
                                   [](const ProgramHome &home) {
                                       ASSERT_EQ(::mkfifo(QFile::encodeName(home.lockPath()).constData(), 0600), 0);
                                   }},
                      LockPathItem{"folder",
                                   [](const ProgramHome &home) { ASSERT_TRUE(QDir().mkpath(home.lockPath())); }},
                      LockPathItem{"link_elsewhere",
                                   [](const ProgramHome &home) {
                                       QFile elsewhere(home.path("home/elsewhere"));
                                       ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly));
                                       ASSERT_TRUE(QFile::link(elsewhere.fileName(), home.lockPath()));
                                   }},
                      LockPathItem{"dangling_link",
                                   [](const ProgramHome &home) {
                                       ASSERT_TRUE(QFile::link(home.path("home/missing"), home.lockPath()));
                                   }},
                      LockPathItem{"socket", [](const ProgramHome &home) { boundSocket(home.lockPath()); }},
                      LockPathItem{"mode_000_file",
                                   [](const ProgramHome &home) {
                                       QFile file(home.lockPath());
                                       ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                       ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions()));
                                   }}),
    CaseName());

// A second start while the first copy cannot answer, cannot be reached, or is reached by another
// path or from another runtime folder.
struct SecondStartCase
{
    const char *name;
    bool firstStopped;
    // How many of the first copy's sockets a folder stands in the place of: none, the folder's, both.
    int socketsBlocked;
    bool throughLink;                                   // the second reaches the data folder through a link to it
    enum class Runtime { Same, Another, None } runtime; // the second's runtime folder
    SecondStart::Kind expected;
};

void PrintTo(const SecondStartCase &entry, std::ostream *out)
{
    *out << entry.name;
}

class SingleInstanceSecondStart : public ::testing::TestWithParam<SecondStartCase>
{
};

// Each second start says what is true: that the first's window did not come forward, that the
// first is not answering (and, once the first goes on and answers, what became of its window),
// or that it could not reach the first. The first runs on throughout.
TEST_P(SingleInstanceSecondStart, SaysWhatIsTrue)
{
    const SecondStartCase &entry = GetParam();
    ProgramHome home;
    const QStringList sockets = SingleInstance(home.dataFolder(), home.path("run")).socketPaths();
    ASSERT_EQ(sockets.size(), 2);
    for (int blocked = 0; blocked < entry.socketsBlocked; ++blocked)
        ASSERT_TRUE(QDir().mkpath(sockets.at(sockets.size() - 1 - blocked)));
    QString dataHome;
    if (entry.throughLink) {
        dataHome = home.path("home/linked");
        ASSERT_TRUE(QDir().mkpath(dataHome));
        ASSERT_TRUE(QFile::link(home.dataFolder(), dataHome + QStringLiteral("/Corbelan")));
    }
    std::optional<QString> runtime;
    if (entry.runtime == SecondStartCase::Runtime::Another) {
        runtime = home.path("home/run");
        ASSERT_TRUE(QDir().mkpath(*runtime));
        ::chmod(QFile::encodeName(*runtime).constData(), 0700);
    } else if (entry.runtime == SecondStartCase::Runtime::None) {
        runtime = QString();
    }

    QProcess first;
    const Started firstRuns(first);
    home.start(first);
    ASSERT_TRUE(first.waitForStarted());
    if (entry.socketsBlocked > 0) {
        // It holds the folder once it says it cannot listen.
        QByteArray said;
        ASSERT_TRUE(within([&] {
            first.waitForReadyRead(0);
            said += first.readAllStandardError();
            return said.count("could not listen") == entry.socketsBlocked;
        })) << said.toStdString();
        ASSERT_TRUE(within([&] { return home.answeredForPath(); })) << first.readAllStandardError().toStdString();
    } else {
        ASSERT_TRUE(within([&] { return home.answered(); })) << first.readAllStandardError().toStdString();
    }
    if (entry.firstStopped) {
        ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);
    }
    const qsizetype before = home.timesAsked();

    QProcess second;
    const Started secondRuns(second);
    const SecondStart started = startSecond(home, second, dataHome, runtime);
    EXPECT_EQ(started.kind, entry.expected) << describe(started);
    EXPECT_TRUE(started.said.contains("Switch to its window")) << "what to do: " << started.said.toStdString();

    if (entry.firstStopped) {
        // The first goes on, finds the request waiting and answers; its window, drawn offscreen,
        // does not come forward, and the second's box says so instead of going by itself.
        ASSERT_EQ(::kill(pid_t(first.processId()), SIGCONT), 0);
        QByteArray said;
        EXPECT_TRUE(within([&] {
            second.waitForReadyRead(0);
            said += second.readAllStandardError();
            return said.contains("Tessary answered after all. " + kNotBroughtForward);
        })) << said.toStdString();
        EXPECT_EQ(second.state(), QProcess::Running) << "the box went though no window came forward";
    }
    stop(second);
    const bool asked = entry.expected != SecondStart::Kind::SaidCouldNotReach;
    EXPECT_TRUE(within([&] { return home.timesAsked() == before + (asked ? 1 : 0); })) << home.log().toStdString();
    EXPECT_EQ(home.timesCameForward(), 0) << home.log().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleInstanceSecondStart,
    ::testing::Values(SecondStartCase{"through_a_link", false, 0, true, SecondStartCase::Runtime::Same,
                                      SecondStart::Kind::SaidNotBroughtForward},
                      SecondStartCase{"stopped", true, 0, false, SecondStartCase::Runtime::Same,
                                      SecondStart::Kind::SaidNotAnswering},
                      SecondStartCase{"folder_socket_blocked", false, 1, false, SecondStartCase::Runtime::Same,
                                      SecondStart::Kind::SaidNotBroughtForward},
                      // The path's claim needs no runtime folder: the first is asked through it.
                      SecondStartCase{"both_sockets_blocked", false, 2, false, SecondStartCase::Runtime::Same,
                                      SecondStart::Kind::SaidNotBroughtForward},
                      SecondStartCase{"another_runtime_folder", false, 0, false, SecondStartCase::Runtime::Another,
                                      SecondStart::Kind::SaidNotBroughtForward},
                      SecondStartCase{"no_runtime_folder", false, 0, false, SecondStartCase::Runtime::None,
                                      SecondStart::Kind::SaidNotBroughtForward},
                      // Through a link only the folder is shared, and the first listens for it nowhere
                      // the second can reach.
                      SecondStartCase{"both_sockets_blocked_through_a_link", false, 2, true,
                                      SecondStartCase::Runtime::Same, SecondStart::Kind::SaidCouldNotReach},
                      SecondStartCase{"another_runtime_folder_through_a_link", false, 0, true,
                                      SecondStartCase::Runtime::Another, SecondStart::Kind::SaidCouldNotReach},
                      SecondStartCase{"no_runtime_folder_through_a_link", false, 0, true,
                                      SecondStartCase::Runtime::None, SecondStart::Kind::SaidCouldNotReach}),
    CaseName());

// The data folder moved away or removed while the first copy runs: the stores would make a new
// one at the same place, so a second start there asks the first rather than run beside it.
class SingleInstanceDataFolderGone : public ::testing::TestWithParam<bool>
{
};

TEST_P(SingleInstanceDataFolderGone, ASecondStartAsksTheFirst)
{
    const bool removed = GetParam();
    ProgramHome home;
    QProcess first;
    const Started firstRuns(first);
    home.start(first);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(within([&] { return home.answered(); })) << first.readAllStandardError().toStdString();
    if (removed) {
        ASSERT_TRUE(QDir(home.dataFolder()).removeRecursively());
    } else {
        ASSERT_TRUE(QDir().rename(home.dataFolder(), home.path("data/Corbelan moved")));
    }

    expectSecondStartsAskTheFirst(home, first);
}

INSTANTIATE_TEST_SUITE_P(MovedOrRemoved, SingleInstanceDataFolderGone, ::testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &removed) {
                             return std::string(removed.param ? "removed" : "moved");
                         });

// A data folder that takes no lock, here one the program cannot open (NFS keeps no locks on
// folders at all): its claims in the runtime folder still let exactly one of two copies started
// at once run, round after round. Run as another user where the test is root, whom no folder mode
// stops.
TEST(SingleInstanceProgram, OfTwoCopiesStartedAtOnceOnAFolderThatTakesNoLockOneRuns)
{
    ProgramHome home;
    const bool asNobody = ::getuid() == 0;
    if (asNobody)
        home.giveTo(kNobody);
    ASSERT_EQ(::chmod(QFile::encodeName(home.dataFolder()).constData(), S_IXUSR), 0);
    const auto reopen = qScopeGuard([&home] { ::chmod(QFile::encodeName(home.dataFolder()).constData(), S_IRWXU); });
    for (int round = 0; round < 3; ++round) {
        std::array<QProcess, 2> copies;
        for (QProcess &copy : copies) {
            if (asNobody) {
                copy.setChildProcessModifier([] {
                    // Only async-signal-safe calls here; a failure leaves the copy root, and the test fails.
                    (void)::setgroups(0, nullptr);
                    (void)::setgid(kNobody);
                    (void)::setuid(kNobody);
                });
            }
        }
        const Started firstRuns(copies[0]);
        const Started secondRuns(copies[1]);
        const auto [gaveWay, started] = startTogether(home, copies);
        ASSERT_GE(gaveWay, 0) << "both copies run in round " << round;
        EXPECT_TRUE(started.kind == SecondStart::Kind::SaidNotBroughtForward
                    || started.kind == SecondStart::Kind::SaidNotAnswering)
            << describe(started);
        const QProcess &running = copies[std::size_t(1 - gaveWay)];
        EXPECT_EQ(running.state(), QProcess::Running) << round;
    }
}

// The lock goes with the process however it ends, and the socket it leaves is replaced.
TEST(SingleInstanceProgram, ACopyKilledOutrightLeavesNothingThatStopsTheNext)
{
    ProgramHome home;
    QProcess killed;
    const Started killedRuns(killed);
    home.start(killed);
    ASSERT_TRUE(killed.waitForStarted());
    SingleInstance next(home.dataFolder(), home.path("run"));
    ASSERT_TRUE(within([&] { return QFileInfo::exists(next.socketPath()); }));
    stop(killed);
    ASSERT_TRUE(QFileInfo::exists(next.socketPath()));

    // A tool the killed copy was just starting holds its descriptors, claims included, until that
    // tool itself has started: the claims go a moment after the copy.
    std::unique_ptr<SingleInstance> running;
    SingleInstance::Outcome outcome = SingleInstance::Outcome::Unguarded;
    EXPECT_TRUE(within([&] {
        running = std::make_unique<SingleInstance>(home.dataFolder(), home.path("run"));
        outcome = running->claim(std::chrono::milliseconds(500));
        return outcome == SingleInstance::Outcome::Running;
    })) << int(outcome);
    QLocalSocket socket;
    socket.connectToServer(next.socketPath());
    EXPECT_TRUE(socket.waitForConnected(int(std::chrono::milliseconds(kProgramLimit).count())))
        << "the new copy does not listen";
}

// A copy that holds the folder but never answers is reported, not waited for without end; one
// that reaches the folder through a link meets the same lock and the same socket.
TEST(SingleInstance, TheLockIsOnTheFolderWhateverPathLeadsThere)
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("Corbelan"));
    const QString link = root.filePath(QStringLiteral("Linked"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QFile::link(data, link));
    SingleInstance direct(data, root.path());
    SingleInstance linked(link, root.path());
    EXPECT_EQ(linked.socketPath(), direct.socketPath());
    EXPECT_NE(SingleInstance(root.path(), root.path()).socketPath(), direct.socketPath());

    const int held = ::open(QFile::encodeName(data).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(linked.claim(std::chrono::milliseconds(300)), SingleInstance::Outcome::Unreachable);
    ::close(held);

    ASSERT_EQ(linked.claim(std::chrono::milliseconds(300)), SingleInstance::Outcome::Running);
    EXPECT_EQ(direct.claim(std::chrono::milliseconds(300)), SingleInstance::Outcome::NotAnswering)
        << "this thread's own copy cannot answer, but it holds the folder and listens";
}

// Where the data folder is not a folder no copy keeps anything in it, but its path is claimed all
// the same, with no runtime folder too.
TEST(SingleInstance, ADataFolderThatIsNoFolderIsClaimedByItsPathAlone)
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("Corbelan"));
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    SingleInstance copy(data, root.path());
    EXPECT_TRUE(copy.socketPath().isEmpty());
    EXPECT_EQ(copy.socketPaths().size(), 1);
    EXPECT_EQ(copy.claim(std::chrono::milliseconds(300)), SingleInstance::Outcome::Running);
    EXPECT_EQ(SingleInstance(data, root.path()).claim(std::chrono::milliseconds(300)),
              SingleInstance::Outcome::NotAnswering);
    EXPECT_EQ(SingleInstance(data, QString()).claim(std::chrono::milliseconds(300)),
              SingleInstance::Outcome::NotAnswering);
}

// On a display where a window can come forward, a second start brings the first's window forward
// and ends with success, and the first writes that it did.
TEST(SingleInstanceProgram, OnADisplayASecondStartBringsTheWindowForwardAndEnds)
{
    const VirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no X server (Xvfb) to show a window on";
    ProgramHome home;
    home.showOn(display.name());
    QProcess first;
    const Started firstRuns(first);
    home.start(first);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(within([&] { return home.answered(); })) << first.readAllStandardError().toStdString();

    QProcess second;
    const Started secondRuns(second);
    const SecondStart started = startSecond(home, second);
    EXPECT_EQ(started.kind, SecondStart::Kind::HandedOver) << describe(started);
    EXPECT_TRUE(within([&] { return home.timesCameForward() == 1; })) << home.log().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
}

// Copies killed outright leave their claim files; the next copy removes those nothing holds, so
// starts with the data folder removed between them (a new folder, a new claim each time) leave
// only the running copy's claims.
TEST(SingleInstanceProgram, ClaimFilesOfEndedCopiesAreRemoved)
{
    ProgramHome home;
    for (int start = 0; start < 4; ++start) {
        QProcess copy;
        const Started runs(copy);
        home.start(copy);
        ASSERT_TRUE(copy.waitForStarted());
        ASSERT_TRUE(within([&] { return home.answered(); })) << copy.readAllStandardError().toStdString();
        QStringList expected;
        for (const QString &socket : SingleInstance(home.dataFolder(), home.path("run")).socketPaths())
            expected << QFileInfo(socket).fileName() << QFileInfo(socket).fileName() + QStringLiteral(".lock");
        expected << expected.first() + QStringLiteral(".path");
        expected.sort();
        EXPECT_EQ(home.claimFiles().join(u' ').toStdString(), expected.join(u' ').toStdString()) << "start " << start;
        stop(copy);
        ASSERT_TRUE(QDir(home.dataFolder()).removeRecursively());
    }
}

// A copy that holds the folder, on a thread of its own with an event loop, so that a copy on this
// thread can ask it; it answers that its window came forward or not, as told.
class HoldingThread final
{
public:
    HoldingThread(const QString &data, const QString &run, bool cameForward)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [&, cameForward] {
                m_holder = std::make_unique<SingleInstance>(data, run);
                m_holder->setRaising([cameForward](const std::function<void(bool)> &answer) { answer(cameForward); });
                m_outcome = m_holder->claim();
            },
            Qt::BlockingQueuedConnection);
    }
    ~HoldingThread() { end(); }
    HoldingThread(const HoldingThread &) = delete;
    HoldingThread &operator=(const HoldingThread &) = delete;

    [[nodiscard]] SingleInstance::Outcome outcome() const { return m_outcome; }

    // The copy ends as the program does: its claims go.
    void end()
    {
        if (!m_thread.isRunning())
            return;
        QMetaObject::invokeMethod(
            &m_context, [this] { m_holder.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<SingleInstance> m_holder;
    SingleInstance::Outcome m_outcome = SingleInstance::Outcome::Unguarded;
};

struct AnswerCase
{
    const char *name;
    bool cameForward;
    SingleInstance::Outcome expected;
};

void PrintTo(const AnswerCase &entry, std::ostream *out)
{
    *out << entry.name;
}

class SingleInstanceAnswer : public ::testing::TestWithParam<AnswerCase>
{
};

// A later start is told what became of the window: handed over only where it came forward. The
// copy that held the folder leaves nothing in the runtime folder when it ends.
TEST_P(SingleInstanceAnswer, ALaterStartIsToldWhetherTheWindowCameForward)
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("Corbelan"));
    const QString run = root.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(run));
    HoldingThread holder(data, run, GetParam().cameForward);
    ASSERT_EQ(holder.outcome(), SingleInstance::Outcome::Running);
    EXPECT_EQ(SingleInstance(data, run).claim(kProgramLimit), GetParam().expected);

    holder.end();
    EXPECT_EQ(QDir(run).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden), QStringList())
        << "claim files left behind";
}

INSTANTIATE_TEST_SUITE_P(Answers, SingleInstanceAnswer,
                         ::testing::Values(AnswerCase{"came_forward", true, SingleInstance::Outcome::HandedOver},
                                           AnswerCase{"stayed_behind", false,
                                                      SingleInstance::Outcome::NotBroughtForward}),
                         CaseName());

// The first copy reached its folder through a link, which then leads elsewhere: the first now
// writes there, so a second start on that folder's own path asks the first rather than run
// beside it.
TEST(SingleInstanceProgram, AStartOnTheFolderARunningCopysLinkNowLeadsToAsksThatCopy)
{
    ProgramHome home;
    const QString linkHome = home.path("home/linked");
    const QString link = linkHome + QStringLiteral("/Corbelan");
    const QString elsewhereHome = home.path("home/elsewhere");
    ASSERT_TRUE(QDir().mkpath(linkHome));
    ASSERT_TRUE(QDir().mkpath(elsewhereHome + QStringLiteral("/Corbelan")));
    ASSERT_TRUE(QFile::link(home.dataFolder(), link));
    QProcess first;
    const Started firstRuns(first);
    home.start(first, {QStringLiteral("--ui-testing")}, linkHome);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(within([&] { return home.answered(); })) << first.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(elsewhereHome + QStringLiteral("/Corbelan"), link));

    QProcess second;
    const Started secondRuns(second);
    const SecondStart started = startSecond(home, second, elsewhereHome);
    EXPECT_EQ(started.kind, SecondStart::Kind::SaidNotBroughtForward) << describe(started);
    EXPECT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
}

// What keeps the first copy's path from being claimed in the runtime folder, or the second from
// seeing that claim.
struct PathClaimCase
{
    const char *name;
    std::function<void(const ProgramHome &, const QString &lock)> block;
    bool anotherRuntime; // the second has a runtime folder of its own
};

void PrintTo(const PathClaimCase &entry, std::ostream *out)
{
    *out << entry.name;
}

class SingleInstanceMovedFolder : public ::testing::TestWithParam<PathClaimCase>
{
};

// The data folder is moved while the first copy runs, and its path's lock in the runtime folder
// could not be taken or is not where the second looks: the stores would make a new folder at the
// same path, so a second start there asks the first rather than run beside it.
TEST_P(SingleInstanceMovedFolder, ASecondStartOnThePathAsksTheFirst)
{
    ProgramHome home;
    const QString lock = SingleInstance(home.dataFolder(), home.path("run")).socketPaths().first() + ".lock";
    GetParam().block(home, lock);
    QProcess first;
    const Started firstRuns(first);
    home.start(first);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(within([&] { return home.answered(); })) << first.readAllStandardError().toStdString();
    ASSERT_TRUE(QDir().rename(home.dataFolder(), home.path("data/Corbelan moved")));

    std::optional<QString> runtime;
    if (GetParam().anotherRuntime) {
        runtime = home.path("home/run");
        ASSERT_TRUE(QDir().mkpath(*runtime));
        ::chmod(QFile::encodeName(*runtime).constData(), 0700);
    }
    QProcess second;
    const Started secondRuns(second);
    const SecondStart started = startSecond(home, second, {}, runtime);
    EXPECT_EQ(started.kind, SecondStart::Kind::SaidNotBroughtForward) << describe(started);
    EXPECT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Claims, SingleInstanceMovedFolder,
    ::testing::Values(PathClaimCase{"lock_name_a_folder",
                                    [](const ProgramHome &, const QString &lock) { ASSERT_TRUE(QDir().mkpath(lock)); },
                                    false},
                      PathClaimCase{"lock_name_a_link",
                                    [](const ProgramHome &home, const QString &lock) {
                                        ASSERT_TRUE(QFile::link(home.path("home/elsewhere.lock"), lock));
                                    },
                                    false},
                      PathClaimCase{"another_runtime_folder", [](const ProgramHome &, const QString &) {}, true}),
    CaseName());

} // namespace
} // namespace corbelan
