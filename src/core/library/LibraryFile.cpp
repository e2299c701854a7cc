#include "library/LibraryFile.h"

#include "foundation/StoreFile.h"

namespace corbelan::LibraryFile {

std::optional<QByteArray> read(const QString &file, qint64 maximumBytes)
{
    const StoreFile::Reading reading = StoreFile(file, maximumBytes).read();
    if (reading.state == StoreFile::State::Missing)
        return std::nullopt;
    if (reading.state == StoreFile::State::Unreadable)
        throw MacLibraryError(MacLibraryError::Kind::Corrupt);
    return reading.bytes;
}

void write(const QString &file, qint64 maximumBytes, const QByteArray &bytes)
{
    if (bytes.size() > maximumBytes)
        throw MacLibraryError(MacLibraryError::Kind::InvalidEntry);
    try {
        StoreFile(file, maximumBytes).write(bytes, StoreFile::State::Readable);
    } catch (const FileError &) {
        throw MacLibraryError(MacLibraryError::Kind::Unavailable);
    }
}

} // namespace corbelan::LibraryFile
