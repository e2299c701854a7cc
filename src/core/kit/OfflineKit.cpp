#include "kit/OfflineKit.h"

#include "compat/advice/TargetWording.h"
#include "compat/plan/PhonePlanWriter.h"
#include "compat/plan/PlanExportError.h"
#include "foundation/AtomicFile.h"
#include "foundation/Sha256.h"
#include "kit/KitAppSource.h"
#include "kit/KitCopyError.h"
#include "kit/KitFileCopying.h"
#include "kit/KitPayloadSize.h"
#include "kit/OfflineKitError.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "kit/RecoveryKitGuide.h"
#include "media/PackageVerifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <fts.h>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan::OfflineKit {
namespace {

const QString kGuideName = QStringLiteral("START HERE.html");
const QString kChecksumsName = QStringLiteral("SHA256SUMS");
const QString kAppName = QStringLiteral("Tessary.app");
// Enough for any number of kits written on one day; past it something else is wrong.
constexpr int kMaximumFolderNumber = 10000;

QString packageChanged()
{
    return QStringLiteral("The saved OpenCore Legacy Patcher package changed since Tessary verified it, so it "
                          "wasn’t copied. Download it again.");
}

// The saved package, opened once (never through a link) and confirmed as the verified file before
// anything is written; the kit's copy is made from this very descriptor. Opened without waiting, so
// a FIFO put at its path cannot hold the job, and refused unless a regular file; its reads wait
// as usual.
class OpenPackage final
{
public:
    explicit OpenPackage(const QString &path)
        : m_descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK))
    {
        if (m_descriptor < 0)
            return;
        const int flags = ::fcntl(m_descriptor, F_GETFL);
        if (::fstat(m_descriptor, &m_status) != 0 || !S_ISREG(m_status.st_mode) || flags < 0
            || ::fcntl(m_descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            ::close(m_descriptor);
            m_descriptor = -1;
        }
    }
    ~OpenPackage()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    OpenPackage(const OpenPackage &) = delete;
    OpenPackage &operator=(const OpenPackage &) = delete;

    [[nodiscard]] bool isOpen() const { return m_descriptor >= 0; }
    [[nodiscard]] int descriptor() const { return m_descriptor; }
    [[nodiscard]] qint64 size() const { return static_cast<qint64>(m_status.st_size); }
    // Whether `path` still names this file, itself and not through a link.
    [[nodiscard]] bool isAt(const QString &path) const
    {
        struct stat now
        {
        };
        return ::lstat(QFile::encodeName(path).constData(), &now) == 0 && S_ISREG(now.st_mode)
               && now.st_dev == m_status.st_dev && now.st_ino == m_status.st_ino;
    }

private:
    int m_descriptor;
    struct stat m_status
    {
    };
};

struct Package
{
    PatcherDownloadRecord record;
    PatcherDownloadOffer offer;
    qint64 size = 0;
    QString digest; // the offer's, lower case: what the saved file must still hash to
    std::shared_ptr<const OpenPackage> file;
};

// The SHA-256 of a file, read on a thread of its own while the kit is copied, so that hashing
// adds no time of its own to the write. The copy runs in the kernel and shares the file's cached
// pages with this read, so the disk is read once. Stopped and waited for when it goes out of scope.
class FileDigest final
{
public:
    explicit FileDigest(const QString &path)
        : m_result(std::async(std::launch::async, [path, stop = m_stop]() -> std::optional<QString> {
            try {
                return sha256HexOfFile(path, [&stop] { return stop->load(); });
            } catch (const FileError &) {
                return std::nullopt;
            }
        }))
    {
    }
    ~FileDigest()
    {
        m_stop->store(true);
        if (m_result.valid())
            m_result.wait();
    }
    FileDigest(const FileDigest &) = delete;
    FileDigest &operator=(const FileDigest &) = delete;

    // Waits for the digest; nothing when the file could not be read. Call once.
    [[nodiscard]] std::optional<QString> result() { return m_result.get(); }

private:
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::future<std::optional<QString>> m_result;
};

struct App
{
    KitAppSource source;
    qint64 size = 0;
};

// A name that stays one entry of the kit folder: no separator, no control character, not hidden
// and not one of the kit's own names.
bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || name.toUtf8().size() > NAME_MAX)
        return false;
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
        return false;
    return name != kGuideName && name != kChecksumsName && name != kAppName;
}

// The regular file's size, read without following a link; nothing for anything else.
std::optional<qint64> regularFileSize(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<qint64>(info.st_size);
}

std::optional<Package> checkedPackage(const Context &context, const std::function<bool()> &isCancelled)
{
    // A saved record that belongs to the offer must still be the verified file; the space planner
    // refuses the same inputs, so a kit is never sized with a package it then leaves out.
    if (!context.offer || !context.patcher)
        return std::nullopt;
    const PatcherDownloadRecord &record = *context.patcher;
    const PatcherDownloadOffer &offer = *context.offer;
    const QString expected = offer.sha256.toLower();
    if (record.sha256.toLower() != expected)
        throw OfflineKitError(packageChanged());
    const QString name = packageFileName(offer);
    if (!isPlainFileName(name) || !OfflineKitIntegrityVerifier::readsBackAsListed(expected, name))
        throw OfflineKitError(QStringLiteral("The patcher package’s version can’t be used as a file name in the "
                                             "recovery kit."));
    // Confirmed as the verified file before anything is written: its size, then its digest.
    auto file = std::make_shared<const OpenPackage>(record.path);
    if (!file->isOpen() || (record.size > 0 && file->size() != record.size))
        throw OfflineKitError(packageChanged());
    // No more than one byte past the confirmed size is read: a package that grows meanwhile is
    // refused there rather than followed for as long as it grows. A cancel is heard between pieces.
    std::optional<QString> digest;
    try {
        digest = sha256HexOfOpenFile(file->descriptor(), record.path, isCancelled, file->size() + 1);
    } catch (const FileError &) {
        throw OfflineKitError(packageChanged());
    }
    if (!digest)
        throw KitCopyError::cancelledByPerson();
    if (digest != expected)
        throw OfflineKitError(packageChanged());
    return Package{record, offer, file->size(), expected, std::move(file)};
}

std::optional<App> checkedApp(const Context &context)
{
    if (!context.appBundle)
        return std::nullopt;
    const std::optional<KitAppSource> source = KitAppSource::identify(*context.appBundle);
    // The executable's digest is read while it is copied, but its line begins with the fixed
    // "Tessary.app/", so no digest changes how the name reads: any well-formed one stands in.
    if (!source
        || !OfflineKitIntegrityVerifier::readsBackAsListed(QString(64, QLatin1Char('0')),
                                                           kAppName + QLatin1Char('/') + source->executable))
        throw OfflineKitError(QStringLiteral("Tessary couldn’t identify its own app bundle for the recovery kit."));
    const QString executable = source->folder + QLatin1Char('/') + source->executable;
    const std::optional<qint64> size = KitPayloadSize::of(source->folder);
    if (!regularFileSize(executable) || ::access(QFile::encodeName(executable).constData(), R_OK) != 0 || !size)
        throw OfflineKitError(QStringLiteral("Tessary couldn’t read its app to prepare an offline copy."));
    return App{*source, *size};
}

// Creates the first free name of the series exclusively, so two writers never share a folder.
QString createKitFolder(const KitFileCopying &copier, const QString &parent, const QString &name)
{
    for (int number = 1; number <= kMaximumFolderNumber; ++number) {
        const QString candidate = parent + QLatin1Char('/') + numberedFolderName(name, number);
        if (copier.createFolder(candidate))
            return candidate;
    }
    throw FileError(QStringLiteral("Could not create the kit folder %1: too many kits of that name.").arg(name));
}

// Removes an unfinished kit folder. Copied folders may be read-only, so each is opened up before
// its contents go; links are removed, never followed. Failures are left as they are.
void removeFolder(const QString &folder)
{
    const QByteArray root = QFile::encodeName(folder);
    char *roots[] = {const_cast<char *>(root.constData()), nullptr};
    FTS *walk = fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (walk == nullptr)
        return;
    while (FTSENT *entry = fts_read(walk)) {
        switch (entry->fts_info) {
        case FTS_D:
            ::chmod(entry->fts_accpath, 0700);
            break;
        case FTS_DP:
            ::rmdir(entry->fts_accpath);
            break;
        default:
            ::unlink(entry->fts_accpath);
            break;
        }
    }
    fts_close(walk);
}

// Writes `bytes` atomically and confirms the file holds them; answers their digest. The digest is
// of the bytes meant, so a file cut short on the way cannot vouch for itself.
QString writeAndReadBack(const KitFileCopying &copier, const QString &path, const QByteArray &bytes,
                         const QString &unreadable)
{
    copier.writeFile(path, bytes);
    const QString digest = sha256Hex(bytes);
    const std::optional<QString> written = PackageVerifier::sha256(path);
    if (!written || *written != digest)
        throw OfflineKitError(unreadable);
    return digest;
}

// The plan page's name must read back from the checksum list, with the page's own digest, as
// exactly this name, and must leave room for the temporary name it is written under.
void checkPlanFileName(const QString &name, const QString &digest, const std::optional<Package> &package)
{
    if (name.toUtf8().size() > longestAtomicFileName())
        throw OfflineKitError(QStringLiteral("The plan’s file name is too long for a recovery kit, so nothing was "
                                             "written."));
    if (!isPlainFileName(name) || !OfflineKitIntegrityVerifier::readsBackAsListed(digest, name)
        || !name.endsWith(QStringLiteral(".html")) || (package && name == packageFileName(package->offer)))
        throw OfflineKitError(QStringLiteral("The plan’s file name can’t be used in a recovery kit."));
}

RecoveryKitGuide::Facts guideFacts(const Context &context, const std::optional<Package> &package, bool includesApp,
                                   const QDateTime &now)
{
    RecoveryKitGuide::Facts facts;
    facts.modelName = context.modelName;
    facts.modelId = context.modelId;
    facts.currentOS = context.currentOS;
    facts.targetName = context.targetName;
    facts.targetChosen = context.targetChosen;
    facts.routeLabel = context.routeLabel;
    facts.planFileName = context.planFileName;
    if (context.offer) {
        const PatcherDownloadOffer &offer = *context.offer;
        facts.patcher = RecoveryKitGuide::Facts::Patcher{
            offer.version, offer.channel != QLatin1String("stable"),
            package ? std::optional<QString>(packageFileName(offer)) : std::nullopt, offer.releasePage, offer.sha256};
    }
    facts.packageUnreviewed = context.packageUnreviewed;
    facts.includesTessary = includesApp;
    facts.appVersion = context.appVersion;
    facts.knowledgeVersion = context.knowledgeVersion;
    facts.created = now;
    facts.guideRoute = context.guideRoute;
    facts.snapshot = context.guideSnapshot;
    facts.manual = context.manualDestination;
    return facts;
}

// The steps that follow the folder's creation; every failure leaves the folder to the caller.
class KitWriter final
{
public:
    KitWriter(const Context &context, const QString &folder, const std::optional<Package> &package,
              const std::optional<App> &app, const std::function<bool(const KitWriteProgress &)> &progress)
        : m_context(context)
        , m_folder(folder)
        , m_package(package)
        , m_app(app)
        , m_progress(progress)
        , m_planBytes(context.planHTML.toUtf8())
    {
        m_total = m_planBytes.size() + (package ? package->size : 0) + (app ? app->size : 0);
        m_count = 3 + (package ? 1 : 0) + (app ? 1 : 0);
    }

    OfflineKitContents run(const KitFileCopying &copier, const QDateTime &now)
    {
        // The executable's digest is read beside the copy, from the file being copied.
        std::optional<FileDigest> appDigest;
        if (m_app)
            appDigest.emplace(m_app->source.folder + QLatin1Char('/') + m_app->source.executable);
        QStringList files;
        QStringList lines;
        begin(m_context.planFileName);
        // The plan's bytes were checked against the phone plan's rules before the folder was made.
        const QString planDigest = writeAndReadBack(copier, path(m_context.planFileName), m_planBytes,
                                                    QStringLiteral("The offline plan couldn’t be read back."));
        files << m_context.planFileName;
        lines << line(planDigest, m_context.planFileName);
        m_copied = m_planBytes.size();

        if (m_package) {
            const QString name = packageFileName(m_package->offer);
            next(name);
            // The bytes written are hashed as they are read: changed in place or cut short since
            // it was confirmed, or no longer at its place, the package is refused before the list
            // names it.
            Sha256 copied;
            copyPackage(copier, name, [&copied](QByteArrayView bytes) { copied.add(bytes); });
            if (copied.finalHex() != m_package->digest || !m_package->file->isAt(m_package->record.path))
                throw OfflineKitError(packageChanged());
            files << name;
            lines << line(m_package->digest, name);
        }
        if (m_app) {
            next(kAppName);
            copy(copier, m_app->source.folder, kAppName, m_app->size);
            const std::optional<QString> digest = appDigest->result();
            if (!digest)
                throw OfflineKitError(QStringLiteral("Tessary couldn’t read its app to prepare an offline copy."));
            files << kAppName;
            lines << line(*digest, kAppName + QLatin1Char('/') + m_app->source.executable);
        }

        next(kGuideName);
        const QString guide = RecoveryKitGuide::html(guideFacts(m_context, m_package, m_app.has_value(), now));
        const QString guideDigest = writeAndReadBack(copier, path(kGuideName), guide.toUtf8(),
                                                     QStringLiteral("The START HERE guide couldn’t be read back."));
        files.prepend(kGuideName);
        lines << line(guideDigest, kGuideName);

        next(kChecksumsName);
        // Written last and atomically: a folder that has it holds every file it lists.
        (void)writeAndReadBack(copier, path(kChecksumsName),
                               (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                               QStringLiteral("The kit’s checksum list couldn’t be read back."));
        files << kChecksumsName;

        if (m_progress)
            (void)m_progress(KitWriteProgress{m_total, m_total, kChecksumsName, m_index, m_count});
        return OfflineKitContents{m_folder, files, m_package.has_value(), m_app.has_value()};
    }

private:
    [[nodiscard]] QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }
    [[nodiscard]] static QString line(const QString &digest, const QString &name)
    {
        return OfflineKitIntegrityVerifier::listLine(digest, name);
    }
    [[nodiscard]] qint64 capped(qint64 bytes) const { return std::min(bytes, m_total); }

    void report(qint64 copied, const QString &item)
    {
        if (m_progress && !m_progress(KitWriteProgress{capped(copied), m_total, item, m_index, m_count}))
            throw KitCopyError::cancelledByPerson();
    }
    void begin(const QString &item) { report(0, item); }
    void next(const QString &item)
    {
        ++m_index;
        report(m_copied, item);
    }
    [[nodiscard]] std::function<bool(qint64)> copyProgress(const QString &name)
    {
        return [this, name](qint64 bytes) {
            return !m_progress
                   || m_progress(KitWriteProgress{capped(m_copied + bytes), m_total, name, m_index, m_count});
        };
    }
    void copy(const KitFileCopying &copier, const QString &source, const QString &name, qint64 size)
    {
        copier.copy(source, path(name), copyProgress(name));
        m_copied += size;
    }
    void copyPackage(const KitFileCopying &copier, const QString &name, const std::function<void(QByteArrayView)> &read)
    {
        copier.copyOpenFile(m_package->file->descriptor(), path(name), read, copyProgress(name));
        m_copied += m_package->size;
    }

    const Context &m_context;
    const QString m_folder;
    const std::optional<Package> &m_package;
    const std::optional<App> &m_app;
    const std::function<bool(const KitWriteProgress &)> &m_progress;
    const QByteArray m_planBytes;
    qint64 m_total = 0;
    qint64 m_copied = 0;
    int m_index = 1;
    int m_count = 0;
};

} // namespace

std::optional<PatcherDownloadRecord> Context::includablePatcher() const
{
    if (!offer || !patcher || patcher->sha256.toLower() != offer->sha256.toLower() || !QFileInfo::exists(patcher->path))
        return std::nullopt;
    return patcher;
}

QString folderName(const Context &context, const QDateTime &date)
{
    const QString day = QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd"));
    QString name = QStringLiteral("Tessary Recovery Kit – ") + context.modelId + QStringLiteral(" – ")
                   + targetTitle(context.targetName, context.targetChosen) + QStringLiteral(" – ") + day;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    return name;
}

QString numberedFolderName(const QString &name, int number)
{
    return number == 1 ? name : name + QLatin1Char(' ') + QString::number(number);
}

QString freeFolderName(const QString &name, const std::function<bool(const QString &)> &taken)
{
    for (int number = 1; number <= kMaximumFolderNumber; ++number) {
        const QString candidate = numberedFolderName(name, number);
        if (!taken(candidate))
            return candidate;
    }
    return name;
}

QString packageFileName(const PatcherDownloadOffer &offer)
{
    return QStringLiteral("OpenCore-Patcher-") + offer.version + QStringLiteral(".pkg");
}

OfflineKitContents write(const Context &context, const QString &parentFolder, const QDateTime &now,
                         const KitFileCopying &copier, const std::function<bool()> &mayRemovePartial,
                         const std::function<bool(const KitWriteProgress &)> &progress,
                         const std::function<bool()> &isCancelled)
{
    const std::optional<Package> package = checkedPackage(context, isCancelled);
    const std::optional<App> app = checkedApp(context);
    // The plan page is checked here rather than when it is written, so a plan the writer would
    // refuse never leaves an empty folder behind.
    const QByteArray planBytes = context.planHTML.toUtf8();
    if (planBytes.isEmpty() || planBytes.size() > PhonePlanWriter::kMaximumBytes)
        throw PlanExportError::invalidDocument();
    checkPlanFileName(context.planFileName, sha256Hex(planBytes), package);

    const QString folder = createKitFolder(copier, QDir::cleanPath(parentFolder), folderName(context, now));
    try {
        return KitWriter(context, folder, package, app, progress).run(copier, now);
    } catch (...) {
        if (mayRemovePartial && mayRemovePartial())
            removeFolder(folder);
        throw;
    }
}

} // namespace corbelan::OfflineKit
