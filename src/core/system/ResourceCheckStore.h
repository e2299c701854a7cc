#pragma once

#include "system/ResourceChecks.h"

#include <QString>

namespace corbelan {

class StoreFile;

// Keeps ResourceChecks in one JSON file in the data folder. Holds no cached value: each load()
// reads the file and each save() replaces it whole. Not thread-safe; use it from one thread.
class ResourceCheckStore final
{
public:
    // A file of this size or larger is not read.
    static constexpr qint64 kMaximumFileBytes = 262'144;

    explicit ResourceCheckStore(QString file);

    // "ResourceChecks.json" in the data folder.
    [[nodiscard]] static QString defaultFile(bool development);

    [[nodiscard]] const QString &file() const { return m_file; }

    // The saved checks. A missing, unreadable, oversized or malformed file, or anything but a
    // regular file, gives empty checks and is left in place for the next save to replace; at most
    // kMaximumFileBytes are ever read. Deletes the temporary files that killed saves left.
    [[nodiscard]] ResourceChecks load() const;

    // Creates the folder (700) when it is missing and replaces the file atomically with sorted,
    // indented JSON. Throws FileError; the earlier file is then unchanged.
    void save(const ResourceChecks &checks) const;

private:
    [[nodiscard]] StoreFile storeFile() const;

    QString m_file;
};

} // namespace corbelan
