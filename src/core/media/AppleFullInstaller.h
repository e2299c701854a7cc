#pragma once

#include "LocalInstaller.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corbelan {

class JsonReader;

// One entry of Apple's full-installer catalog, identified by its build.
struct AppleFullInstaller
{
    QString title;
    QString version;
    QString build;
    qint64 sizeBytes = 0;

    [[nodiscard]] std::optional<double> major() const { return majorVersionOf(version); }

    bool operator==(const AppleFullInstaller &) const = default;
};

[[nodiscard]] QJsonObject toJson(const AppleFullInstaller &installer);
[[nodiscard]] AppleFullInstaller appleFullInstallerFromJson(const JsonReader &reader);

} // namespace corbelan
