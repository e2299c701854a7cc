#pragma once

#include <QByteArray>
#include <QString>

namespace corbelan {

// What reading one regular file gave: its bytes, or the errno of why not. Besides the errors of
// opening and reading, EISDIR means a folder, EINVAL any other item that is not a regular file
// (a FIFO, a device, a socket), ELOOP a link where links are refused, and EFBIG a file larger
// than the limit.
struct RegularFileContents
{
    QByteArray bytes;
    int error = 0;

    [[nodiscard]] bool isRead() const { return error == 0; }
    bool operator==(const RegularFileContents &) const = default;
};

// Whether a link at the file's own name is followed. The program's own files are never links it
// made, so they are read with Refuse; files of the system and of other programs may be links.
enum class FinalLink { Follow, Refuse };

// Reads the whole file at `path` if it is a regular file of at most `maximumBytes`. Opening never
// blocks, so a FIFO or a device in the file's place is refused at once instead of hanging, and no
// more than `maximumBytes` + 1 bytes are ever read.
[[nodiscard]] RegularFileContents readRegularFile(const QString &path, qint64 maximumBytes,
                                                  FinalLink link = FinalLink::Follow);

// The last `maximumBytes` bytes of the regular file at `path` (all of it when it is shorter), with
// the same refusals as readRegularFile; a file of any size is fine.
[[nodiscard]] RegularFileContents readRegularFileTail(const QString &path, qint64 maximumBytes,
                                                      FinalLink link = FinalLink::Follow);

} // namespace corbelan
