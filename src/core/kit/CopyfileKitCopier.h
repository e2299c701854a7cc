#pragma once

#include "kit/KitFileCopying.h"

namespace corbelan {

// The system's kit copier: what macOS's copyfile does with its recursive, exclusive and
// no-follow flags, written on POSIX calls. Every item is created exclusively and never through a
// link (O_EXCL | O_NOFOLLOW, mkdirat, symlinkat relative to folders it holds open), so an existing
// destination fails with EEXIST and nothing is overwritten. Links are copied as links. File data
// is copied in chunks in the kernel where it can be (copy_file_range), else through a buffer.
// Mode, owner, times and extended attributes are kept where the system allows; a mode is set
// only after the item is complete, so a half-written item is never wider than owner-only.
// A file left half-written by a failure or a stop is removed; finished items stay.
//
// Progress is reported after every data chunk and after every finished regular file, with the
// sizes of the finished files plus the bytes of the file in progress; links and other
// non-regular items add nothing.
class CopyfileKitCopier final : public KitFileCopying
{
public:
    void copy(const QString &source, const QString &destination,
              const std::function<bool(qint64)> &progress) const override;
    // Reads the open file's data through a buffer, never in the kernel, so `read` sees each piece.
    void copyOpenFile(int source, const QString &destination, const std::function<void(QByteArrayView)> &read,
                      const std::function<bool(qint64)> &progress) const override;
};

} // namespace corbelan
