#include "FilePlannerStore.h"

#include "ContextChange.h"
#include "PlanJson.h"
#include "PlannerContext.h"
#include "PlannerProgress.h"
#include "PlannerStoreError.h"
#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"
#include "foundation/JsonCoding.h"
#include "foundation/StoreFile.h"
#include "foundation/TextValidation.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

constexpr qint64 kSchemaVersion = 1;

// A key names a file only when it has this form. The prefix is what the listing below recognises,
// so every file that save writes can later be counted and cleared.
const QRegularExpression &keyPattern()
{
    static const QRegularExpression pattern = wholeTextPattern(QStringLiteral("[A-Za-z0-9_-]{1,180}"));
    return pattern;
}

const QRegularExpression &listedKeyPattern()
{
    static const QRegularExpression pattern =
        wholeTextPattern(QStringLiteral("v1_(detected|manual)_[A-Za-z0-9_-]{1,170}"));
    return pattern;
}

const QRegularExpression &recognisedFilePattern()
{
    static const QRegularExpression pattern = wholeTextPattern(
        QStringLiteral("v1_(detected|manual)_[A-Za-z0-9_-]{1,170}\\.json(\\.unreadable-[0-9A-Fa-f-]{36})?"));
    return pattern;
}

// A saved scenario's file name, the target of the atomic writes whose leftovers are ours.
bool isScenarioFileName(const QString &name)
{
    static const QRegularExpression pattern =
        wholeTextPattern(QStringLiteral("v1_(detected|manual)_[A-Za-z0-9_-]{1,170}\\.json"));
    return matchesWhole(pattern, name);
}

struct SavedRecord
{
    PlannerContext context;
    PlannerProgress progress;
};

qsizetype utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

FileError systemError(const QString &action, const QString &path, int code)
{
    return FileError(QStringLiteral("Could not %1 %2: %3.").arg(action, path, qt_error_string(code)));
}

// The attributes of the item itself, a link not followed; nothing when no item is there.
std::optional<struct stat> attributesOf(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(nativePath(path).constData(), &info) == 0)
        return info;
    if (errno == ENOENT || errno == ENOTDIR)
        return std::nullopt;
    throw systemError(QStringLiteral("read the attributes of"), path, errno);
}

StoreFile scenarioFile(const QString &path)
{
    return StoreFile(path, FilePlannerStore::kMaximumFileBytes);
}

// Reads and checks one saved file. No more than the size limit is ever read.
SavedRecord record(const QString &path)
{
    const StoreFile::Reading reading = scenarioFile(path).read();
    if (reading.state == StoreFile::State::Missing)
        throw systemError(QStringLiteral("read"), path, ENOENT);
    if (reading.state == StoreFile::State::Unreadable) {
        // Anything but a regular file within the limit is not a saved file.
        if (reading.error == EISDIR || reading.error == EINVAL || reading.error == ELOOP || reading.error == EFBIG)
            throw PlannerStoreError::invalidState();
        throw systemError(QStringLiteral("read"), path, reading.error);
    }

    const JsonReader reader(parseJsonObject(reading.bytes, {}));
    const qint64 schemaVersion = reader.integer(QStringLiteral("schemaVersion"));
    SavedRecord saved{plannerContextFromJson(reader.nested(QStringLiteral("context"))),
                      plannerProgressFromJson(reader.nested(QStringLiteral("progress")))};
    if (schemaVersion != kSchemaVersion || saved.progress.schemaVersion != kSchemaVersion
        || saved.progress.checks.size() > FilePlannerStore::kMaximumChecks
        || utf8Size(saved.context.revision) > FilePlannerStore::kMaximumRevisionBytes)
        throw PlannerStoreError::invalidState();
    return saved;
}

QByteArray encodedBody(const PlannerProgress &progress, const PlannerContext &context)
{
    PlannerProgress written = progress;
    written.schemaVersion = kSchemaVersion;
    return toCompactJson(JsonWriter()
                             .set(QStringLiteral("schemaVersion"), kSchemaVersion)
                             .set(QStringLiteral("context"), toJson(context))
                             .set(QStringLiteral("progress"), toJson(written))
                             .object());
}

} // namespace

QString FilePlannerStore::defaultDirectory(bool development)
{
    return QDir(dataFolder(development)).filePath(QStringLiteral("Preparation"));
}

FilePlannerStore::FilePlannerStore(QString directory)
    : m_directory(std::move(directory))
{
}

QString FilePlannerStore::location(const PlannerContext &context) const
{
    if (!context.key || !matchesWhole(keyPattern(), *context.key) || !matchesWhole(listedKeyPattern(), *context.key)
        || utf8Size(context.revision) > kMaximumRevisionBytes || !QDir::isAbsolutePath(m_directory))
        throw PlannerStoreError::invalidContext();
    return QDir(m_directory).filePath(*context.key + QStringLiteral(".json"));
}

PlannerLoadResult FilePlannerStore::load(const PlannerContext &context) const
{
    // A save killed half-way left a temporary file holding full answers beside the records.
    try {
        removeLeftoverTemporaryFiles(m_directory, isScenarioFileName);
    } catch (const FileError &) {
        // Tried again at the next load and by the clearing action, which reports it.
    }
    // Every failure ends as the empty answers with a sentence saying why; the file is untouched.
    try {
        const QString path = location(context);
        if (!attributesOf(path))
            return {};
        const SavedRecord saved = record(path);
        if (saved.context.key == context.key && saved.context.revision == context.revision)
            return {saved.progress, std::nullopt, true};
        PlannerProgress progress = saved.progress;
        progress.reviewRequired = true;
        return {progress, ContextChange::notice(saved.context.revision, context.revision), true};
    } catch (const Error &error) {
        return {PlannerProgress{}, error.message(), false};
    }
}

bool FilePlannerStore::save(const PlannerProgress &progress, const PlannerContext &context)
{
    const QString path = location(context);
    if (progress.schemaVersion != kSchemaVersion || progress.checks.size() > kMaximumChecks)
        throw PlannerStoreError::invalidState();
    // Encoded and measured first, so that a refused save leaves no trace at all.
    const QByteArray body = encodedBody(progress, context);
    if (body.size() > kMaximumFileBytes)
        throw PlannerStoreError::invalidState();

    createOwnerOnlyFolder(m_directory);
    StoreFile::State previous = StoreFile::State::Missing;
    if (const std::optional<struct stat> existing = attributesOf(path)) {
        if (!S_ISREG(existing->st_mode))
            throw PlannerStoreError::invalidState();
        try {
            (void)record(path);
            previous = StoreFile::State::Readable;
        } catch (const Error &) {
            // Kept aside as <key>.json.unreadable-<UUID>, at most three copies, the newest kept.
            previous = StoreFile::State::Unreadable;
        }
    }
    scenarioFile(path).write(body, previous);
    return previous == StoreFile::State::Unreadable;
}

QStringList FilePlannerStore::savedRecordFiles() const
{
    const QDir folder(m_directory);
    QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    QStringList files;
    for (const QString &name : std::as_const(names)) {
        if (!matchesWhole(recognisedFilePattern(), name))
            continue;
        const QString path = folder.filePath(name);
        try {
            const std::optional<struct stat> attributes = attributesOf(path);
            if (attributes && S_ISREG(attributes->st_mode))
                files.append(path);
        } catch (const FileError &) {
            // An item whose attributes cannot be read is not listed.
        }
    }
    return files;
}

qsizetype FilePlannerStore::savedScenarioCount() const
{
    const QStringList files = savedRecordFiles();
    return std::count_if(files.cbegin(), files.cend(),
                         [](const QString &file) { return file.endsWith(QStringLiteral(".json")); });
}

qsizetype FilePlannerStore::removeSavedRecords()
{
    removeLeftoverTemporaryFiles(m_directory, isScenarioFileName);
    const QStringList files = savedRecordFiles();
    for (const QString &file : files) {
        if (::unlink(nativePath(file).constData()) != 0)
            throw systemError(QStringLiteral("remove"), file, errno);
    }
    return files.size();
}

} // namespace corbelan
