#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// The copy of the program a recovery kit carries, and the one file of it that the checksum list
// names. Two forms are this program:
// - a macOS app bundle: a folder "<name>.app" whose Contents/Info.plist names one of the program's
//   bundle identifiers and an executable under Contents/MacOS;
// - the program's installed folder on Linux (a prefix of its own): bin/ holds only "tessary", a
//   regular file with the same contents as the running program, beside share/tessary/.
struct KitAppSource
{
    QString folder;
    // The executable's path inside the folder: "Contents/MacOS/<name>" or "bin/tessary".
    QString executable;

    // The source at `path` when it is one of the two forms, else nothing. `runningExecutable` is
    // the file the installed-folder form is compared with. Reads files; never throws.
    [[nodiscard]] static std::optional<KitAppSource> identify(
        const QString &path, const QString &runningExecutable = QStringLiteral("/proc/self/exe"));

    bool operator==(const KitAppSource &) const = default;
};

} // namespace corbelan
