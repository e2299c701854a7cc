// What one call of the kit verification cache costs with many processes on the machine: sleeping
// children are started until this user sees the given number of processes, and a small kit (its
// hashing costs little) is stored, answered and checked again and again. The cache looks at the
// processes' mappings, so these figures grow with the processes where it does; the first row is
// what reading every process's mappings costs, the floor of a call that looks at them. Processor
// time of the calling thread (the kernel's work for it included), so other load matters little.
// Usage: build/bench/kit_cache_bench [processes=150,1000] [rounds=5]
#include "foundation/Sha256.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "kit/RecoveryKitVerificationCache.h"
#include "platform/KernelFiles.h"

#include "support/BenchReport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace corbelan;

namespace {

constexpr int kCallsPerRound = 20;

double threadSeconds()
{
    struct timespec now
    {
    };
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Reads /proc/<pid>/maps of every process, as a call that looks at them must.
void readEveryProcessMaps()
{
    const int folder = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *listing = ::fdopendir(::dup(folder));
    QByteArray maps;
    while (const struct dirent *entry = ::readdir(listing)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        char path[NAME_MAX + sizeof "/maps"];
        std::snprintf(path, sizeof path, "%s/maps", entry->d_name);
        maps.resize(qsizetype{256} * 1024);
        (void)readKernelFile(folder, path, maps);
    }
    ::closedir(listing);
    ::close(folder);
}

int visibleProcesses()
{
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return int(std::count_if(names.cbegin(), names.cend(), [](const QString &name) {
        bool numeric = false;
        (void)name.toULongLong(&numeric);
        return numeric;
    }));
}

// Children that sleep until they are ended, each a copy of this program with its mappings.
class SleepingChildren final
{
public:
    SleepingChildren() = default;
    ~SleepingChildren()
    {
        for (const pid_t child : m_children)
            ::kill(child, SIGKILL);
        for (const pid_t child : m_children)
            ::waitpid(child, nullptr, 0);
    }
    SleepingChildren(const SleepingChildren &) = delete;
    SleepingChildren &operator=(const SleepingChildren &) = delete;

    bool growTo(int processes)
    {
        for (int missing = processes - visibleProcesses(); missing > 0; --missing) {
            const pid_t child = ::fork();
            if (child < 0)
                return false;
            if (child == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (;;)
                    ::pause();
            }
            m_children.push_back(child);
        }
        return true;
    }

private:
    std::vector<pid_t> m_children;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// A kit of three small files and its checksum list.
void makeKit(const QString &kit)
{
    QDir().mkpath(kit);
    QByteArray sums;
    for (const char *name : {"plan.html", "START HERE.html", "OpenCore-Patcher-2.4.1.pkg"}) {
        const QByteArray bytes = QByteArray(name).repeated(64);
        writeFile(kit + QLatin1Char('/') + QLatin1String(name), bytes);
        sums += sha256Hex(bytes).toLatin1() + "  " + name + '\n';
    }
    writeFile(kit + QStringLiteral("/SHA256SUMS"), sums);
}

} // namespace

int main(int argc, char **argv)
{
    QList<int> counts{150, 1000};
    if (argc > 1) {
        counts.clear();
        for (const QString &count : QString::fromLocal8Bit(argv[1]).split(QLatin1Char(',')))
            counts << count.toInt();
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir root;
    const QString kit = root.filePath(QStringLiteral("kit"));
    makeKit(kit);
    RecoveryKitVerificationCache cache([](const QString &) { return std::optional<QString>(QStringLiteral("VOL")); });
    const OfflineKitIntegrity verified = OfflineKitIntegrityVerifier::verify(kit);
    if (verified.outcome != OfflineKitIntegrity::Outcome::Verified) {
        std::fprintf(stderr, "the bench kit does not verify\n");
        return 1;
    }
    const auto check = [](const QString &folder) { return OfflineKitIntegrityVerifier::verify(folder); };

    SleepingChildren children;
    for (const int count : counts) {
        if (!children.growTo(count)) {
            std::fprintf(stderr, "could not start %d processes\n", count);
            return 1;
        }
        const int seen = visibleProcesses();
        const std::vector<std::pair<const char *, std::function<void()>>> calls{
            {"reading every process's maps, nothing else", readEveryProcessMaps},
            {"store", [&] { cache.store(verified, kit); }},
            {"result (a hit)", [&] { (void)cache.result(kit); }},
            {"verifyIfNeeded (a hit)", [&] { (void)cache.verifyIfNeeded(kit); }},
            {"verifyIfNeeded (a miss)",
             [&] {
                 cache.forget(kit);
                 (void)cache.verifyIfNeeded(kit);
             }},
            {"verifyAndStore", [&] { (void)cache.verifyAndStore(kit, check); }},
        };
        for (const auto &entry : calls) {
            const std::function<void()> &call = entry.second;
            cache.store(verified, kit);
            std::vector<double> perCall;
            for (int round = 0; round < rounds; ++round) {
                const double start = threadSeconds();
                for (int index = 0; index < kCallsPerRound; ++index)
                    call();
                perCall.push_back((threadSeconds() - start) * 1e3 / kCallsPerRound);
            }
            const QByteArray label =
                QStringLiteral("%1 with %2 processes").arg(QLatin1String(entry.first)).arg(seen).toUtf8();
            bench::printMedian(label.constData(), perCall, "ms of processor time per call");
        }
    }
    return 0;
}
