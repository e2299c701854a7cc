#pragma once

#include <QString>

namespace corbelan {

// BSD disk identifiers as the disk utility prints them: "disk4" for a whole disk (1 to 5 digits)
// and "disk4s2" for one of its slices (1 to 3 digits more). Identifiers read from tool output
// become tool arguments again; only these shapes pass, so no text can turn into an option or a
// path.
[[nodiscard]] bool isWholeDiskIdentifier(const QString &text);
[[nodiscard]] bool isSliceIdentifier(const QString &text);
// Whether a whole disk's "Content", as the disk utility lists it, names a partition map ("GUID_partition_scheme",
// "FDisk_partition_scheme" and the like); a file system written onto the whole disk names none.
[[nodiscard]] bool isPartitionScheme(const QString &content);

} // namespace corbelan
