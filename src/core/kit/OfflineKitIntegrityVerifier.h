#pragma once

#include "kit/OfflineKitIntegrity.h"

#include <QString>

#include <functional>
#include <optional>

namespace corbelan {

// Checks a recovery-kit folder against its "SHA256SUMS": the list is read under strict rules
// (at most 16,384 bytes and 16 entries, 64 hex digits, two spaces, a name of a known kind), every
// listed file must be a regular file inside the kit, reached from the kit's folder without a link
// in any component (each is opened below the folder's descriptor), and each is hashed in 4 MiB chunks and
// compared. Only reads; every problem is a result, nothing is thrown. Runs on the calling
// thread; any number of checks may run at once.
namespace OfflineKitIntegrityVerifier {

// The size limit of the checksum list and of its number of entries.
inline constexpr qint64 kMaximumListBytes = 16384;
inline constexpr int kMaximumEntries = 16;
inline constexpr qint64 kChunkBytes = 4194304;

// A file's SHA-256 as hex text, or nothing when it cannot be read.
using HashFunction = std::function<std::optional<QString>(const QString &path)>;
// Answers false to stop.
using ProgressFunction = std::function<bool(const KitVerificationProgress &)>;
// Given the bytes of the current file read so far; answers false to stop.
using ChunkFunction = std::function<bool(qint64)>;

// Without progress and without a way to stop. An empty `hash` hashes each file through a
// descriptor opened below the kit folder's, as verifyWithProgress does; a given one gets the path.
[[nodiscard]] OfflineKitIntegrity verify(const QString &folder, const HashFunction &hash = {});

// Reports progress before hashing, after every chunk and once at the end; `progress` answering
// false stops the check before the next chunk (outcome Cancelled).
[[nodiscard]] OfflineKitIntegrity verifyWithProgress(const QString &folder, const ProgressFunction &progress);

// The file's SHA-256 as 64 lower-case hex digits, read in 4 MiB chunks with `chunk` called after
// each; nothing when the file cannot be opened as a regular file (links are not followed), a read
// fails, or `chunk` answers false.
[[nodiscard]] std::optional<QString> streamingHash(const QString &path, const ChunkFunction &chunk = {});

// Whether `name` is a safe entry: not empty, relative (no leading "/" or "~"), without a "." or
// ".." component, a backslash or a NUL.
[[nodiscard]] bool isSafeEntryName(const QString &name);
// Whether `name` is one of the kit's own files: an HTML page or "OpenCore-Patcher-*.pkg" at the
// top, or the app's executable ("Tessary.app/Contents/MacOS/<name>" or, for the Linux program
// folder, "Tessary.app/bin/tessary"). No component may be hidden: the verification cache skips
// hidden names, so nothing it ignores can be a listed file.
[[nodiscard]] bool isKnownEntryName(const QString &name);
// The checksum list's line for `name` with the digest `sha256`, without its line end: the one
// form the kit writer writes.
[[nodiscard]] QString listLine(const QString &sha256, const QString &name);
// Whether listLine(sha256, name) reads back under this check's own rules as exactly the known
// entry `name` with that digest, and the file named so on disk has the same bytes as the line:
// the rule the kit writer checks each line against before it writes anything, so it never
// writes a kit its own check refuses.
[[nodiscard]] bool readsBackAsListed(const QString &sha256, const QString &name);

} // namespace OfflineKitIntegrityVerifier
} // namespace corbelan
