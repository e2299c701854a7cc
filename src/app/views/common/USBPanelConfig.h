#pragma once

#include "kit/RecoveryUSBReport.h"
#include "media/PatcherDownloadOffer.h"
#include "models/KitOperation.h"

#include <QList>

#include <QString>

#include <functional>
#include <optional>

namespace corbelan {

// What the embedding screen tells the recovery-kit panel about the plan in hand.
struct USBPanelConfig
{
    // The target macOS name: host line, the copy request's plan words, the drive summary.
    QString targetName;
    // Whether the plan has a target release; without one, targetName holds the engine's words.
    bool targetChosen = true;
    bool needsOpenCore = false;
    // The destination Mac's model identifier.
    std::optional<QString> modelId;
    // The plan is for a Mac entered by hand.
    bool manual = false;
    // Words naming the Mac the USB is connected to ("this preparation Mac").
    QString host;
    // The plan's patcher package: the version a kit must carry; handed to every USB check.
    std::optional<PatcherDownloadOffer> offer;
    // The plan needs the patcher, and this version reviewed no package of its release.
    bool packageUnreviewed = false;
    // A verified patcher package is at hand.
    bool patcherAvailable = false;
    // Gets the patcher package; offered after a copy without it.
    std::function<void()> getPatcher;
    // Hint for a USB with neither installer nor kit, whose layout takes a kit.
    std::optional<QString> installerHint;
    // Shows the installer step; target of the "Show Me" links.
    std::function<void()> showInstallerStep;
    // The drive the person picked, kept by the embedding screen, and how a new pick is told to it:
    // the screen describes the drive the panel shows.
    std::optional<QString> pickedDrive;
    std::function<void(const QString &id)> drivePicked;
};

// The index of the drive the panel shows: a running job's drive, else the person's pick, else the
// first drive that is not protected, else the first; none for an empty list. Ids compare whole.
[[nodiscard]] std::optional<qsizetype> shownDrive(const QList<RecoveryUSBReport> &drives,
                                                  const std::optional<KitOperation> &operation,
                                                  const std::optional<QString> &picked);

} // namespace corbelan
