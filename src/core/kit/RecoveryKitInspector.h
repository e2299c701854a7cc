#pragma once

#include "kit/OfflineKitIntegrity.h"
#include "kit/RecoveryKitFolderReport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corbelan {

// Reports the kit folders inside one directory and picks the one to show. Everything is worked
// out from names; listing and verifying go through the caller's functions, so the same code runs
// over a mounted volume, a chosen folder or a kit just written. Holds no state; runs on the
// calling thread and calls both functions on it.
namespace RecoveryKitInspector {

// The entry names directly inside a folder, or nothing when it cannot be listed.
using ListFunction = std::function<std::optional<QStringList>(const QString &folder)>;
// A kit folder's checksum verification, or nothing when the caller does not verify.
using VerifyFunction = std::function<std::optional<OfflineKitIntegrity>(const QString &folder)>;

// At most this many kit folders of one directory are reported: the greatest names.
inline constexpr int kMaximumKits = 16;

// The kit folders directly inside `directory`, in name order (letter case ignored, runs of digits
// compared by value, no locale), the last 16 when there are more; nothing when `directory`
// cannot be listed. `verified` is asked only for folders that lack no part.
[[nodiscard]] std::optional<QList<RecoveryKitFolderReport>> kits(const QString &directory, const ListFunction &names,
                                                                 const VerifyFunction &verified);

// The kit to show for a Mac and target: among the kits made for them (or all kits when none
// is), the best state, and of equals the later one in the list.
[[nodiscard]] std::optional<RecoveryKitFolderReport> preferred(const QList<RecoveryKitFolderReport> &kits,
                                                               const std::optional<QString> &modelId,
                                                               const std::optional<QString> &targetName);

// Negative, zero or positive as `left` sorts before, with or after `right` in kit-name order.
[[nodiscard]] int compareNames(const QString &left, const QString &right);

// The folder's entries from the file system, hidden ones included; for callers without a
// listing of their own.
[[nodiscard]] std::optional<QStringList> directoryEntries(const QString &folder);

} // namespace RecoveryKitInspector
} // namespace corbelan
