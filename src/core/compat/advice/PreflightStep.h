#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace corbelan {

// One entry of the ordered path the user follows.
struct PreflightPathItem
{
    QString id;
    int number = 0;
    QString title;
    QString hint;
    bool done = false;

    bool operator==(const PreflightPathItem &) const = default;
};

// What taking a step does to the Mac.
enum class PreflightEffect { ChangesNothing, OpensApp, Downloads, StartsBackup, InstallsAfterConfirmation };

// The sentence shown beside the step's button.
[[nodiscard]] QString text(PreflightEffect effect);
// True for the effects that change something on the Mac: a backup or an installation.
[[nodiscard]] bool changesMac(PreflightEffect effect);

// The single next step of the preflight path, with its payload. Two steps are equal when they are
// the same case with equal payloads.
struct PreflightStep
{
    enum class Guide { AppleInstall, AppleUpdate, Dortania, AppleReinstall, DortaniaPostInstall };

    struct BackUpNow
    {
        // The last backup, if there is one.
        std::optional<QDateTime> staleSince;
        bool operator==(const BackUpNow &) const = default;
    };
    struct Confirm
    {
        // A task id such as "backup" or "storage".
        QString task;
        bool operator==(const Confirm &) const = default;
    };
    struct DownloadPatcher
    {
        QString version;
        bool prerelease = false;
        bool operator==(const DownloadPatcher &) const = default;
    };
    struct FindInstaller
    {
        QString target;
        bool operator==(const FindInstaller &) const = default;
    };
    struct InstallSavedPatcher
    {
        QString version;
        bool operator==(const InstallSavedPatcher &) const = default;
    };
    struct OpenGuide
    {
        Guide kind = Guide::AppleInstall;
        bool operator==(const OpenGuide &) const = default;
    };
    struct UpgradeWithSoftwareUpdate
    {
        QString target;
        bool operator==(const UpgradeWithSoftwareUpdate &) const = default;
    };
    struct ContinuePath
    {
        PreflightPathItem item;
        bool operator==(const ContinuePath &) const = default;
    };
    struct ReviewCompatibility
    {
        bool operator==(const ReviewCompatibility &) const = default;
    };
    struct SetUpTimeMachine
    {
        bool operator==(const SetUpTimeMachine &) const = default;
    };
    struct ChooseUse
    {
        bool operator==(const ChooseUse &) const = default;
    };
    struct OpenPatcher
    {
        bool operator==(const OpenPatcher &) const = default;
    };
    struct OpenSoftwareUpdate
    {
        bool operator==(const OpenSoftwareUpdate &) const = default;
    };

    using Case = std::variant<BackUpNow, Confirm, DownloadPatcher, FindInstaller, InstallSavedPatcher, OpenGuide,
                              UpgradeWithSoftwareUpdate, ContinuePath, ReviewCompatibility, SetUpTimeMachine, ChooseUse,
                              OpenPatcher, OpenSoftwareUpdate>;

    Case value;

    // The button's title.
    [[nodiscard]] QString title() const;
    // The sentence shown under the button.
    [[nodiscard]] QString reason() const;
    [[nodiscard]] PreflightEffect effect() const;

    bool operator==(const PreflightStep &) const = default;
};

} // namespace corbelan
