/*
 * Picks the catalog entries of one major release and converts single entries to and from JSON. The
 * writer and the reader use the same four keys, so a key changed on one side must change on the
 * other or saved entries lose that value.
 */
#include "AppleFullInstaller.h"

#include "foundation/JsonCoding.h"

#include <algorithm>

namespace corbelan {

QList<AppleFullInstaller> installersOfMajor(const QList<AppleFullInstaller> &installers, std::optional<double> major)
{
    QList<AppleFullInstaller> found;
    for (const AppleFullInstaller &installer : installers) {
        // Two missing majors compare equal, so passing no major selects the entries whose version
        // yields none.
        if (installer.major() == major)
            found << installer;
    }
    std::stable_sort(found.begin(), found.end(), [](const AppleFullInstaller &left, const AppleFullInstaller &right) {
        return compareVersionsNumerically(left.version, right.version) > 0;
    });
    return found;
}

QJsonObject toJson(const AppleFullInstaller &installer)
{
    return JsonWriter()
        .set(QStringLiteral("title"), installer.title)
        .set(QStringLiteral("version"), installer.version)
        .set(QStringLiteral("build"), installer.build)
        .set(QStringLiteral("sizeBytes"), installer.sizeBytes)
        .object();
}

AppleFullInstaller appleFullInstallerFromJson(const JsonReader &reader)
{
    return {
        reader.string(QStringLiteral("title")),
        reader.string(QStringLiteral("version")),
        reader.string(QStringLiteral("build")),
        reader.integer(QStringLiteral("sizeBytes")),
    };
}

} // namespace corbelan
