#include "health/PerformanceSessionStore.h"

#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"
#include "foundation/JsonCoding.h"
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

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    return file.readAll();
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
    enum class State { Missing, Readable, Unreadable };
    State state = State::Missing;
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

PerformanceSessionStore::IndexReading PerformanceSessionStore::readIndex() const
{
    IndexReading reading;
    QFile file(indexFile());
    if (!file.exists())
        return reading;
    reading.state = IndexReading::State::Unreadable;
    if (!file.open(QIODevice::ReadOnly))
        return reading;
    try {
        reading.summaries = decodeSessionIndex(file.readAll());
        reading.state = IndexReading::State::Readable;
    } catch (const JsonDecodeError &) {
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
    if (reading.state == IndexReading::State::Readable)
        return reading.summaries;
    return rebuiltIndex();
}

QList<PerformanceSessionSummary> PerformanceSessionStore::indexForChange() const
{
    IndexReading reading = readIndex();
    if (reading.state == IndexReading::State::Readable)
        return reading.summaries;
    if (reading.state == IndexReading::State::Unreadable)
        moveAside(indexFile());
    return rebuiltIndex();
}

void PerformanceSessionStore::moveAside(const QString &file) const
{
    if (!moveUnreadableAside(file))
        throw FileError(QStringLiteral("Could not move the unreadable %1 aside.").arg(file));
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

void PerformanceSessionStore::writeIndex(const QList<PerformanceSessionSummary> &summaries) const
{
    writeFileAtomically(indexFile(), encodeSessionIndex(summaries), kOwnerReadWrite);
}

QList<QUuid> PerformanceSessionStore::save(const PerformanceSession &session) const
{
    prepareDirectory();
    writeFileAtomically(sessionFile(session.id), encodeSession(session), kOwnerReadWrite);

    QList<PerformanceSessionSummary> summaries = indexForChange();
    summaries.removeIf([&](const PerformanceSessionSummary &entry) { return entry.id == session.id; });
    summaries.prepend(session.summary());
    sortNewestFirst(summaries);

    QList<QUuid> trimmed;
    for (qsizetype index = maximumSessions; index < summaries.size(); ++index)
        trimmed.append(summaries.at(index).id);
    summaries.resize(std::min(summaries.size(), maximumSessions));

    // The index goes first: until it is written, every file it still lists stays in place.
    writeIndex(summaries);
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
    QList<PerformanceSessionSummary> summaries = indexForChange();
    summaries.removeIf([&](const PerformanceSessionSummary &entry) { return entry.id == id; });
    prepareDirectory();
    writeIndex(summaries);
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
        writeFileAtomically(checkpointFile(), encodeSession(session), kOwnerReadWrite);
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
        // Kept for a closer look; a later recording writes a fresh checkpoint beside it.
        try {
            moveAside(checkpointFile());
        } catch (const FileError &) {
            // Left in place: the next start finds it again, and nothing is lost.
        }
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
