#pragma once

#include "media/AppleInstallerUSBCommand.h"
#include "media/InstallerUSBRunning.h"
#include "media/InstallerUSBTarget.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRecord.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class CodeSignatureChecking;
class ToolRunning;

// What the installer-USB flow works with beyond the controller's own readers. system() gives
// this computer's; tests put fixtures in.
struct InstallerUSBServices
{
    // The privileged runs; on a system without macOS's administrator prompt none can start.
    std::shared_ptr<const InstallerUSBRunning> runs;

    // --- Background ---
    // The chosen volume's disk confirmed as a safe external target, or nothing.
    std::function<std::optional<InstallerUSBTarget>(const AppleInstallerUSBCommand::Choice &choice)> identify;
    // The whole disk has a file system on it and no partition map, which identify() refuses.
    std::function<bool(const QString &diskID)> lacksPartitionMap;
    // Whether a recorded patcher package still passes size, digest and signature for its offer.
    std::function<bool(const PatcherDownloadRecord &record, const PatcherDownloadOffer &offer)> packageVerifies;
    // True only for an installer signed by Apple itself.
    AppleInstallerUSBCommand::PathTest trustedInstaller;
    AppleInstallerUSBCommand::PathTest fileExists = AppleInstallerUSBCommand::fileExistsAt;
    AppleInstallerUSBCommand::PathTest hasBackup = AppleInstallerUSBCommand::holdsBackupFolder;

    // --- Main thread ---
    AppleInstallerUSBCommand::FolderLister listFolder = AppleInstallerUSBCommand::listFolder;
    // The verified patcher package saved for an offer, or nothing.
    std::function<std::optional<PatcherDownloadRecord>(const PatcherDownloadOffer &offer)> savedDownload;
    // Puts the text on the clipboard and reads it back: false unless it is there exactly.
    std::function<bool(const QString &text)> copyText;
    // Opens a terminal window for the person; false when this system has none to open.
    std::function<bool()> openTerminal;
    // A monotonic clock, and one turn of the event loop of at most the given length; the wait
    // before quitting runs on them.
    std::function<std::chrono::milliseconds()> elapsed;
    std::function<void(std::chrono::milliseconds slice)> turnEventLoop;

    // Apple's tool through the runner, the saved-package registry of the data folder (the
    // development one when `development`), the system clipboard and x-terminal-emulator.
    [[nodiscard]] static InstallerUSBServices system(std::shared_ptr<const ToolRunning> runner,
                                                     std::shared_ptr<const CodeSignatureChecking> signatures,
                                                     bool development);
};

} // namespace corbelan
