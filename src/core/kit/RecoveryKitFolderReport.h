#pragma once

#include "kit/RecoveryKitState.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

struct OfflineKitIntegrity;

// One recovery-kit folder found on disk, identified by its path.
struct RecoveryKitFolderReport
{
    // The model identifier and target macOS name read from a kit folder name.
    struct NameParts
    {
        std::optional<QString> model;
        std::optional<QString> target;

        bool operator==(const NameParts &) const = default;
    };

    QString name; // the folder's own name
    QString path;
    RecoveryKitState state = RecoveryKitState::Unverified;
    // An entry of the folder is a patcher package.
    bool includesPatcher = false;
    // The folder has a "Tessary.app".
    bool includesTessary = false;
    // The folder has "START HERE.html" or "READ ME FIRST.txt".
    bool hasGuide = false;
    // "checksum list", "START HERE guide", "offline plan", then files a verification found missing.
    QStringList missing;
    // Version of the patcher package whose checksum a later package check confirmed.
    std::optional<QString> verifiedPatcherVersion;
    // Files the applied checksum verification checked.
    int checkedFiles = 0;
    // The Mac model identifier the kit was made for.
    std::optional<QString> modelId;
    // The macOS name the kit was made for.
    std::optional<QString> targetName;

    // A report with `modelId` and `targetName` read from `name`.
    [[nodiscard]] static RecoveryKitFolderReport make(const QString &name, const QString &path, RecoveryKitState state,
                                                      bool includesPatcher, bool includesTessary, bool hasGuide,
                                                      const QStringList &missing, int checkedFiles);

    // Reads "iMac20,2" and "Tahoe" from "Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-05".
    [[nodiscard]] static NameParts parse(const QString &name);

    // The older layout, "Tessary Offline Kit…".
    [[nodiscard]] bool isLegacyLayout() const;

    // Whether this kit was made for the given Mac and target: nothing when either side lacks a
    // value, false for another model (exact), else whether the targets agree ignoring case.
    [[nodiscard]] std::optional<bool> matches(const std::optional<QString> &forModelId,
                                              const std::optional<QString> &forTargetName) const;

    // True when the kit was verified, carries the patcher package and, for each argument given,
    // was made for it: the model identifier and patcher version exactly, the target name
    // ignoring letter case.
    [[nodiscard]] bool completeForUnsupported(const std::optional<QString> &forModelId,
                                              const std::optional<QString> &forTargetName,
                                              const std::optional<QString> &patcherVersion) const;

    // Takes a checksum verification's file count and turns its outcome into the state.
    void apply(const OfflineKitIntegrity &integrity);

    bool operator==(const RecoveryKitFolderReport &) const = default;
};

} // namespace corbelan
