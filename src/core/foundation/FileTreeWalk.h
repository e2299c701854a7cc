#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

#include <functional>
#include <limits>
#include <optional>

namespace corbelan {

// One entry met below the root of a walk.
struct FileTreeEntry
{
    // The root's path, a slash, and the names down to the entry.
    QByteArray path;
    // The names below the root, joined by slashes ("Contents/MacOS/tessary").
    QByteArray relativePath;
    // 1 for the root's own entries.
    int depth = 1;
    // The entry's details, read without following a link; nothing when they could not be read.
    std::optional<struct stat> status;
    // False for an entry on another file system than the root's (a folder mounted below it).
    bool onRootFileSystem = true;
};

// What a walk may meet. Every walk counts what it meets and never follows a link below the root.
struct FileTreeWalkRules
{
    // The most entries met; one more ends the walk with TooManyEntries. Every walk sets it.
    qint64 maximumEntries = 0;
    // Entries deeper than this are not met (the root's own are at depth 1).
    int maximumDepth = std::numeric_limits<int>::max();
    // Folders on another file system than the root's are met but not entered.
    bool sameFileSystem = false;
    // Names that start with a dot are passed over with all below them, and not counted.
    bool skipHidden = false;
    // An entry whose details cannot be read, or a folder that cannot be listed, ends the walk with
    // Unreadable. Otherwise the first is met without details and the second is not entered.
    bool stopAtUnreadable = false;
};

struct FileTreeWalkOutcome
{
    enum class End { Finished, Stopped, TooManyEntries, Unreadable, RootUnreadable };

    End end = End::Finished;
    // For Unreadable and RootUnreadable: what could not be read, and the system's reason.
    QByteArray path;
    int error = 0;

    bool operator==(const FileTreeWalkOutcome &) const = default;
};

// Walks the tree below the folder `root` (which may be a link to a folder) breadth first, so
// shallow entries are met before deep ones, and calls `visit` for each entry met; `visit` returns
// false to end the walk (Stopped). A folder is entered only when it is still the folder that was
// met. Never throws itself; what `visit` throws passes through.
[[nodiscard]] FileTreeWalkOutcome walkFileTree(const QString &root, const FileTreeWalkRules &rules,
                                               const std::function<bool(const FileTreeEntry &)> &visit);

} // namespace corbelan
