// How long a second start on a data folder takes to hand over to the copy that holds it, which
// the single-instance tests no longer bound (a busy machine stretches it):
//   build/bench/second_start_bench [rounds] [program]     (10 rounds, build/bin/tessary by default)
// A first copy runs offscreen in a home of its own. Each round starts the program again on the
// same data folder and times it until it says what became of the first's window (offscreen it
// never comes forward), with the processor time the second copy used; and asks the first from
// this process, as a second start does once it runs, timing the question and its answer alone.
#include "shell/SingleInstance.h"
#include "support/BenchReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace corbelan;

namespace {

// A copy that says nothing for this long has hung; the bench stops.
constexpr int kHangMilliseconds = 60'000;

struct Started
{
    pid_t pid = -1;
    int output = -1; // its standard error
};

// Starts the program with the home's folders, offscreen, its standard error on a pipe.
Started start(const QString &program, const QTemporaryDir &home)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto &[variable, folder] :
         {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
          std::pair{"XDG_RUNTIME_DIR", "run"}, std::pair{"HOME", "home"}, std::pair{"TMPDIR", "tmp"}})
        environment.insert(QString::fromLatin1(variable), home.filePath(QString::fromLatin1(folder)));
    std::vector<std::string> variables;
    for (const QString &entry : environment.toStringList())
        variables.push_back(entry.toStdString());
    std::vector<char *> envp;
    for (std::string &entry : variables)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = QFile::encodeName(program).toStdString();
    std::string flag = "--ui-testing";
    char *argv[] = {path.data(), flag.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        return {};
    }
    return {pid, ends[0]};
}

// Reads the copy's standard error until it holds `line`; false when it ends or hangs first.
bool waitToSay(const Started &copy, const QByteArray &line)
{
    QByteArray said;
    while (!said.contains(line)) {
        pollfd ready{copy.output, POLLIN, 0};
        if (::poll(&ready, 1, kHangMilliseconds) != 1)
            return false;
        char buffer[4096];
        const ssize_t count = ::read(copy.output, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        said.append(buffer, count);
    }
    return true;
}

// Ends the copy and answers the processor time it used, in seconds.
double end(const Started &copy)
{
    ::kill(copy.pid, SIGKILL);
    rusage usage{};
    ::wait4(copy.pid, nullptr, 0, &usage);
    ::close(copy.output);
    const auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                     : QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tessary");
    QTemporaryDir home;
    for (const char *folder : {"data/Corbelan", "config", "run", "home", "tmp"})
        QDir().mkpath(home.filePath(QString::fromLatin1(folder)));
    ::chmod(QFile::encodeName(home.filePath(QStringLiteral("run"))).constData(), 0700);
    const QString data = home.filePath(QStringLiteral("data/Corbelan"));
    const QString run = home.filePath(QStringLiteral("run"));

    const Started first = start(program, home);
    const QString socket = SingleInstance(data, run).socketPath();
    bool listening = false;
    for (int wait = 0; wait < kHangMilliseconds / 50 && !listening; ++wait) {
        QLocalSocket probe;
        probe.connectToServer(socket);
        listening = probe.waitForConnected(50);
        if (!listening)
            QThread::msleep(50);
    }
    if (first.pid < 0 || !listening) {
        std::fprintf(stderr, "second_start_bench: the first copy of %s did not start\n", qPrintable(program));
        return 1;
    }

    const QByteArray said = QStringLiteral("Tessary is already running, but its window didn’t come forward.").toUtf8();
    std::vector<double> wall;
    std::vector<double> processor;
    std::vector<double> asked;
    for (int round = 0; round < rounds; ++round) {
        Started second;
        bool answered = false;
        wall.push_back(bench::secondsOf([&] {
            second = start(program, home);
            answered = second.pid > 0 && waitToSay(second, said);
        }));
        processor.push_back(end(second));
        if (!answered) {
            std::fprintf(stderr, "second_start_bench: a second start did not say what became of the window\n");
            end(first);
            return 1;
        }
        asked.push_back(bench::secondsOf([&] { (void)SingleInstance(data, run).claim(std::chrono::seconds(60)); }));
    }
    end(first);
    bench::printMedian("second start until it says what became of the window", wall, "s");
    bench::printMedian("second start's processor time", processor, "s");
    bench::printMedian("the question to the first copy and its answer", asked, "s");
    return 0;
}
