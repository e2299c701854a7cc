#pragma once

#include "system/VersionOrder.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corbelan {

class JsonReader;

// A full macOS installer app found in the Applications folder.
struct LocalInstaller
{
    QString path;                    // absolute path of the app; the record's identity
    QString name;                    // the app's file name without ".app"
    std::optional<QString> version;  // the macOS version it installs
    std::optional<qint64> sizeBytes; // size of its shared-support disk image

    // The number by which releases are identified: 14.4.1 gives 14, 10.15.7 gives 10.15.
    [[nodiscard]] std::optional<double> major() const { return majorVersionOf(version); }

    bool operator==(const LocalInstaller &) const = default;
};

[[nodiscard]] QJsonObject toJson(const LocalInstaller &installer);
[[nodiscard]] LocalInstaller localInstallerFromJson(const JsonReader &reader);

} // namespace corbelan
