#pragma once

#include "kit/RecoveryKitFolderReport.h"
#include "kit/RecoveryToolsVolumeSelection.h"

#include <QString>

#include <optional>

namespace corbelan {

// What a drive's installer volume holds, compared with the plan's target release. Only the fields
// of the case at hand are set; the others stay empty, so equality is memberwise.
struct USBInstallerFinding
{
    enum class Kind {
        Matching,       // `name` equals the target ignoring case
        Found,          // `name`; the plan names no target
        Mismatch,       // `name` is another release than `target`
        VersionUnknown, // installer files, but no single name
        Missing,
        Unreadable, // the installer volume was not available for inspection
    };

    Kind kind = Kind::Missing;
    QString name;
    QString target;

    [[nodiscard]] static USBInstallerFinding matching(const QString &name) { return {Kind::Matching, name, {}}; }
    [[nodiscard]] static USBInstallerFinding found(const QString &name) { return {Kind::Found, name, {}}; }
    [[nodiscard]] static USBInstallerFinding mismatch(const QString &found, const QString &target)
    {
        return {Kind::Mismatch, found, target};
    }
    [[nodiscard]] static USBInstallerFinding versionUnknown() { return {Kind::VersionUnknown, {}, {}}; }
    [[nodiscard]] static USBInstallerFinding missing() { return {Kind::Missing, {}, {}}; }
    [[nodiscard]] static USBInstallerFinding unreadable() { return {Kind::Unreadable, {}, {}}; }

    bool operator==(const USBInstallerFinding &) const = default;
};

// The state of the kit on the drive that suits the plan.
struct USBKitFinding
{
    enum class Kind {
        Unverified, // checksums not checked yet
        Verified,   // checksums match and the kit suits the plan
        Incomplete, // parts missing, or without the verified patcher package the plan needs
        Failed,     // files no longer match their checksums
        Unreadable, // the kit, or the drive's kit area, could not be read; the report may be absent
        NotPresent,
    };

    Kind kind = Kind::NotPresent;
    std::optional<RecoveryKitFolderReport> report;

    [[nodiscard]] static USBKitFinding unverified(const RecoveryKitFolderReport &kit)
    {
        return {Kind::Unverified, kit};
    }
    [[nodiscard]] static USBKitFinding verified(const RecoveryKitFolderReport &kit) { return {Kind::Verified, kit}; }
    [[nodiscard]] static USBKitFinding incomplete(const RecoveryKitFolderReport &kit)
    {
        return {Kind::Incomplete, kit};
    }
    [[nodiscard]] static USBKitFinding failed(const RecoveryKitFolderReport &kit) { return {Kind::Failed, kit}; }
    [[nodiscard]] static USBKitFinding unreadable(const std::optional<RecoveryKitFolderReport> &kit = std::nullopt)
    {
        return {Kind::Unreadable, kit};
    }
    [[nodiscard]] static USBKitFinding notPresent() { return {Kind::NotPresent, std::nullopt}; }

    // The kit report the case carries; absent for NotPresent and an Unreadable without one.
    [[nodiscard]] const std::optional<RecoveryKitFolderReport> &folder() const { return report; }

    bool operator==(const USBKitFinding &) const = default;
};

// OpenCore on the drive's EFI partition.
struct USBOpenCoreFinding
{
    enum class Kind {
        BuiltForAnotherMac, // the files are there, built for `model`
        Missing,            // `noEFIPartition`: the drive has no EFI partition at all
        Unknown,            // not checked; `efiMounted` absent when the EFI partition is unconfirmed
        NotNeeded,          // the plan does not use OpenCore
        Found,
    };

    Kind kind = Kind::NotNeeded;
    QString model;
    bool noEFIPartition = false;
    std::optional<bool> efiMounted;

    [[nodiscard]] static USBOpenCoreFinding builtForAnotherMac(const QString &model)
    {
        return {Kind::BuiltForAnotherMac, model, false, std::nullopt};
    }
    [[nodiscard]] static USBOpenCoreFinding missing(bool noEFIPartition)
    {
        return {Kind::Missing, {}, noEFIPartition, std::nullopt};
    }
    [[nodiscard]] static USBOpenCoreFinding unknown(std::optional<bool> efiMounted)
    {
        return {Kind::Unknown, {}, false, efiMounted};
    }
    [[nodiscard]] static USBOpenCoreFinding notNeeded() { return {Kind::NotNeeded, {}, false, std::nullopt}; }
    [[nodiscard]] static USBOpenCoreFinding found() { return {Kind::Found, {}, false, std::nullopt}; }

    bool operator==(const USBOpenCoreFinding &) const = default;
};

// An action the screens offer for a drive and perform themselves.
struct USBKitAction
{
    enum class Kind {
        AddKit,       // copy a kit for the plan to `volume`
        VerifyKit,    // check every file of `kit` against its checksum list
        OpenKit,      // show `kit` in the file browser
        CopyFreshKit, // copy a fresh kit to `volume`, into a new folder beside the old one
        CheckUSB,     // scan the connected drives again
        SaveToFolder, // save the kit to a folder instead of the drive
    };

    Kind kind = Kind::CheckUSB;
    std::optional<RecoveryToolsVolumeSelection> volume;
    std::optional<RecoveryKitFolderReport> kit;

    [[nodiscard]] static USBKitAction addKit(const RecoveryToolsVolumeSelection &volume)
    {
        return {Kind::AddKit, volume, std::nullopt};
    }
    [[nodiscard]] static USBKitAction verifyKit(const RecoveryKitFolderReport &kit)
    {
        return {Kind::VerifyKit, std::nullopt, kit};
    }
    [[nodiscard]] static USBKitAction openKit(const RecoveryKitFolderReport &kit)
    {
        return {Kind::OpenKit, std::nullopt, kit};
    }
    [[nodiscard]] static USBKitAction copyFreshKit(const RecoveryToolsVolumeSelection &volume)
    {
        return {Kind::CopyFreshKit, volume, std::nullopt};
    }
    [[nodiscard]] static USBKitAction checkUSB() { return {Kind::CheckUSB, std::nullopt, std::nullopt}; }
    [[nodiscard]] static USBKitAction saveToFolder() { return {Kind::SaveToFolder, std::nullopt, std::nullopt}; }

    bool operator==(const USBKitAction &) const = default;
};

} // namespace corbelan
