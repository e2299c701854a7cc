#include "kit/OfflineKitSpacePlanner.h"

#include "foundation/AtomicFile.h"
#include "kit/KitAppSource.h"
#include "kit/KitPayloadSize.h"
#include "kit/OfflineKitError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fts.h>
#include <memory>
#include <sys/stat.h>

namespace corbelan::OfflineKitSpacePlanner {
namespace {

// The START HERE page and the checksum list are not measured; this covers both with room to spare.
constexpr qint64 kGeneratedFilesBytes = 64000;
constexpr qint64 kFixedMarginBytes = 536870912; // 512 MiB
// Above this payload 15 % per whole hundred bytes is more than the fixed margin.
constexpr qint64 kPercentMarginThreshold = 3579139499;

QString unsafeTotal()
{
    return QStringLiteral("The recovery kit’s size couldn’t be calculated safely.");
}

qint64 add(qint64 payload, qint64 bytes)
{
    qint64 sum = 0;
    if (payload < 0 || __builtin_add_overflow(payload, bytes, &sum))
        throw OfflineKitError(unsafeTotal());
    return sum;
}

qint64 packageBytes(const OfflineKit::Context &context)
{
    if (!context.offer || !context.patcher)
        return 0;
    const QString changed = QStringLiteral("The saved OCLP package changed. Verify or download it again.");
    // Letter case aside, as the kit writer compares them.
    if (context.patcher->sha256.toLower() != context.offer->sha256.toLower())
        throw OfflineKitError(changed);
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(context.patcher->path).constData(), &info) != 0 || info.st_size <= 0)
        throw OfflineKitError(changed);
    return static_cast<qint64>(info.st_size);
}

struct WalkCloser
{
    void operator()(FTS *walk) const { fts_close(walk); }
};

QString resolved(const char *path)
{
    char *real = ::realpath(path, nullptr);
    if (real == nullptr)
        return {};
    const QString text = QFile::decodeName(real);
    std::free(real);
    return text;
}

qint64 appBytes(const QString &bundle, qint64 payload)
{
    // The program's installed folder stands in for the bundle where there are no bundles.
    if ((QFileInfo(bundle).suffix() != QLatin1String("app") || !QFileInfo::exists(bundle))
        && !KitAppSource::identify(bundle))
        throw OfflineKitError(QStringLiteral("Tessary couldn’t locate the app to include in the recovery kit."));
    const QByteArray root = QFile::encodeName(QDir::cleanPath(bundle));
    char *roots[] = {const_cast<char *>(root.constData()), nullptr};
    const std::unique_ptr<FTS, WalkCloser> walk(fts_open(roots, FTS_PHYSICAL | FTS_COMFOLLOW | FTS_NOCHDIR, nullptr));
    const QString prefix = resolved(root.constData()) + QLatin1Char('/');
    if (!walk || prefix.size() == 1)
        throw OfflineKitError(QStringLiteral("Tessary couldn't measure its app for the USB."));
    qint64 budget = KitPayloadSize::kMaximumEntries;
    while (const FTSENT *entry = fts_read(walk.get())) {
        if (entry->fts_level == FTS_ROOTLEVEL || entry->fts_info == FTS_DP)
            continue;
        if (budget-- == 0)
            throw OfflineKitError(QStringLiteral("The Tessary app contains too many files to size safely."));
        switch (entry->fts_info) {
        case FTS_DNR:
        case FTS_ERR:
        case FTS_NS:
            throw FileError(
                QStringLiteral("Could not read %1: %2")
                    .arg(QFile::decodeName(entry->fts_path), QString::fromLocal8Bit(std::strerror(entry->fts_errno))));
        case FTS_SL:
        case FTS_SLNONE:
            // A link that cannot be resolved cannot be shown to stay inside.
            if (!resolved(entry->fts_accpath).startsWith(prefix))
                throw OfflineKitError(QStringLiteral("The app bundle links to files outside Tessary."));
            break;
        case FTS_D:
        case FTS_DC:
            break;
        default:
            if (entry->fts_statp->st_size < 0)
                throw OfflineKitError(QStringLiteral("A file in Tessary couldn't be sized."));
            payload = add(payload, static_cast<qint64>(entry->fts_statp->st_size));
            break;
        }
    }
    // The walk ends with errno 0; anything else is a read that failed.
    if (errno != 0)
        throw FileError(
            QStringLiteral("Could not read %1: %2").arg(bundle, QString::fromLocal8Bit(std::strerror(errno))));
    return payload;
}

} // namespace

Requirement required(const OfflineKit::Context &context)
{
    qint64 payload = add(context.planHTML.toUtf8().size(), kGeneratedFilesBytes);
    payload = add(payload, packageBytes(context));
    if (context.appBundle)
        payload = appBytes(*context.appBundle, payload);

    qint64 margin = kFixedMarginBytes;
    if (payload > kPercentMarginThreshold && __builtin_mul_overflow(payload / 100, qint64(15), &margin))
        throw OfflineKitError(unsafeTotal());
    return Requirement{payload, add(payload, margin),
                       QStringLiteral("Recovery tools need room for their files plus a safety margin.")};
}

bool fits(const Requirement &requirement, std::optional<qint64> observedFree)
{
    return observedFree && *observedFree > 0 && *observedFree >= requirement.requiredFreeBytes;
}

} // namespace corbelan::OfflineKitSpacePlanner
