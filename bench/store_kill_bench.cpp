// Kills writers of the program's stores with SIGKILL at seeded places and checks what each kill
// left behind: no torn file, no acknowledged save lost, and after the store's next load no
// temporary file with data in it:
//   build/bench/store_kill_bench [kills] [seed]        (1000 kills by default)
// The kills are spread evenly over the saved-Mac library, the maintenance journal, the download
// registry, the remembered kits and the recorded sessions (their files, index and checkpoint).
// Prints one line per store and exits 1 on any fault. scripts/kill-stores runs it.
//
// Each writer is this program again ("--write <store> <folder> <first number>"): it saves one
// numbered change after another and reports each number on standard output once the save has
// returned, so every reported number is an acknowledged save.
#include "foundation/AtomicFile.h"
#include "foundation/JsonCoding.h"
#include "health/PerformanceSession.h"
#include "health/PerformanceSessionStore.h"
#include "health/SessionJson.h"
#include "kit/KitFolderReference.h"
#include "kit/SavedRecoveryKitStore.h"
#include "library/MacLibraryError.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceCheckin.h"
#include "library/MacMaintenanceJournal.h"
#include "media/PatcherDownloadRegistry.h"
#include "platform/VolumeIdentityReading.h"
#include "process/DiagnosticsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace corbelan;

namespace {

// A writer that reports nothing for this long has hung; the run stops with a fault.
constexpr int kReportLimitMilliseconds = 20'000;
// Kills land after up to this many acknowledged saves, plus up to this much busy work.
constexpr unsigned kMostSavesBeforeKill = 12;
constexpr unsigned kMostSpinBeforeKill = 400'000;

const QDateTime kEpoch(QDate(2025, 1, 1), QTime(9, 0), QTimeZone::utc());
const QRegularExpression kRound(QStringLiteral("\\ARound ([0-9]+)\\z"));

// What the next load of a store found after a kill.
struct Inspection
{
    bool torn = false;
    std::optional<qint64> newestSave; // the highest save number the store holds
    bool acknowledgedCheckpointHeld = true;
    QString detail;
};

std::optional<qint64> roundOf(const QString &text)
{
    const QRegularExpressionMatch match = kRound.match(text);
    return match.hasMatch() ? std::optional<qint64>(match.captured(1).toLongLong()) : std::nullopt;
}

void keepHighest(std::optional<qint64> &highest, std::optional<qint64> value)
{
    if (value && (!highest || *value > *highest))
        highest = value;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One store under test: how its writer saves the change numbered `number`, and how the next
// load after a kill reads it. `lastCheckpoint` is the writer's last acknowledgement when it was a
// checkpoint rather than a save.
class KilledStore
{
public:
    virtual ~KilledStore() = default;
    // Runs in the writer: one save, returning the letter it is acknowledged with (S or C).
    virtual char save(qint64 number) = 0;
    [[nodiscard]] virtual Inspection inspect(std::optional<qint64> lastCheckpoint) const = 0;
};

class LibraryStoreUnderKill final : public KilledStore
{
public:
    explicit LibraryStoreUnderKill(const QString &folder)
        : m_store(QDir(folder).filePath(QStringLiteral("TessarySavedMacs.json")))
    {
    }
    char save(qint64 number) override
    {
        SavedMac mac;
        mac.id = QUuid::createUuid();
        mac.label = QStringLiteral("Round %1").arg(number);
        mac.modelIdentifier = QStringLiteral("iMac14,2");
        // 40 identities, each replaced in place, keep the library below its 50 records.
        mac.installedOS = QStringLiteral("10.15.%1").arg(number % 40);
        mac.targetMajor = 14;
        mac.savedAt = kEpoch.addSecs(number);
        (void)m_store.save(mac);
        return 'S';
    }
    Inspection inspect(std::optional<qint64>) const override
    {
        Inspection inspection;
        try {
            for (const SavedMac &mac : m_store.load())
                keepHighest(inspection.newestSave, roundOf(mac.label));
        } catch (const MacLibraryError &error) {
            inspection.torn = true;
            inspection.detail = QString::fromUtf8(error.what());
        }
        inspection.torn = inspection.torn || !asideCopies(m_store.file()).isEmpty();
        return inspection;
    }

private:
    MacLibraryStore m_store;
};

class JournalUnderKill final : public KilledStore
{
public:
    explicit JournalUnderKill(const QString &folder)
        : m_journal(QDir(folder).filePath(QStringLiteral("MacUpdateHistory.json")))
    {
    }
    char save(qint64 number) override
    {
        MacMaintenanceCheckin checkin;
        checkin.id = QUuid::createUuid();
        checkin.checkedAt = kEpoch.addSecs(number);
        checkin.modelIdentifier = QStringLiteral("iMac14,2");
        checkin.macOSVersion = QStringLiteral("13.6.7");
        // Readings that differ from the last check-in, so every check-in is written.
        checkin.macOSBuild = QStringLiteral("Round %1").arg(number);
        if (!m_journal.record(checkin))
            ::_exit(4);
        return 'S';
    }
    Inspection inspect(std::optional<qint64>) const override
    {
        Inspection inspection;
        try {
            for (const MacMaintenanceCheckin &checkin : m_journal.load())
                keepHighest(inspection.newestSave, roundOf(checkin.macOSBuild.value_or(QString())));
        } catch (const MacLibraryError &error) {
            inspection.torn = true;
            inspection.detail = QString::fromUtf8(error.what());
        }
        inspection.torn = inspection.torn || !asideCopies(m_journal.file()).isEmpty();
        return inspection;
    }

private:
    MacMaintenanceJournal m_journal;
};

class RegistryUnderKill final : public KilledStore
{
public:
    explicit RegistryUnderKill(const QString &folder)
        : m_registry(QDir(folder).filePath(QStringLiteral("Downloads.json")))
    {
    }
    char save(qint64 number) override
    {
        PatcherDownloadRecord record;
        record.version = QStringLiteral("Round %1").arg(number);
        record.channel = QStringLiteral("stable");
        // 30 paths, each replaced, so the registry also drops its oldest beyond 20.
        record.path = QStringLiteral("/Downloads/OpenCore-Patcher-%1.pkg").arg(number % 30);
        record.sha256 = QString(64, QLatin1Char('a'));
        record.size = 1000 + number;
        record.sourceURL = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/download/x");
        record.verifiedAt = kEpoch.addSecs(number);
        m_registry.add(record);
        return 'S';
    }
    Inspection inspect(std::optional<qint64>) const override
    {
        Inspection inspection;
        // The registry reads a damaged file as empty; its file is always exactly what it encodes.
        const QList<PatcherDownloadRecord> records = m_registry.load();
        const bool present = QFileInfo::exists(m_registry.file());
        if (present && PatcherDownloadRegistry::encode(records) != readBytes(m_registry.file())) {
            inspection.torn = true;
            inspection.detail = QStringLiteral("the file is not the records it holds");
        }
        for (const PatcherDownloadRecord &record : records)
            keepHighest(inspection.newestSave, roundOf(record.version));
        inspection.torn = inspection.torn || !asideCopies(m_registry.file()).isEmpty();
        return inspection;
    }

private:
    PatcherDownloadRegistry m_registry;
};

// Names each file system by its mount point, as the identity of a volume without a UUID (tmpfs).
class MountPointVolumes final : public VolumeIdentityReading
{
public:
    std::optional<QString> identity(const QString &path) const override
    {
        std::optional<QString> longest;
        for (const QString &mountPoint :
             KitFolderLocator::mountPoints(readBytes(QStringLiteral("/proc/self/mountinfo")))) {
            const bool holds =
                path == mountPoint || path.startsWith(mountPoint.endsWith(u'/') ? mountPoint : mountPoint + u'/');
            if (holds && (!longest || mountPoint.size() > longest->size()))
                longest = mountPoint;
        }
        return longest;
    }
};

class RememberedKitsUnderKill final : public KilledStore
{
public:
    explicit RememberedKitsUnderKill(const QString &folder)
        : m_kit(QDir(folder).filePath(QStringLiteral("Tessary Recovery Kit – iMac14,2 – macOS Ventura – 2026-01-01")))
        , m_store(QDir(folder).filePath(QStringLiteral("RecoveryKitLocations.json")),
                  std::make_shared<MountPointVolumes>())
    {
    }
    char save(qint64 number) override
    {
        if (!QFileInfo::exists(m_kit)) {
            QDir().mkpath(m_kit);
            writeFileAtomically(m_kit + QStringLiteral("/SHA256SUMS"), QByteArray("listed files\n"));
        }
        m_store.remember(m_kit, QStringLiteral("Round %1").arg(number));
        return 'S';
    }
    Inspection inspect(std::optional<qint64>) const override
    {
        Inspection inspection;
        // The store reads its file when it restores a kit: the plan names are the file's keys.
        (void)m_store.restore(QStringLiteral("none"));
        const QString file = m_store.file();
        if (QFileInfo::exists(file)) {
            try {
                const QJsonObject records = parseJsonObject(readBytes(file), file);
                for (auto record = records.constBegin(); record != records.constEnd(); ++record)
                    keepHighest(inspection.newestSave, roundOf(record.key()));
            } catch (const Error &error) {
                inspection.torn = true;
                inspection.detail = QString::fromUtf8(error.what());
            }
        }
        if (inspection.newestSave) {
            try {
                if (!m_store.restore(QStringLiteral("Round %1").arg(*inspection.newestSave))) {
                    inspection.torn = true;
                    inspection.detail = QStringLiteral("the newest kit is listed but not restored");
                }
            } catch (const Error &error) {
                inspection.torn = true;
                inspection.detail = QString::fromUtf8(error.what());
            }
        }
        inspection.torn = inspection.torn || !asideCopies(file).isEmpty();
        return inspection;
    }

private:
    QString m_kit;
    SavedRecoveryKitStore m_store;
};

class SessionsUnderKill final : public KilledStore
{
public:
    explicit SessionsUnderKill(const QString &folder)
        : m_store(folder, &m_log)
    {
    }
    // Alternates a checkpoint of the recording with saving it and clearing the checkpoint, as a
    // recording does when it stops.
    char save(qint64 number) override
    {
        PerformanceSession session = PerformanceSession::create(
            QUuid::createUuid(), QStringLiteral("Round %1").arg(number), kEpoch.addSecs(number), 2, {});
        for (int index = 0; index < 40 + number % 40; ++index) {
            SessionPoint point;
            point.t = index * 2.0;
            point.cpu = double(index % 100) / 100.0;
            point.cpuCelsius = 40.0 + index % 50;
            session.points.append(point);
        }
        // The checkpoint of the saved recording goes only after the save was acknowledged, so an
        // acknowledged checkpoint stays on disk until the step after its save.
        if (m_saved)
            m_store.clearCheckpoint();
        m_saved = number % 2 != 0;
        if (!m_saved) {
            m_store.checkpoint(session);
            return 'C';
        }
        session.end = PerformanceSession::EndReason::Stopped;
        session.endedAt = session.startedAt.addSecs(qint64(session.duration()) + 2);
        (void)m_store.save(session);
        return 'S';
    }
    Inspection inspect(std::optional<qint64> lastCheckpoint) const override
    {
        Inspection inspection;
        const QDir folder(m_store.directory());
        inspection.torn =
            !asideCopies(m_store.indexFile()).isEmpty() || !asideCopies(m_store.checkpointFile()).isEmpty();
        const auto decodes = [&](const QString &path, const std::function<void(const QByteArray &)> &decode) {
            if (!QFileInfo::exists(path))
                return;
            try {
                decode(readBytes(path));
            } catch (const Error &error) {
                inspection.torn = true;
                inspection.detail = QFileInfo(path).fileName() + QStringLiteral(": ") + QString::fromUtf8(error.what());
            }
        };
        decodes(m_store.indexFile(), [](const QByteArray &bytes) { (void)decodeSessionIndex(bytes); });
        std::optional<qint64> checkpoint;
        decodes(m_store.checkpointFile(),
                [&](const QByteArray &bytes) { checkpoint = roundOf(decodeSession(bytes).title); });
        for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            if (name != QFileInfo(m_store.indexFile()).fileName())
                decodes(folder.filePath(name), [](const QByteArray &bytes) { (void)decodeSession(bytes); });
        }
        for (const PerformanceSessionSummary &summary : m_store.list()) {
            decodes(m_store.sessionFile(summary.id), [](const QByteArray &) {});
            try {
                keepHighest(inspection.newestSave, roundOf(m_store.load(summary.id).title));
            } catch (const Error &error) {
                inspection.torn = true;
                inspection.detail =
                    QStringLiteral("a listed session does not load: ") + QString::fromUtf8(error.what());
            }
        }
        // A checkpoint the writer acknowledged last is on disk until the save that follows it.
        inspection.acknowledgedCheckpointHeld = !lastCheckpoint || checkpoint == lastCheckpoint;
        return inspection;
    }

private:
    DiagnosticsLog m_log; // without a file: checkpoint failures are not kept
    PerformanceSessionStore m_store;
    bool m_saved = false;
};

const QStringList kStoreNames = {QStringLiteral("library"), QStringLiteral("journal"), QStringLiteral("registry"),
                                 QStringLiteral("kits"), QStringLiteral("sessions")};
const char *const kStoreTitles[] = {"saved-Mac library", "maintenance journal", "download registry", "remembered kits",
                                    "recorded sessions"};

std::unique_ptr<KilledStore> makeStore(const QString &name, const QString &folder)
{
    if (name == u"library")
        return std::make_unique<LibraryStoreUnderKill>(folder);
    if (name == u"journal")
        return std::make_unique<JournalUnderKill>(folder);
    if (name == u"registry")
        return std::make_unique<RegistryUnderKill>(folder);
    if (name == u"kits")
        return std::make_unique<RememberedKitsUnderKill>(folder);
    if (name == u"sessions")
        return std::make_unique<SessionsUnderKill>(folder);
    return nullptr;
}

// The writer: saves numbered changes until it is killed, reporting "<letter> <number>" after each.
int write(const QString &storeName, const QString &folder, qint64 first)
{
    QDir().mkpath(folder);
    const std::unique_ptr<KilledStore> store = makeStore(storeName, folder);
    if (!store)
        return 2;
    for (qint64 number = first;; ++number) {
        const char letter = store->save(number);
        const QByteArray line = QByteArray(1, letter) + ' ' + QByteArray::number(number) + '\n';
        if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
            return 3;
    }
}

// The regular files of the folder in the form a killed atomic write leaves, and how many hold data.
std::pair<qsizetype, qsizetype> temporaryFiles(const QString &folder)
{
    const QStringList files = leftoverTemporaryFiles(folder, [](const QString &) { return true; });
    const qsizetype withData =
        std::count_if(files.begin(), files.end(), [](const QString &path) { return QFileInfo(path).size() > 0; });
    return {files.size(), withData};
}

struct Writer
{
    pid_t pid = -1;
    int reports = -1;
};

Writer startWriter(const QString &store, const QString &folder, qint64 first)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    const QByteArray program = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    const QByteArray storeName = store.toUtf8();
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray number = QByteArray::number(first);
    char *const arguments[] = {const_cast<char *>(program.constData()),   const_cast<char *>("--write"),
                               const_cast<char *>(storeName.constData()), const_cast<char *>(path.constData()),
                               const_cast<char *>(number.constData()),    nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return {};
    }
    return {pid, ends[0]};
}

// Reads the writer's reports line by line.
class ReportReader
{
public:
    explicit ReportReader(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    // The next report; nothing at the end of the stream or after the limit (`timedOut` set).
    std::optional<QByteArray> next(int limitMilliseconds, bool &timedOut)
    {
        timedOut = false;
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                return line;
            }
            pollfd ready{m_descriptor, POLLIN, 0};
            if (limitMilliseconds >= 0 && ::poll(&ready, 1, limitMilliseconds) != 1) {
                timedOut = true;
                return std::nullopt;
            }
            char chunk[256];
            const ssize_t count = ::read(m_descriptor, chunk, sizeof chunk);
            if (count <= 0)
                return std::nullopt;
            m_buffer.append(chunk, count);
        }
    }

private:
    int m_descriptor;
    QByteArray m_buffer;
};

struct Figures
{
    int kills = 0;
    qsizetype temporariesLeftByKills = 0;
    qsizetype temporariesWithData = 0;
    int torn = 0;
    int lostSaves = 0;
    int lostCheckpoints = 0;
    qsizetype leftoversAfterLoad = 0;
    std::optional<qint64> acknowledged; // the highest save number any writer acknowledged

    [[nodiscard]] bool faulty() const
    {
        return torn > 0 || lostSaves > 0 || lostCheckpoints > 0 || leftoversAfterLoad > 0;
    }
};

// Starts the writer of store `index`, kills it at a seeded place and adds what the store's next
// load found to `store`. False when the writer hung or ended by itself.
bool killOnce(int kill, qsizetype index, const QString &folder, std::mt19937 &random, Figures &store)
{
    const Writer writer = startWriter(kStoreNames.at(index), folder, qint64(kill) * 10'000);
    if (writer.pid <= 0) {
        std::fprintf(stderr, "The writer could not be started.\n");
        return false;
    }
    ReportReader reports(writer.reports);
    std::optional<qint64> lastCheckpoint;
    const auto take = [&](const QByteArray &line) {
        const qint64 number = line.mid(2).toLongLong();
        if (line.startsWith('C')) {
            lastCheckpoint = number;
            return;
        }
        lastCheckpoint.reset();
        keepHighest(store.acknowledged, number);
    };
    bool timedOut = false;
    for (unsigned saves = random() % kMostSavesBeforeKill; saves > 0; --saves) {
        const std::optional<QByteArray> line = reports.next(kReportLimitMilliseconds, timedOut);
        if (!line)
            break;
        take(*line);
    }
    volatile unsigned spin = 0;
    for (unsigned count = random() % kMostSpinBeforeKill; count > 0; --count)
        spin = spin + 1;
    ::kill(writer.pid, SIGKILL);
    int status = 0;
    ::waitpid(writer.pid, &status, 0);
    // Everything reported before the kill was acknowledged too.
    bool drained = false;
    while (const std::optional<QByteArray> line = reports.next(-1, drained))
        take(*line);
    ::close(writer.reports);
    if (timedOut || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        std::fprintf(stderr, "The %s writer %s (kill %d).\n", kStoreTitles[index],
                     timedOut ? "reported nothing in time" : "stopped by itself", kill);
        return false;
    }

    ++store.kills;
    const auto [left, withData] = temporaryFiles(folder);
    store.temporariesLeftByKills += left;
    store.temporariesWithData += withData;
    const Inspection inspection = makeStore(kStoreNames.at(index), folder)->inspect(lastCheckpoint);
    if (inspection.torn) {
        ++store.torn;
        std::fprintf(stderr, "kill %d, %s: torn (%s)\n", kill, kStoreTitles[index], qPrintable(inspection.detail));
    }
    if (store.acknowledged && (!inspection.newestSave || *inspection.newestSave < *store.acknowledged)) {
        ++store.lostSaves;
        std::fprintf(stderr, "kill %d, %s: save %lld was acknowledged, the store holds %s\n", kill, kStoreTitles[index],
                     static_cast<long long>(*store.acknowledged),
                     inspection.newestSave ? qPrintable(QString::number(*inspection.newestSave)) : "none");
    }
    if (!inspection.acknowledgedCheckpointHeld) {
        ++store.lostCheckpoints;
        std::fprintf(stderr, "kill %d, %s: checkpoint %lld was acknowledged and is not on disk\n", kill,
                     kStoreTitles[index], static_cast<long long>(*lastCheckpoint));
    }
    store.leftoversAfterLoad += temporaryFiles(folder).second;
    return true;
}

void printFigures(const char *name, const Figures &store)
{
    std::printf("%-22s %6d %12lld %10lld %6d %11d %17d %13lld\n", name, store.kills,
                static_cast<long long>(store.temporariesLeftByKills), static_cast<long long>(store.temporariesWithData),
                store.torn, store.lostSaves, store.lostCheckpoints, static_cast<long long>(store.leftoversAfterLoad));
}

// Prints one line per store and their sum; true when any store had a fault.
bool report(const QList<Figures> &figures)
{
    std::printf("%-22s %6s %12s %10s %6s %11s %17s %13s\n", "store", "kills", "temporaries", "with data", "torn",
                "lost saves", "lost checkpoints", "after load");
    Figures total;
    for (qsizetype index = 0; index < figures.size(); ++index) {
        const Figures &store = figures.at(index);
        printFigures(kStoreTitles[index], store);
        total.kills += store.kills;
        total.temporariesLeftByKills += store.temporariesLeftByKills;
        total.temporariesWithData += store.temporariesWithData;
        total.torn += store.torn;
        total.lostSaves += store.lostSaves;
        total.lostCheckpoints += store.lostCheckpoints;
        total.leftoversAfterLoad += store.leftoversAfterLoad;
    }
    printFigures("all", total);
    std::printf("%s\n", total.faulty() ? "FAULTS FOUND" : "no faults");
    return total.faulty();
}

int run(int kills, unsigned seed)
{
    const QString memoryBacked = QStringLiteral("/dev/shm");
    // A kill, unlike a power cut, keeps everything that reached the page cache, so memory-backed
    // storage tests the same thing without waiting for every sync.
    QTemporaryDir home((QFileInfo(memoryBacked).isWritable() ? memoryBacked : QDir::tempPath())
                       + QStringLiteral("/tessary-kills-XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "Could not create a folder for the stores.\n");
        return 2;
    }
    std::mt19937 random(seed);
    QList<Figures> figures(kStoreNames.size());
    for (int kill = 0; kill < kills; ++kill) {
        const qsizetype index = kill % kStoreNames.size();
        if (!killOnce(kill, index, home.filePath(kStoreNames.at(index)), random, figures[index]))
            return 2;
    }
    return report(figures) ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--write") == 0)
        return write(QString::fromUtf8(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toLongLong());
    const int kills = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const unsigned seed = argc > 2 ? QByteArray(argv[2]).toUInt() : 49;
    if (kills <= 0 || argc > 3) {
        std::fprintf(stderr, "usage: store_kill_bench [kills] [seed]\n");
        return 2;
    }
    return run(kills, seed);
}
