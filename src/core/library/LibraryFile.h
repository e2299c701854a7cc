#pragma once

#include "foundation/JsonCoding.h"
#include "library/MacLibraryError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace corbelan::LibraryFile {

// The library's store files, read and written through StoreFile; every failure is a
// MacLibraryError the person can be shown.

// The file's bytes; none when there is no file yet. Corrupt when it cannot be read.
[[nodiscard]] std::optional<QByteArray> read(const QString &file, qint64 maximumBytes);

// The file's records by `decode`: none when there is no file yet, Corrupt when it cannot be read
// or decoded.
template <typename Records>
[[nodiscard]] Records load(const QString &file, qint64 maximumBytes, Records (*decode)(const QByteArray &))
{
    const std::optional<QByteArray> bytes = read(file, maximumBytes);
    if (!bytes)
        return {};
    try {
        return decode(*bytes);
    } catch (const JsonDecodeError &) {
        throw MacLibraryError(MacLibraryError::Kind::Corrupt);
    }
}

// Replaces the file with `bytes`: InvalidEntry when they are over the limit, Unavailable when the
// file cannot be written.
void write(const QString &file, qint64 maximumBytes, const QByteArray &bytes);

} // namespace corbelan::LibraryFile
