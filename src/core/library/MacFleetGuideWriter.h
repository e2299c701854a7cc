#pragma once

#include "library/MacFleetPlan.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corbelan {

// Writes the offline field guides of saved Macs: a new folder "Tessary Field Guides - XXXXXXXX"
// holding Guides/<n>-<model>.html per plan, the index "OPEN ME.html" and SHA256SUMS (the index
// first, then the guides, in the recovery kit's line format). Stateless; run it off the main
// thread.
namespace MacFleetGuideWriter {

inline constexpr qsizetype kMaximumPlans = 50;
inline constexpr qsizetype kMaximumTargetNameBytes = 99;
// A page must be shorter than this many UTF-8 bytes.
inline constexpr qsizetype kPageByteLimit = 1048576;

// A file's SHA-256 as 64 lower-case hexadecimal digits, or none when it cannot be read.
using FileDigest = std::function<std::optional<QString>(const QString &path)>;

// The digest of sha256HexOfFile, none for a file it cannot read.
[[nodiscard]] std::optional<QString> fileDigest(const QString &path);

// Writes the folder into `destination`, an existing folder given by its absolute path, and
// returns the new folder's path. Every file is hashed with `digest` as it is written and checked
// again at the end, the index included. Throws MacLibraryError (InvalidEntry) before creating
// anything for 0 or more than 50 plans, a destination that is not an absolute path, a model
// identifier not of the saved-Mac form, an empty or over-99-byte target name, or an empty page
// or one of kPageByteLimit bytes or more; MacLibraryError (Unavailable) when a digest cannot be
// computed or no longer matches; the file system's FileError when a folder or file cannot be
// made. After any failure past the folder's creation the new folder is removed.
QString write(const QList<MacFleetPlan> &plans, const QString &destination, const FileDigest &digest = fileDigest);

// & < > " and ' as HTML character references, & first.
[[nodiscard]] QString escapeHTML(const QString &text);

} // namespace MacFleetGuideWriter
} // namespace corbelan
