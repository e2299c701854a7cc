#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// The bytes a file or a folder tree holds, as the kit measures its package and its app copy.
namespace KitPayloadSize {

// The most entries below a folder that are walked; one more and the folder has no size.
inline constexpr qint64 kMaximumEntries = 50000;

// A folder (the path may be a link to one): the sum of the sizes of the regular files in its
// tree, hidden ones included, links not followed; nothing when the walk cannot start or meets
// more than kMaximumEntries entries. Anything else: the size of the item itself, a link's own
// size for a link. Nothing when there is no item (a dangling link included). Never throws.
[[nodiscard]] std::optional<qint64> of(const QString &path);

} // namespace KitPayloadSize
} // namespace corbelan
