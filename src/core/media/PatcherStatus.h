#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

class JsonReader;

// What this Mac holds of OpenCore Legacy Patcher: its package receipt, its app, the NVRAM
// variables it leaves at boot and the record of the root patches applied to the running system.
struct PatcherStatus
{
    std::optional<QString> installedVersion; // "pkg-version" of the package receipt
    std::optional<QDateTime> installedAt;    // "install-time" of the receipt
    std::optional<QString> appVersion;       // the patcher app's short version
    std::optional<QString> bootedVersion;    // NVRAM "OCLP-Version"
    std::optional<QString> bootedModel;      // NVRAM "OCLP-Model"
    std::optional<QString> rootPatchVersion; // "OpenCore Legacy Patcher" of the root-patch record
    std::optional<QString> rootPatchedAt;    // "Time Patched", as the record holds it
    std::optional<QString> rootPatchOS;      // "OS Version", such as "23.4 (23E214)"
    QStringList rootPatchSets;               // the record's other keys, sorted

    [[nodiscard]] bool isInstalled() const { return installedVersion || appVersion; }
    [[nodiscard]] bool isBootedThroughOpenCore() const { return bootedVersion.has_value(); }

    // Whether the root patches were applied to `build`; nothing without a record or a build.
    [[nodiscard]] std::optional<bool> rootPatchesMatch(const std::optional<QString> &build) const;
    // The build in the last parentheses of rootPatchOS.
    [[nodiscard]] std::optional<QString> rootPatchBuild() const;
    // The Darwin version before the parentheses, when it is one to three short numbers.
    [[nodiscard]] std::optional<QString> rootPatchDarwin() const;

    bool operator==(const PatcherStatus &) const = default;
};

[[nodiscard]] QJsonObject toJson(const PatcherStatus &status);
[[nodiscard]] PatcherStatus patcherStatusFromJson(const JsonReader &reader);

} // namespace corbelan
