#include "FilePlannerStore.h"

#include "ContextChange.h"
#include "PlanJson.h"
#include "PlannerContext.h"
#include "PlannerProgress.h"
#include "PlannerStoreError.h"
#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"
#include "foundation/JsonCoding.h"
#include "foundation/TextValidation.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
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

class ReadOnlyFile final
{
public:
    // Opens `path` without following a link or blocking on a special file, and checks that what
    // was opened is a regular file, whatever replaced the item since it was examined.
    explicit ReadOnlyFile(const QString &path)
        : m_path(path)
        , m_descriptor(::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC))
    {
        if (m_descriptor < 0)
            throw systemError(QStringLiteral("read"), path, errno);
        if (::fstat(m_descriptor, &m_attributes) != 0) {
            const int code = errno;
            ::close(m_descriptor);
            throw systemError(QStringLiteral("read"), path, code);
        }
        if (!S_ISREG(m_attributes.st_mode)) {
            ::close(m_descriptor);
            throw PlannerStoreError::invalidState();
        }
    }
    ~ReadOnlyFile() { ::close(m_descriptor); }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    [[nodiscard]] qint64 size() const { return m_attributes.st_size; }

    // Up to `limit` bytes into `buffer`; 0 at the end of the file.
    qsizetype read(char *buffer, qsizetype limit)
    {
        for (;;) {
            const ssize_t count = ::read(m_descriptor, buffer, static_cast<size_t>(limit));
            if (count >= 0)
                return count;
            if (errno != EINTR)
                throw systemError(QStringLiteral("read"), m_path, errno);
        }
    }

private:
    QString m_path;
    int m_descriptor;
    struct stat m_attributes
    {
    };
};

// Reads and checks one saved file. The size is checked before anything is read, and no more than
// the size limit is ever read.
SavedRecord record(const QString &path)
{
    const std::optional<struct stat> attributes = attributesOf(path);
    if (!attributes)
        throw systemError(QStringLiteral("read"), path, ENOENT);
    if (!S_ISREG(attributes->st_mode) || attributes->st_size > FilePlannerStore::kMaximumFileBytes)
        throw PlannerStoreError::invalidState();

    ReadOnlyFile file(path);
    if (file.size() > FilePlannerStore::kMaximumFileBytes)
        throw PlannerStoreError::invalidState();
    QByteArray bytes(FilePlannerStore::kMaximumFileBytes, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const qsizetype count = file.read(bytes.data() + filled, bytes.size() - filled);
        if (count == 0)
            break;
        filled += count;
    }
    bytes.truncate(filled);

    const JsonReader reader(parseJsonObject(bytes, {}));
    const qint64 schemaVersion = reader.integer(QStringLiteral("schemaVersion"));
    SavedRecord saved{plannerContextFromJson(reader.nested(QStringLiteral("context"))),
                      plannerProgressFromJson(reader.nested(QStringLiteral("progress")))};
    if (schemaVersion != kSchemaVersion || saved.progress.schemaVersion != kSchemaVersion
        || saved.progress.checks.size() > FilePlannerStore::kMaximumChecks
        || utf8Size(saved.context.revision) > FilePlannerStore::kMaximumRevisionBytes)
        throw PlannerStoreError::invalidState();
    return saved;
}

// Copies an unreadable saved file aside, byte for byte, as <file>.unreadable-<UUID> (mode 600,
// written atomically). The copy streams, so a file of any size is never held in memory.
void preserveCopy(const QString &path)
{
    QString target;
    do {
        target = path + QStringLiteral(".unreadable-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    } while (attributesOf(target));

    ReadOnlyFile source(path);
    writeFileAtomically(
        target, [&source](char *buffer, qsizetype capacity) { return source.read(buffer, capacity); }, kOwnerReadWrite);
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
    bool preserved = false;
    if (const std::optional<struct stat> existing = attributesOf(path)) {
        if (!S_ISREG(existing->st_mode))
            throw PlannerStoreError::invalidState();
        try {
            (void)record(path);
        } catch (const Error &) {
            preserveCopy(path);
            preserved = true;
        }
    }
    writeFileAtomically(path, body, kOwnerReadWrite);
    return preserved;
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
