#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

namespace corbelan {

// The icons of Apple's installer apps ("Install macOS <name>.app" in the Applications folder),
// looked up once per release name, a missing app included, until reset() empties the cache, so
// that redrawing the macOS map never touches the file system. The preparation side resets it
// whenever its list of installer apps changes. Main thread only.
namespace InstallerIconCache {

// Answers one lookup: the icon of the app at this path, or nothing when there is none.
using Lookup = std::function<std::optional<QIcon>(const QString &appPath)>;

// The cached answer for a release name; the first request for a name looks the app up.
[[nodiscard]] std::optional<QIcon> icon(const QString &name);
void reset();

// Where installer apps are looked for: "/Applications" unless set otherwise (tests). Setting it
// empties the cache.
[[nodiscard]] QString applicationsFolder();
void setApplicationsFolder(const QString &folder);

// Replaces the lookup (tests); an empty one restores the default, which tests that a file
// exists at the path and takes the desktop's icon for it. Setting it empties the cache.
void setLookup(Lookup lookup);

} // namespace InstallerIconCache

} // namespace corbelan
