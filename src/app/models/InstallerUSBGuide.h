#pragma once

#include "kit/RecoveryToolsVolumeSelection.h"
#include "kit/RecoveryUSBSummary.h"
#include "media/AppleInstallerUSBCommand.h"
#include "media/InstallerUSBParser.h"
#include "media/InstallerUSBTarget.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "models/PendingKitCopy.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace corbelan {

class PlannerModel;

// What the hosting page hands to the controller with the installer; it travels unchanged inside
// the guide.
struct InstallerUSBConfig
{
    // Builds the kit copy onto the new installer volume; the Bool says whether the patcher
    // package goes in. Nothing means no kit can be written there.
    using KitRequest = std::function<std::optional<PendingKitCopy>(const RecoveryToolsVolumeSelection &,
                                                                   const RecoveryUSBSummary &, bool includePatcher)>;
    using Action = std::function<void()>;

    QString targetName; // shown as "macOS " + targetName
    // Whether the plan has a target release; without one, targetName holds the engine's words.
    bool targetChosen = true;
    bool needsOpenCore = false;
    std::optional<QString> modelId;
    // A saved, verified patcher package for `offer` existed when the page built this.
    bool patcherAvailable = false;
    std::optional<PatcherDownloadOffer> offer;
    QString host; // "this Mac", "this preparation Mac"
    KitRequest kitRequest;
    Action savePlanToPhone; // empty when absent
    Action savePlanHTML;    // empty when absent
    QPointer<PlannerModel> phonePlanner;

    // The summary context the new USB is read back against.
    [[nodiscard]] RecoveryUSBSummary::Context summaryContext() const;

    // Functions cannot be compared: they count as equal when both are set or both are empty.
    // A guide keeps its config for its whole life, so the guide's id tells two configs apart.
    bool operator==(const InstallerUSBConfig &other) const;
};

// The record of one installer-USB creation. Only the preparation controller changes it, always
// by replacing the published copy on the main thread.
struct InstallerUSBGuide
{
    enum class Stage { Choose, Checking, Authorizing, Creating, Verifying, AddingKit, Finished, Terminal };

    struct Outcome
    {
        enum class Kind { Created, Refused, Failed, Stopped };

        Kind kind = Kind::Stopped;
        bool installerVerified = false; // Created only
        QString text;                   // Refused and Failed

        [[nodiscard]] static Outcome created(bool installerVerified) { return {Kind::Created, installerVerified, {}}; }
        // Ends with " Nothing was erased."
        [[nodiscard]] static Outcome refused(QString text) { return {Kind::Refused, false, std::move(text)}; }
        [[nodiscard]] static Outcome failed(QString text) { return {Kind::Failed, false, std::move(text)}; }
        [[nodiscard]] static Outcome stopped() { return {Kind::Stopped, false, {}}; }

        bool operator==(const Outcome &) const = default;
    };

    struct KitState
    {
        enum class Kind { NotRequested, Copying, Added, Failed };

        Kind kind = Kind::NotRequested;
        QString text; // Failed only

        [[nodiscard]] static KitState notRequested() { return {}; }
        [[nodiscard]] static KitState copying() { return {Kind::Copying, {}}; }
        [[nodiscard]] static KitState added() { return {Kind::Added, {}}; }
        [[nodiscard]] static KitState failed(QString text) { return {Kind::Failed, std::move(text)}; }

        bool operator==(const KitState &) const = default;
    };

    // What the chosen volume holds: the first visible names and how many there are.
    struct Contents
    {
        QStringList names;
        int total = 0;

        bool operator==(const Contents &) const = default;
    };

    using ByteText = std::function<QString(qint64)>;

    InstallerUSBGuide() = default;
    InstallerUSBGuide(LocalInstaller app, InstallerUSBConfig inputs, QList<AppleInstallerUSBCommand::Choice> volumes,
                      bool addKit);

    QUuid id = QUuid::createUuid();
    LocalInstaller installer;
    InstallerUSBConfig config;
    QList<AppleInstallerUSBCommand::Choice> choices; // in the eligibility routine's order
    std::optional<qsizetype> selected;               // index into choices
    bool acknowledged = false;                       // everything on the chosen USB may be erased
    bool includePatcher = false;
    bool includeKit = true;
    Stage stage = Stage::Choose;
    std::optional<Contents> contents;
    std::optional<QString> existingInstaller; // "Install macOS <target>.app" already on the volume
    std::optional<QString> message;           // why the controller did not go on
    InstallerUSBProgress progress;
    std::optional<InstallerUSBTarget> target;
    std::optional<Outcome> outcome;
    KitState kit;
    bool showLog = false;

    [[nodiscard]] std::optional<AppleInstallerUSBCommand::Choice> choice() const;
    [[nodiscard]] bool canContinue() const;
    // Checking, authorising, creating, verifying or adding the kit.
    [[nodiscard]] bool isWorking() const;

    // The sheet's header for the current stage and outcome.
    [[nodiscard]] QString title() const;
    // None where the stage shows none; `bytes` writes the whole disk's size.
    [[nodiscard]] std::optional<QString> subtitle(const ByteText &bytes) const;

    bool operator==(const InstallerUSBGuide &) const = default;
};

} // namespace corbelan
