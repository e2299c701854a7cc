#include "AppleFullInstaller.h"

#include "foundation/JsonCoding.h"

namespace corbelan {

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
