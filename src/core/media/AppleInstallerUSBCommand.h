#pragma once

#include "media/LocalInstaller.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QRegularExpression;

namespace corbelan {

class CodeSignatureChecking;

// Which mounted volumes may receive an installer USB, the last-moment re-check of the one picked,
// what is on it, and the one Terminal line a person may run by hand instead of the app's own
// script. Everything here only reads; the Terminal line is text to show and copy, never run.
class AppleInstallerUSBCommand final
{
public:
    // One volume that may be offered.
    struct Choice
    {
        QString diskID;      // the whole disk ("disk4")
        QString displayName; // the volume's name
        QString mountPath;   // always directly under /Volumes/
        qint64 diskBytes = 0;
        QString deviceName; // the disk's media name
        std::optional<QString> fileSystem;
        QStringList otherVolumes; // names of the disk's other volumes, in the disk's order

        bool operator==(const Choice &) const = default;
    };

    struct Contents
    {
        QStringList names; // the first names asked for, in Finder order, hidden ones left out
        qsizetype total = 0;

        bool operator==(const Contents &) const = default;
    };

    using PathTest = std::function<bool(const QString &)>;
    using FolderLister = std::function<std::optional<QStringList>(const QString &)>;

    static constexpr qint64 kSmallestDiskBytes = 30'000'000'000;
    static constexpr qsizetype kLongestMountPath = 180;

    AppleInstallerUSBCommand() = delete;

    // The volumes of whole external disks of at least 30,000,000,000 bytes that are neither marked
    // as Time Machine destinations nor hold a Backups.backupdb folder, mounted directly under
    // /Volumes, in Finder order of their names (stable).
    [[nodiscard]] static QList<Choice> eligibleVolumes(const StorageInventory &inventory,
                                                       const PathTest &hasBackup = holdsBackupFolder);

    // The picked volume as a fresh inventory shows it, when it is still the same volume of the
    // same disk (name, size and media name unchanged); nothing otherwise.
    [[nodiscard]] static std::optional<Choice> revalidated(const Choice &choice, const StorageInventory &fresh,
                                                           const PathTest &hasBackup = holdsBackupFolder);

    // What the volume holds: nothing when it cannot be listed.
    [[nodiscard]] static std::optional<Contents> existingContents(const Choice &choice, qsizetype limit,
                                                                  const FolderLister &list = listFolder);

    // True only for code signed by Apple itself.
    [[nodiscard]] static bool appleSignatureValid(const QString &path, const CodeSignatureChecking &signatures);
    // The whole path of an installer app the program hands to Apple's tools: directly in
    // /Applications, named "Install macOS " and a release name of plain characters.
    [[nodiscard]] static const QRegularExpression &installerAppPattern();

    // sudo '<installer>/Contents/Resources/createinstallmedia' --volume '<mount path>', every path
    // single-quoted for a POSIX shell. Nothing unless the installer is a trusted Apple installer in
    // /Applications, the choice is a whole disk of 30 GB or more mounted directly under /Volumes,
    // no label or path holds a control or format character, and the Time Machine reading behind
    // the inventory's backup marks was available.
    [[nodiscard]] static std::optional<QString> command(const LocalInstaller &installer, const Choice &choice,
                                                        bool timeMachineKnown, const PathTest &trustedInstaller,
                                                        const PathTest &fileExists = fileExistsAt);

    // Whether the inventory's Time Machine marks rest on a reading: without one, no disk is
    // marked and a backup disk could pass for an empty stick.
    [[nodiscard]] static bool timeMachineStateKnown(const std::optional<TimeMachineStatus> &status);

    // 'text' with every ' written as '\'' : one word for a POSIX shell, whatever it holds.
    [[nodiscard]] static QString shellQuoted(const QString &text);

    // Finder order: case-insensitive, runs of digits compared by value.
    [[nodiscard]] static bool finderOrder(const QString &left, const QString &right);

    [[nodiscard]] static bool holdsBackupFolder(const QString &mountPoint);
    [[nodiscard]] static std::optional<QStringList> listFolder(const QString &path);
    [[nodiscard]] static bool fileExistsAt(const QString &path);
};

} // namespace corbelan
