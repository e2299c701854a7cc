#pragma once

#include "LocalInstaller.h"

#include <QJsonObject>
#include <QList>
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

// The installers of one major release, newest first: versions compare as
// compareVersionsNumerically says (14.10 after 14.9), and installers of one version keep their order.
[[nodiscard]] QList<AppleFullInstaller> installersOfMajor(const QList<AppleFullInstaller> &installers,
                                                          std::optional<double> major);

[[nodiscard]] QJsonObject toJson(const AppleFullInstaller &installer);
[[nodiscard]] AppleFullInstaller appleFullInstallerFromJson(const JsonReader &reader);

} // namespace corbelan
