#include "LocalInstaller.h"

#include "foundation/JsonCoding.h"

namespace corbelan {

QJsonObject toJson(const LocalInstaller &installer)
{
    return JsonWriter()
        .set(QStringLiteral("path"), installer.path)
        .set(QStringLiteral("name"), installer.name)
        .setOptional(QStringLiteral("version"), installer.version)
        .setOptional(QStringLiteral("sizeBytes"), installer.sizeBytes)
        .object();
}

LocalInstaller localInstallerFromJson(const JsonReader &reader)
{
    return {
        reader.string(QStringLiteral("path")),
        reader.string(QStringLiteral("name")),
        reader.optionalString(QStringLiteral("version")),
        reader.optionalInteger(QStringLiteral("sizeBytes")),
    };
}

} // namespace corbelan
