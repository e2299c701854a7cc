#include "health/PerformanceSessionStore.h"

#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"
#include "foundation/JsonCoding.h"
#include "foundation/StoreFile.h"
#include "health/SessionJson.h"
#include "process/DiagnosticsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace corbelan {
namespace {

const QString kIndexName = QStringLiteral("Sessions.json");
const QString kCheckpointName = QStringLiteral("Recording-in-progress.json");
const QString kSessionSuffix = QStringLiteral(".json");
constexpr qsizetype kMaximumTitleCharacters = 80;

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The id a session file name stands for; only names this store writes qualify.
std::optional<QUuid> idOfSessionFile(const QString &name)
{
    if (!name.endsWith(kSessionSuffix))
        return std::nullopt;
    const QUuid id = QUuid::fromString(name.chopped(kSessionSuffix.size()));
    if (id.isNull() || uuidText(id) + kSessionSuffix != name)
        return std::nullopt;
    return id;
}

// A session file or the checkpoint.
StoreFile sessionStoreFile(const QString &path)
{
    return StoreFile(path, PerformanceSessionStore::kMaximumSessionBytes);
}

QByteArray readFile(const QString &path)
{
    const StoreFile::Reading reading = sessionStoreFile(path).read();
    if (reading.state == StoreFile::State::Readable)
        return reading.bytes;
    const int error = reading.state == StoreFile::State::Missing ? ENOENT : reading.error;
    throw FileError(QStringLiteral("Could not read %1: %2").arg(path, qt_error_string(error)), error);
}

void sortNewestFirst(QList<PerformanceSessionSummary> &summaries)
{
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const auto &left, const auto &right) { return left.startedAt > right.startedAt; });
}

// The first `count` characters as the user sees them, never splitting an accented letter or emoji.
QString leadingCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    qsizetype position = 0;
    while (characters < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        position = next;
        ++characters;
    }
    return text.left(position);
}

} // namespace

struct PerformanceSessionStore::IndexReading
{
    StoreFile::State state = StoreFile::State::Missing;
    QList<PerformanceSessionSummary> summaries;
};

QString PerformanceSessionStore::defaultDirectory(bool development)
{
    return dataFolder(development) + QStringLiteral("/Health/Sessions");
}

PerformanceSessionStore::PerformanceSessionStore(QString directory, DiagnosticsLog *log)
    : m_directory(std::move(directory))
    , m_log(log ? log : &DiagnosticsLog::shared())
{
}

QString PerformanceSessionStore::sessionFile(const QUuid &id) const
{
    return m_directory + QLatin1Char('/') + uuidText(id) + kSessionSuffix;
}

QString PerformanceSessionStore::indexFile() const
{
    return m_directory + QLatin1Char('/') + kIndexName;
}

QString PerformanceSessionStore::checkpointFile() const
{
    return m_directory + QLatin1Char('/') + kCheckpointName;
}

StoreFile PerformanceSessionStore::indexStoreFile() const
{
    return StoreFile(indexFile(), kMaximumIndexBytes);
}

PerformanceSessionStore::IndexReading PerformanceSessionStore::readIndex() const
{
    const StoreFile::Reading file = indexStoreFile().read();
    IndexReading reading{file.state, {}};
    if (file.state != StoreFile::State::Readable)
        return reading;
    try {
        reading.summaries = decodeSessionIndex(file.bytes);
    } catch (const JsonDecodeError &) {
        reading.state = StoreFile::State::Unreadable;
        reading.summaries.clear();
    }
    sortNewestFirst(reading.summaries);
    return reading;
}

QList<PerformanceSessionSummary> PerformanceSessionStore::rebuiltIndex() const
{
    QList<PerformanceSessionSummary> summaries;
    const QStringList names = QDir(m_directory).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const std::optional<QUuid> id = idOfSessionFile(name);
        if (!id)
            continue;
        try {
            const PerformanceSession session = decodeSession(readFile(sessionFile(*id)));
            // A file whose content names another session would load the wrong one by its id.
            if (session.id == *id)
                summaries.append(session.summary());
        } catch (const Error &) {
            // A file that cannot be read stays where it is and is simply not listed.
        }
    }
    sortNewestFirst(summaries);
    return summaries;
}

void PerformanceSessionStore::removeLeftovers() const
{
    // The index, the checkpoint and the session files are the store's; an export goes elsewhere.
    const auto isOwnFile = [](const QString &name) {
        return name == kIndexName || name == kCheckpointName || idOfSessionFile(name).has_value();
    };
    try {
        // A checkpoint being written on the writer's thread, or a save of another instance of the
        // program, holds its temporary file's lock and keeps it.
        (void)removeLeftoverTemporaryFiles(m_directory, isOwnFile);
    } catch (const FileError &) {
        // Tried again at the next load.
    }
}

QList<PerformanceSessionSummary> PerformanceSessionStore::list() const
{
    // Saves and checkpoints killed half-way left temporary files with recorded sessions in them.
    removeLeftovers();
    IndexReading reading = readIndex();
    if (reading.state == StoreFile::State::Readable)
        return reading.summaries;
    return rebuiltIndex();
}

PerformanceSessionStore::IndexReading PerformanceSessionStore::indexForChange() const
{
    IndexReading reading = readIndex();
    if (reading.state != StoreFile::State::Readable)
        reading.summaries = rebuiltIndex();
    return reading;
}

PerformanceSession PerformanceSessionStore::load(const QUuid &id) const
{
    return decodeSession(readFile(sessionFile(id)));
}

void PerformanceSessionStore::prepareDirectory() const
{
    createOwnerOnlyFolder(m_directory);
    if (!QFile::setPermissions(m_directory, kOwnerOnlyFolder))
        throw FileError(QStringLiteral("Could not make the folder %1 private.").arg(m_directory));
}

void PerformanceSessionStore::writeIndex(const IndexReading &index) const
{
    // An index that could not be read is kept aside, and put back when this write fails.
    indexStoreFile().write(encodeSessionIndex(index.summaries), index.state);
}

QList<QUuid> PerformanceSessionStore::save(const PerformanceSession &session) const
{
    prepareDirectory();
    const QString file = sessionFile(session.id);
    // Until the index lists the new version, the previous one (or its absence) can come back, so
    // a save refused half-way leaves no file the index does not account for.
    PreviousVersion previous(file);
    sessionStoreFile(file).write(encodeSession(session), StoreFile::State::Readable);

    IndexReading listing = indexForChange();
    QList<PerformanceSessionSummary> &summaries = listing.summaries;
    summaries.removeIf([&](const PerformanceSessionSummary &entry) { return entry.id == session.id; });
    summaries.prepend(session.summary());
    sortNewestFirst(summaries);

    QList<QUuid> trimmed;
    for (qsizetype index = maximumSessions; index < summaries.size(); ++index)
        trimmed.append(summaries.at(index).id);
    summaries.resize(std::min(summaries.size(), maximumSessions));

    // The index goes first: until it is written, every file it still lists stays in place.
    try {
        writeIndex(listing);
    } catch (const Error &) {
        previous.restore();
        throw;
    }
    for (const QUuid &id : std::as_const(trimmed))
        QFile::remove(sessionFile(id));
    return trimmed;
}

void PerformanceSessionStore::rename(const QUuid &id, const QString &title) const
{
    PerformanceSession session = load(id);
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    session.title = leadingCharacters(trimmed, kMaximumTitleCharacters);
    save(session);
}

void PerformanceSessionStore::deleteSession(const QUuid &id) const
{
    IndexReading index = indexForChange();
    index.summaries.removeIf([&](const PerformanceSessionSummary &entry) { return entry.id == id; });
    prepareDirectory();
    writeIndex(index);
    QFile::remove(sessionFile(id));
}

void PerformanceSessionStore::deleteAll() const
{
    QDir folder(m_directory);
    if (!folder.exists())
        return;
    if (!folder.removeRecursively())
        throw FileError(QStringLiteral("Could not delete the recorded sessions in %1.").arg(m_directory));
}

void PerformanceSessionStore::checkpoint(const PerformanceSession &session) const
{
    try {
        prepareDirectory();
        sessionStoreFile(checkpointFile()).write(encodeSession(session), StoreFile::State::Readable);
    } catch (const std::exception &error) {
        m_log->record(QStringLiteral("health"),
                      QStringLiteral("Recording checkpoint failed: ") + QString::fromUtf8(error.what()));
    }
}

void PerformanceSessionStore::clearCheckpoint() const
{
    QFile::remove(checkpointFile());
}

std::optional<PerformanceSession> PerformanceSessionStore::recoverInterrupted() const
{
    QByteArray bytes;
    try {
        bytes = readFile(checkpointFile());
    } catch (const FileError &) {
        return std::nullopt;
    }
    PerformanceSession session;
    try {
        session = decodeSession(bytes);
    } catch (const JsonDecodeError &) {
        // Kept for a closer look; a later recording writes a fresh checkpoint beside it. A copy
        // that cannot be moved stays in place: the next start finds it again, and nothing is lost.
        if (moveUnreadableAside(checkpointFile()))
            removeOldestAsideCopies(checkpointFile());
        return std::nullopt;
    }
    if (session.points.isEmpty()) {
        clearCheckpoint();
        return std::nullopt;
    }
    session.end = PerformanceSession::EndReason::Interrupted;
    session.endedAt = session.startedAt.addMSecs(std::llround(session.points.constLast().t * 1000.0));
    try {
        save(session);
    } catch (const Error &) {
        return session;
    }
    clearCheckpoint();
    return session;
}

void PerformanceSessionStore::exportSession(const QUuid &id, const QString &destination) const
{
    writeFileAtomically(destination, encodeSession(load(id)));
}

} // namespace corbelan
