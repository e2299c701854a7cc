#pragma once

#include "foundation/USBEvidence.h"
#include "kit/OfflineKitIntegrity.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

struct PatcherDownloadOffer;

// The file-system reads and checks the read-only USB scan uses unless it is given others. All
// of them only read, never throw, and may block on the drive; call them off the main thread.
namespace KitScanDefaults {

// Something exists at the path (a link counts when its target exists).
[[nodiscard]] bool exists(const QString &path);
// The names directly inside the folder, hidden ones included, unsorted; nothing when it cannot be
// listed.
[[nodiscard]] std::optional<QStringList> names(const QString &folder);
// The size of a regular file (not a link, folder or device); nothing otherwise.
[[nodiscard]] std::optional<qint64> fileSize(const QString &path);
// A patcher package found on a drive: Unknown unless the offer is the project's official release
// asset; then Found when size, SHA-256 and signature pass, Missing when one of them failed, and
// Unknown when one could not be checked (no pkgutil on this system).
[[nodiscard]] USBEvidence verifyPackage(const QString &path, const PatcherDownloadOffer &offer);
// Kits found with the defaults carry no checksum result.
[[nodiscard]] std::optional<OfflineKitIntegrity> verifyKit(const QString &folder);

} // namespace KitScanDefaults
} // namespace corbelan
