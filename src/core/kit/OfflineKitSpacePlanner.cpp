#include "kit/OfflineKitSpacePlanner.h"

#include "foundation/AtomicFile.h"
#include "foundation/FileTreeWalk.h"
#include "kit/KitAppSource.h"
#include "kit/KitPayloadSize.h"
#include "kit/OfflineKitError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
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

QString measureFailed()
{
    return QStringLiteral("Tessary couldn't measure its app for the USB.");
}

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
    const QString root = QDir::cleanPath(bundle);
    const QString prefix = resolved(QFile::encodeName(root).constData()) + QLatin1Char('/');
    if (prefix.size() == 1)
        throw OfflineKitError(measureFailed());
    const FileTreeWalkOutcome walk = walkFileTree(
        root, {.maximumEntries = KitPayloadSize::kMaximumEntries, .stopAtUnreadable = true},
        [&](const FileTreeEntry &entry) {
            const struct stat &status = *entry.status;
            if (S_ISLNK(status.st_mode)) {
                // A link that cannot be resolved cannot be shown to stay inside.
                if (!resolved(entry.path.constData()).startsWith(prefix))
                    throw OfflineKitError(QStringLiteral("The app bundle links to files outside Tessary."));
            } else if (!S_ISDIR(status.st_mode)) {
                if (status.st_size < 0)
                    throw OfflineKitError(QStringLiteral("A file in Tessary couldn't be sized."));
                payload = add(payload, static_cast<qint64>(status.st_size));
            }
            return true;
        });
    switch (walk.end) {
    case FileTreeWalkOutcome::End::Finished:
    case FileTreeWalkOutcome::End::Stopped:
        break;
    case FileTreeWalkOutcome::End::TooManyEntries:
        throw OfflineKitError(QStringLiteral("The Tessary app contains too many files to size safely."));
    case FileTreeWalkOutcome::End::Unreadable:
        throw FileError(QStringLiteral("Could not read %1: %2")
                            .arg(QFile::decodeName(walk.path), QString::fromLocal8Bit(std::strerror(walk.error))));
    case FileTreeWalkOutcome::End::RootUnreadable:
        // A bundle that is no readable folder cannot be measured; counting it as empty could
        // promise room the copy will not have.
        throw OfflineKitError(measureFailed());
    }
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
