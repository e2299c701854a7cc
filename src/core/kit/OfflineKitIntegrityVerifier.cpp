#include "kit/OfflineKitIntegrityVerifier.h"

#include "foundation/Sha256.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <functional>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <variant>

namespace corbelan {

const EnumTable<OfflineKitIntegrity::Outcome> &offlineKitIntegrityOutcomeTable()
{
    using Outcome = OfflineKitIntegrity::Outcome;
    static const EnumTable<Outcome> table{
        {Outcome::Verified, "verified"},
        {Outcome::Mismatch, "mismatch"},
        {Outcome::MissingFile, "missingFile"},
        {Outcome::Unreadable, "unreadable"},
        {Outcome::InvalidManifest, "invalidManifest"},
        {Outcome::Cancelled, "cancelled"},
    };
    return table;
}

namespace OfflineKitIntegrityVerifier {
namespace {

using Outcome = OfflineKitIntegrity::Outcome;
// Hashes one listed file: its path, and its name below the kit folder open as `folder`.
using StreamingHash =
    std::function<std::optional<QString>(int folder, const QString &path, const QString &name, const ChunkFunction &)>;

const QString kListName = QStringLiteral("SHA256SUMS");
constexpr int kDigestLength = 64;
constexpr int kNameStart = 66; // the digest and two spaces

// The result rows, in order of precedence.
enum class Row { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q };

OfflineKitIntegrity result(Row row, int fileCount = 0, int listedFiles = 0, std::optional<QString> missing = {})
{
    struct Text
    {
        Outcome outcome;
        const char *explanation;
    };
    static const Text kTexts[] = {
        {Outcome::InvalidManifest, "Kit folder redirects outside its location."},
        {Outcome::MissingFile, "The kit’s checksum list is missing."},
        {Outcome::Unreadable, "The kit’s checksum list is missing."},
        {Outcome::InvalidManifest, "The checksum list must be a regular file inside this kit."},
        {Outcome::Unreadable, "Couldn’t read the kit’s checksum list."},
        {Outcome::InvalidManifest, "The checksum list is missing or has too many entries."},
        {Outcome::InvalidManifest, "The checksum list has an invalid entry."},
        {Outcome::InvalidManifest, "The checksum list contains an unsafe or duplicate file entry."},
        {Outcome::InvalidManifest, "The checksum list contains a file Tessary doesn’t recognize."},
        {Outcome::InvalidManifest, "A listed file points outside the kit folder."},
        {Outcome::MissingFile, "A recovery file listed in SHA256SUMS is missing: "},
        {Outcome::InvalidManifest, "A checksum entry is not a regular recovery file."},
        {Outcome::Cancelled, "Verification was stopped."},
        {Outcome::MissingFile, "A recovery file disappeared while it was being checked."},
        {Outcome::Unreadable, "A recovery file couldn’t be read."},
        {Outcome::Mismatch, "One or more recovery files no longer match their saved checksums."},
        {Outcome::Verified,
         "Recovery files match the kit’s checksums. This confirms copy integrity, not boot readiness."},
    };
    const Text &text = kTexts[static_cast<int>(row)];
    OfflineKitIntegrity integrity;
    integrity.outcome = text.outcome;
    integrity.status = text.outcome == Outcome::Verified   ? USBEvidence::Found
                       : text.outcome == Outcome::Mismatch ? USBEvidence::Missing
                                                           : USBEvidence::Unknown;
    integrity.explanation = QString::fromUtf8(text.explanation);
    if (row == Row::K)
        integrity.explanation += missing.value_or(QString()) + QLatin1Char('.');
    integrity.fileCount = fileCount;
    integrity.listedFiles = listedFiles;
    integrity.missingFile = std::move(missing);
    return integrity;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool exists(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(encoded(path).constData(), &info) == 0;
}

std::optional<struct stat> linkStatus(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(encoded(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// "." and ".." removed, links not followed, absolute.
QString standardized(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// Every link resolved; a missing tail is kept as written below its resolved parent.
QString resolved(const QString &path)
{
    const QString clean = standardized(path);
    char buffer[PATH_MAX];
    if (::realpath(encoded(clean).constData(), buffer) != nullptr)
        return QFile::decodeName(buffer);
    if (errno != ENOENT && errno != ENOTDIR)
        return clean;
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return clean;
    const QString parent = resolved(clean.left(slash));
    return (parent == QLatin1String("/") ? QString() : parent) + clean.mid(slash);
}

// `descriptor` when it is open on a regular file; otherwise closes it and answers -1.
int regularFileOnly(int descriptor)
{
    if (descriptor < 0)
        return -1;
    struct stat info
    {
    };
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Opens a regular file for reading without following a link or blocking on a device; -1 otherwise.
int openRegularFile(const QString &path)
{
    return regularFileOnly(::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// Closes a descriptor when it goes out of scope.
class Descriptor final
{
public:
    explicit Descriptor(int descriptor = -1)
        : m_descriptor(descriptor)
    {
    }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    [[nodiscard]] int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Opens `name` below the folder open as `folder` without following a link in any component, so a
// folder swapped for a link between placement and hashing cannot lead the read outside the kit.
// The kernel does it in one step where it can; otherwise each folder is opened in turn with
// O_NOFOLLOW. -1 with errno set on failure; the names never hold "." or "..".
int openBeneath(int folder, const QString &name, int flags)
{
    const QByteArray relative = encoded(name);
    open_how how{};
    how.flags = static_cast<quint64>(flags | O_NOFOLLOW | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long opened = ::syscall(SYS_openat2, folder, relative.constData(), &how, sizeof how);
    if (opened >= 0 || (errno != ENOSYS && errno != EPERM && errno != E2BIG))
        return static_cast<int>(opened);
    const QList<QByteArray> components = relative.split('/');
    int current = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    for (qsizetype index = 0; current >= 0 && index + 1 < components.size(); ++index) {
        if (components.at(index).isEmpty())
            continue;
        const int next =
            ::openat(current, components.at(index).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(current);
        errno = error;
        current = next;
    }
    if (current < 0)
        return -1;
    const int file = ::openat(current, components.last().constData(), flags | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(current);
    errno = error;
    return file;
}

// The listed file `name` open for reading when it is a regular file reached without a link; -1
// otherwise.
int openListedFile(int folder, const QString &name)
{
    return regularFileOnly(openBeneath(folder, name, O_RDONLY | O_NONBLOCK));
}

// Reads the file to its end in pieces of up to `size` bytes and hands each to `take`; false on a
// read error or when `take` answers false. Closes the file.
bool readPieces(int descriptor, qsizetype size, const std::function<bool(QByteArrayView)> &take)
{
    QByteArray buffer(size, Qt::Uninitialized);
    bool whole = true;
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            break;
        if (got < 0 || !take(QByteArrayView(buffer.constData(), got))) {
            whole = false;
            break;
        }
    }
    ::close(descriptor);
    return whole;
}

// The checksum list read from the kit folder open as `folder`: a regular file that is no link,
// of 1 to kMaximumListBytes bytes, in UTF-8 without a byte-order mark. Nothing otherwise.
std::optional<QString> readList(int folder)
{
    const int descriptor = regularFileOnly(
        ::openat(folder, encoded(kListName).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (descriptor < 0)
        return std::nullopt;
    struct stat info
    {
    };
    if (::fstat(descriptor, &info) != 0 || info.st_size < 1 || info.st_size > kMaximumListBytes) {
        ::close(descriptor);
        return std::nullopt;
    }
    QByteArray bytes;
    const bool read = readPieces(descriptor, kMaximumListBytes + 1, [&](QByteArrayView piece) {
        bytes += piece;
        return bytes.size() <= kMaximumListBytes;
    });
    if (!read || bytes.isEmpty())
        return std::nullopt;
    // The byte-order mark stays in the text, so a list that starts with one is refused.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isLineBreak(QChar character)
{
    switch (character.unicode()) {
    case 0x0a:
    case 0x0b:
    case 0x0c:
    case 0x0d:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Empty pieces are dropped, so CR LF, blank lines and the final line end all count as nothing.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index < text.size() && !isLineBreak(text.at(index)))
            continue;
        if (index > start)
            lines << text.mid(start, index - start);
        start = index + 1;
    }
    return lines;
}

QList<qsizetype> graphemeBoundaries(const QString &text)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype position = 0; position >= 0; position = finder.toNextBoundary())
        boundaries << position;
    return boundaries;
}

bool isHexDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    });
}

struct Entry
{
    QString name;
    QString sha256; // lower case
};

// Reads one line into `entry`; answers the row that refuses it, or nothing.
std::optional<Row> parseLine(const QString &line, Entry &entry)
{
    const QList<qsizetype> boundaries = graphemeBoundaries(line);
    const qsizetype characters = boundaries.size() - 1;
    if (characters < kNameStart + 1)
        return Row::G;
    const QString digest = line.left(boundaries.at(kDigestLength));
    if (digest.size() != kDigestLength || !isHexDigits(digest))
        return Row::H;
    if (line.mid(boundaries.at(kDigestLength), boundaries.at(kNameStart) - boundaries.at(kDigestLength))
        != QLatin1String("  "))
        return Row::H;
    entry.name = line.mid(boundaries.at(kNameStart));
    entry.sha256 = digest.toLower();
    if (!isSafeEntryName(entry.name))
        return Row::H;
    return std::nullopt;
}

struct Target
{
    QString path;
    QString name;
    QString sha256;
    qint64 size = 0;
};

// Opens the kit folder without a link in any component of its path, so that a folder swapped for
// a link after it was examined cannot lead any read elsewhere; -1 with errno set otherwise.
int openFolder(const QString &folder)
{
    const Descriptor root(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0)
        return -1;
    return openBeneath(root.get(), standardized(folder).mid(1), O_RDONLY | O_DIRECTORY);
}

// Whether the folder's path, or any folder above it, is a symbolic link.
bool passesThroughLink(const QString &folder)
{
    const QString path = standardized(folder);
    qsizetype end = 0;
    while (end >= 0) {
        end = path.indexOf(QLatin1Char('/'), end + 1);
        const std::optional<struct stat> info = linkStatus(end < 0 ? path : path.left(end));
        if (info && S_ISLNK(info->st_mode))
            return true;
    }
    return false;
}

// The kit folder open, or the row that ends the check before anything is read.
std::variant<OfflineKitIntegrity, int> openKitFolder(const QString &folder)
{
    if (resolved(folder) != standardized(folder))
        return result(Row::A);
    const int descriptor = openFolder(folder);
    if (descriptor >= 0)
        return descriptor;
    // Without openat2 a link met on the way reads as "not a folder" too; a plain file at or above
    // the kit's path redirects nothing: no list can be inside it.
    if (errno == ELOOP || errno == EXDEV || (errno == ENOTDIR && passesThroughLink(folder)))
        return result(Row::A);
    return result(exists(folder) ? Row::B : Row::C, 0, 0, kListName);
}

// The accepted entries of the list in the folder open as `folder`, in list order, or the row that
// ends the check.
std::variant<OfflineKitIntegrity, QList<Entry>> readEntries(int folder)
{
    struct stat listInfo
    {
    };
    if (::fstatat(folder, encoded(kListName).constData(), &listInfo, AT_SYMLINK_NOFOLLOW) != 0)
        return result(Row::B, 0, 0, kListName);
    if (S_ISLNK(listInfo.st_mode)) {
        // A link that leads nowhere reads as a missing list, as it always did.
        struct stat target
        {
        };
        if (::fstatat(folder, encoded(kListName).constData(), &target, 0) != 0)
            return result(Row::B, 0, 0, kListName);
        return result(Row::D);
    }
    if (!S_ISREG(listInfo.st_mode))
        return result(Row::D);
    const std::optional<QString> text = readList(folder);
    if (!text)
        return result(Row::E);

    const QStringList lines = splitLines(*text);
    if (lines.isEmpty() || lines.size() > kMaximumEntries)
        return result(Row::F);
    QList<Entry> entries;
    QSet<QString> seen;
    for (const QString &line : lines) {
        Entry entry;
        if (const std::optional<Row> refusal = parseLine(line, entry))
            return result(*refusal);
        if (seen.contains(entry.name))
            return result(Row::H);
        if (!isKnownEntryName(entry.name))
            return result(Row::I);
        seen.insert(entry.name);
        entries << entry;
    }
    return entries;
}

// Every entry's file checked in list order before any is hashed: inside the folder, present and
// a regular file (a link is refused even when it stays inside).
std::variant<OfflineKitIntegrity, QList<Target>> placeEntries(const QString &folder, int folderDescriptor,
                                                              const QList<Entry> &entries)
{
    const QString inside = standardized(folder) + QLatin1Char('/');
    const int listed = static_cast<int>(entries.size());
    QList<Target> targets;
    for (const Entry &entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry.name;
        if (!resolved(path).startsWith(inside))
            return result(Row::J, 0, listed);
        if (!exists(path))
            return result(Row::K, 0, listed, entry.name);
        const std::optional<struct stat> info = linkStatus(path);
        if (!info || !S_ISREG(info->st_mode))
            return result(Row::L, 0, listed);
        // Reached from the kit's own folder without a link in any component: a link that stays
        // inside is refused too, since it could be turned outward before the file is hashed.
        const Descriptor file(openBeneath(folderDescriptor, entry.name, O_RDONLY | O_NONBLOCK));
        const int error = errno;
        if (file.get() < 0 && (error == ELOOP || error == EXDEV || error == ENOTDIR || error == ENOENT))
            return result(Row::L, 0, listed);
        struct stat sized
        {
        };
        if (file.get() >= 0 && (::fstat(file.get(), &sized) != 0 || !S_ISREG(sized.st_mode)))
            return result(Row::L, 0, listed);
        // The size only feeds the progress figures; a file that cannot be opened counts as 0 and
        // is reported when it is hashed.
        targets << Target{path, entry.name, entry.sha256, file.get() >= 0 ? static_cast<qint64>(sized.st_size) : 0};
    }
    return targets;
}

OfflineKitIntegrity hashTargets(int folderDescriptor, const QList<Target> &targets, const StreamingHash &hash,
                                const ProgressFunction &progress)
{
    const int listed = static_cast<int>(targets.size());
    qint64 totalBytes = 0;
    for (const Target &target : targets)
        totalBytes += target.size;
    if (progress && !progress(KitVerificationProgress{0, totalBytes, 0, listed}))
        return result(Row::M, 0, listed);
    qint64 doneBytes = 0;
    int doneFiles = 0;
    for (const Target &target : targets) {
        bool stopped = false;
        const std::optional<QString> digest = hash(folderDescriptor, target.path, target.name, [&](qint64 readBytes) {
            if (!progress || progress(KitVerificationProgress{doneBytes + readBytes, totalBytes, doneFiles, listed}))
                return true;
            stopped = true;
            return false;
        });
        if (stopped)
            return result(Row::M, doneFiles, listed);
        if (!digest)
            return exists(target.path) ? result(Row::O, doneFiles, listed)
                                       : result(Row::N, doneFiles, listed, target.name);
        ++doneFiles;
        doneBytes += target.size;
        if (digest->toLower() != target.sha256)
            return result(Row::P, doneFiles, listed);
    }
    if (progress)
        (void)progress(KitVerificationProgress{totalBytes, totalBytes, listed, listed});
    return result(Row::Q, listed, listed);
}

OfflineKitIntegrity run(const QString &folder, const StreamingHash &hash, const ProgressFunction &progress)
{
    // The folder is opened once; the list and every listed file are read below this descriptor,
    // never by their paths.
    const auto opened = openKitFolder(folder);
    if (const auto *refusal = std::get_if<OfflineKitIntegrity>(&opened))
        return *refusal;
    const Descriptor folderDescriptor(std::get<int>(opened));
    const auto entries = readEntries(folderDescriptor.get());
    if (const auto *refusal = std::get_if<OfflineKitIntegrity>(&entries))
        return *refusal;
    const auto targets = placeEntries(folder, folderDescriptor.get(), std::get<QList<Entry>>(entries));
    if (const auto *refusal = std::get_if<OfflineKitIntegrity>(&targets))
        return *refusal;
    return hashTargets(folderDescriptor.get(), std::get<QList<Target>>(targets), hash, progress);
}

} // namespace

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('~'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0')))
        return false;
    const QStringList components = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::none_of(components.cbegin(), components.cend(), [](const QString &component) {
        return component == QLatin1String(".") || component == QLatin1String("..");
    });
}

bool isKnownEntryName(const QString &name)
{
    const QStringList components = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (std::any_of(components.cbegin(), components.cend(),
                    [](const QString &component) { return component.startsWith(QLatin1Char('.')); }))
        return false;
    if (!name.contains(QLatin1Char('/')))
        return name.endsWith(QStringLiteral(".html"))
               || (name.startsWith(QStringLiteral("OpenCore-Patcher-")) && name.endsWith(QStringLiteral(".pkg")));
    if (name == QLatin1String("Tessary.app/bin/tessary"))
        return true;
    return name.startsWith(QStringLiteral("Tessary.app/Contents/MacOS/")) && components.size() == 4;
}

namespace {

// Hashes an open file to its end and closes it; nothing when a read fails or `chunk` stops.
std::optional<QString> hashDescriptor(int descriptor, const ChunkFunction &chunk)
{
    if (descriptor < 0)
        return std::nullopt;
    Sha256 digest;
    qint64 total = 0;
    const bool read = readPieces(descriptor, kChunkBytes, [&](QByteArrayView piece) {
        digest.add(piece);
        total += piece.size();
        return !chunk || chunk(total);
    });
    if (!read)
        return std::nullopt;
    return digest.finalHex();
}

std::optional<QString> hashBeneath(int folder, const QString &, const QString &name, const ChunkFunction &chunk)
{
    return hashDescriptor(openListedFile(folder, name), chunk);
}

} // namespace

std::optional<QString> streamingHash(const QString &path, const ChunkFunction &chunk)
{
    return hashDescriptor(openRegularFile(path), chunk);
}

QString listLine(const QString &sha256, const QString &name)
{
    return sha256 + QStringLiteral("  ") + name;
}

bool readsBackAsListed(const QString &sha256, const QString &name)
{
    // Compared as the bytes that land on disk: the list is written in UTF-8 and the file is
    // named in the file system's encoding, and a name either cannot round-trip (a lone surrogate)
    // would give a kit that fails its own check.
    const QByteArray fileName = encoded(name);
    if (fileName != name.toUtf8() || QFile::decodeName(fileName) != name)
        return false;
    // Read back through the same steps as a list on disk, with this very digest: where a
    // character's cluster begins can depend on the characters before it, so a stand-in digest
    // could read differently from the real one.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode((listLine(sha256, name) + QLatin1Char('\n')).toUtf8());
    if (decoder.hasError())
        return false;
    const QStringList lines = splitLines(text);
    Entry entry;
    return lines.size() == 1 && !parseLine(lines.first(), entry) && entry.name == name
           && entry.sha256 == sha256.toLower() && isKnownEntryName(name);
}

OfflineKitIntegrity verify(const QString &folder, const HashFunction &hash)
{
    if (!hash)
        return run(folder, &hashBeneath, {});
    return run(folder, [&](int, const QString &path, const QString &, const ChunkFunction &) { return hash(path); },
               {});
}

OfflineKitIntegrity verifyWithProgress(const QString &folder, const ProgressFunction &progress)
{
    return run(folder, &hashBeneath, progress);
}

} // namespace OfflineKitIntegrityVerifier
} // namespace corbelan
