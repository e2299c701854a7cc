#pragma once

#include <QString>

namespace corbelan {

// The private folders and files downloads are staged in.
class DownloadStaging final
{
public:
    DownloadStaging() = delete;

    // "Tessary-download" in the user's own cache folder ($XDG_CACHE_HOME or ~/.cache on Linux,
    // ~/Library/Caches on macOS), never a fixed name in the shared temporary folder.
    [[nodiscard]] static QString defaultFolder();

    // Creates `folder` (700, with any missing parents 700) and checks that it is a real folder,
    // not a link, owned by this user and closed to everyone else. Throws FileError otherwise.
    static void preparePrivateFolder(const QString &folder);

    // Creates a new empty file "<UUID>.partial" (600) in the prepared `folder`, refusing to
    // follow or reuse anything already there; answers its path and the open descriptor, which
    // the caller closes. Throws FileError.
    struct StagedFile
    {
        QString path;
        int descriptor = -1;
    };
    [[nodiscard]] static StagedFile createStagedFile(const QString &folder);
};

} // namespace corbelan
