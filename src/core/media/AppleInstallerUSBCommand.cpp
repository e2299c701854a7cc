/*
 * Finds external volumes that may become a macOS installer drive and builds the
 * `createinstallmedia` line for a person to paste; the line is returned as text and not run here.
 * `eligibleVolumes()` filters an inventory into choices, `revalidated()` looks a choice up again
 * in a fresh inventory, and `command()` repeats the checks on paths, disk and size before it
 * writes anything. Backup, file and trust tests come in as functions, so the rules do not depend
 * on the real disk.
 */
#include "media/AppleInstallerUSBCommand.h"

#include "foundation/TextValidation.h"
#include "platform/CodeSignatureChecking.h"
#include "system/DiskIdentifier.h"
#include "system/VersionOrder.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include <dirent.h>

namespace corbelan {
namespace {

const QString kVolumesPrefix = QStringLiteral("/Volumes/");

bool containsLineBreakOrNul(const QString &path)
{
    return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')) || path.contains(QChar(u'\0'));
}

bool isDirectlyUnderVolumes(const QString &path)
{
    // "/Volumes/Stick" passes; "/Volumes/Stick/Folder" does not, because it names a folder inside
    // a volume.
    return path.startsWith(kVolumesPrefix) && !path.mid(kVolumesPrefix.size()).contains(QLatin1Char('/'));
}

bool isOfferableMountPoint(const QString &path)
{
    // Stricter than the path check in `command()`: two dots anywhere in the name are refused, and
    // so is a path over the length limit.
    return path.startsWith(kVolumesPrefix) && !containsLineBreakOrNul(path) && !path.contains(QLatin1String(".."))
           && !path.contains(QLatin1String("//")) && isDirectlyUnderVolumes(path)
           && userPerceivedLength(path) <= AppleInstallerUSBCommand::kLongestMountPath;
}

bool isEligibleDisk(const ExternalDisk &disk, const AppleInstallerUSBCommand::PathTest &hasBackup)
{
    if (disk.isTimeMachineDestination)
        return false;
    // One backup on any volume rules out the whole disk, including its other volumes.
    for (const ExternalDisk::Volume &volume : disk.volumes) {
        if (hasBackup(volume.mountPoint))
            return false;
    }
    // An unknown size makes the disk ineligible. `eligibleVolumes()` relies on this when it reads
    // the size without testing it again.
    return isWholeDiskIdentifier(disk.id) && disk.sizeBytes
           && *disk.sizeBytes >= AppleInstallerUSBCommand::kSmallestDiskBytes;
}

} // namespace

const QRegularExpression &AppleInstallerUSBCommand::installerAppPattern()
{
    // The name part allows no slash, so the app must lie directly in /Applications, and no quote
    // or other shell character. "/Applications/Install macOS Sonoma.app" matches.
    static const QRegularExpression pattern =
        wholeTextPattern(QStringLiteral("/Applications/Install macOS [A-Za-z0-9 .-]{2,80}\\.app"));
    return pattern;
}

bool AppleInstallerUSBCommand::finderOrder(const QString &left, const QString &right)
{
    // Case is folded first, so "USB" and "usb" rank as equal and a stable sort leaves them in
    // their given order.
    return compareVersionsNumerically(left.toCaseFolded(), right.toCaseFolded()) < 0;
}

QList<AppleInstallerUSBCommand::Choice> AppleInstallerUSBCommand::eligibleVolumes(const StorageInventory &inventory,
                                                                                  const PathTest &hasBackup)
{
    QList<Choice> choices;
    // An inventory without a disk list yields no choices, just as an empty list does.
    for (const ExternalDisk &disk : inventory.externalDisks.value_or(QList<ExternalDisk>())) {
        if (!isEligibleDisk(disk, hasBackup))
            continue;
        for (const ExternalDisk::Volume &volume : disk.volumes) {
            if (!isOfferableMountPoint(volume.mountPoint) || volume.name.isEmpty())
                continue;
            // Each suitable volume becomes its own choice: a disk with two of them appears twice,
            // with the same disk identifier and size. The empty last field is filled by the loop
            // below with the names of the other volumes.
            Choice choice{disk.id, volume.name, volume.mountPoint, *disk.sizeBytes, disk.name, volume.fileSystem, {}};
            for (const ExternalDisk::Volume &other : disk.volumes) {
                if (other.name != volume.name)
                    choice.otherVolumes.append(other.name);
            }
            choices.append(std::move(choice));
        }
    }
    std::stable_sort(choices.begin(), choices.end(), [](const Choice &left, const Choice &right) {
        return finderOrder(left.displayName, right.displayName);
    });
    return choices;
}

std::optional<AppleInstallerUSBCommand::Choice> AppleInstallerUSBCommand::revalidated(const Choice &choice,
                                                                                      const StorageInventory &fresh,
                                                                                      const PathTest &hasBackup)
{
    std::optional<Choice> match;
    for (const Choice &candidate : eligibleVolumes(fresh, hasBackup)) {
        // Disk identifier and mount path together pick the candidate to compare.
        if (candidate.diskID != choice.diskID || candidate.mountPath != choice.mountPath)
            continue;
        if (match)
            return std::nullopt; // two volumes claim the mount point: trust neither
        match = candidate;
    }
    // Another drive can take over the same identifier and mount path, so volume name, disk size
    // and device name must agree too. File system and neighbouring volumes may differ; the fresh
    // candidate is returned, so the caller gets their current values.
    if (!match || match->displayName != choice.displayName || match->diskBytes != choice.diskBytes
        || match->deviceName != choice.deviceName)
        return std::nullopt;
    return match;
}

std::optional<AppleInstallerUSBCommand::Contents> AppleInstallerUSBCommand::existingContents(const Choice &choice,
                                                                                             qsizetype limit,
                                                                                             const FolderLister &list)
{
    const std::optional<QStringList> listed = list(choice.mountPath);
    // A folder that cannot be listed gives nothing, which stays distinct from an empty one, where
    // the result holds no names and a count of 0.
    if (!listed)
        return std::nullopt;
    QStringList visible;
    for (const QString &name : *listed) {
        if (!name.startsWith(QLatin1Char('.')))
            visible.append(name);
    }
    std::stable_sort(visible.begin(), visible.end(), finderOrder);
    // The count covers the visible names before the cut: with a limit of 5 and 12 names, the
    // result holds 5 names and the number 12. Clamping keeps a negative or oversized limit within
    // what `first()` accepts.
    return Contents{visible.first(std::clamp<qsizetype>(limit, 0, visible.size())), visible.size()};
}

bool AppleInstallerUSBCommand::appleSignatureValid(const QString &path, const CodeSignatureChecking &signatures)
{
    return signatures.satisfiesAppleAnchor(path);
}

std::optional<QString> AppleInstallerUSBCommand::command(const LocalInstaller &installer, const Choice &choice,
                                                         bool timeMachineKnown, const PathTest &trustedInstaller,
                                                         const PathTest &fileExists)
{
    // Without a known Time Machine state a backup disk could go unnoticed, so no command is
    // offered.
    if (!timeMachineKnown)
        return std::nullopt;
    if (!matchesWhole(installerAppPattern(), installer.path) || !isWholeDiskIdentifier(choice.diskID)
        || choice.diskBytes < kSmallestDiskBytes)
        return std::nullopt;
    const QString &mount = choice.mountPath;
    // A choice is a plain value that need not come fresh from `eligibleVolumes()`, so its path is
    // tested again before it enters the command.
    if (!mount.startsWith(kVolumesPrefix) || mount.contains(QLatin1String("/../")) || containsLineBreakOrNul(mount)
        || mount.contains(QLatin1String("//")) || !isDirectlyUnderVolumes(mount))
        return std::nullopt;
    // A person pastes this line into a shell: nothing in it may hide or reorder what they see.
    if (containsControlOrFormat(mount) || containsControlOrFormat(choice.displayName))
        return std::nullopt;
    const QString tool = installer.path + QStringLiteral("/Contents/Resources/createinstallmedia");
    // The file test runs first, so the trust test is skipped for an app without the tool.
    if (!fileExists(tool) || !trustedInstaller(installer.path))
        return std::nullopt;
    // Both paths are quoted, since the app's name contains spaces and the volume's may: for a
    // volume named My Stick the line ends in --volume '/Volumes/My Stick'.
    return QStringLiteral("sudo ") + shellQuoted(tool) + QStringLiteral(" --volume ") + shellQuoted(mount);
}

bool AppleInstallerUSBCommand::timeMachineStateKnown(const std::optional<TimeMachineStatus> &status)
{
    // No status at all and a status marked unavailable both count as unknown.
    return status && status->state != TimeMachineStatus::State::Unavailable;
}

QString AppleInstallerUSBCommand::shellQuoted(const QString &text)
{
    QString quoted = text;
    // A single quote cannot be escaped inside single quotes, so each one closes the quoting, adds
    // an escaped quote and opens it again: Bob's becomes 'Bob'\''s'. The replacement must come
    // before the outer quotes are added, or those would be rewritten too.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool AppleInstallerUSBCommand::holdsBackupFolder(const QString &mountPoint)
{
    // Time Machine keeps its backups on HFS+ disks in a folder of this name at the top of the
    // volume.
    return QFileInfo::exists(mountPoint + QStringLiteral("/Backups.backupdb"));
}

std::optional<QStringList> AppleInstallerUSBCommand::listFolder(const QString &path)
{
    // The pointer closes the folder on each way out; after a failed open it is null and `closedir`
    // is not called.
    const std::unique_ptr<DIR, int (*)(DIR *)> folder(::opendir(QFile::encodeName(path).constData()), ::closedir);
    if (!folder)
        return std::nullopt;
    QStringList names;
    while (const dirent *entry = ::readdir(folder.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        // The entries for the folder itself and its parent are dropped here; other hidden names
        // stay in and are filtered by `existingContents()`.
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names.append(name);
    }
    return names;
}

bool AppleInstallerUSBCommand::fileExistsAt(const QString &path)
{
    return QFileInfo::exists(path);
}

} // namespace corbelan
