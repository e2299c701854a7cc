/*
 * Decides whether a chosen USB volume can take a recovery kit, going from checks on strings and
 * files to three diskutil queries. The first check that fails ends the inspection with its
 * sentence, so the order of the checks decides which problem is shown. The partition lookup must
 * come before the label and writability checks, because it supplies the content type and partition
 * identifier they use. Missing or wrongly typed diskutil values lead to refusal, except for the
 * write flags. Free space is judged last, from the number stored in the selection and not from a
 * new measurement.
 */
#include "kit/RecoveryToolsVolumeInspector.h"

#include "foundation/ByteCountText.h"
#include "foundation/PropertyList.h"
#include "process/ToolRunning.h"
#include "system/DiskIdentifier.h"
#include "system/TimeMachineStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace corbelan {
namespace {

const QString kTextA = QStringLiteral("Choose an existing mounted Tessary Tools volume.");
const QString kTextB = QStringLiteral("This Tools volume is no longer mounted where expected.");
const QString kTextC = QStringLiteral("This may be a Time Machine drive. Keep it reserved for backups.");
const QString kTextD = QStringLiteral("The drive or its partition layout changed. Check the USB again.");
// Given for an installer label both when the partition is not Apple_HFS and when the installer on
// it is incomplete.
const QString kTextE = QStringLiteral("Make the macOS installer USB first, then add the recovery kit.");
const QString kTextF = QStringLiteral("Choose a normal Tessary Tools volume, not an EFI or system volume.");
const QString kTextG = QStringLiteral("External physical drive identity couldn't be confirmed.");
const QString kTextI = QStringLiteral("The USB was disconnected: its Tools volume is no longer mounted. Connect it "
                                      "and check the USB again.");
// Covers a failed query for the partition, a field that differs from the selection, and a volume
// reported as not writable.
const QString kTextH = QStringLiteral("This USB volume is missing, read-only or no longer matches your selection.");

// The path with every link resolved; the path itself when it cannot be resolved.
QString resolved(const QString &path)
{
    // realpath writes no more than PATH_MAX bytes, terminator included, so this buffer is large
    // enough for any result.
    char buffer[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), buffer) == nullptr)
        return path;
    return QFile::decodeName(buffer);
}

bool existsInside(const QString &mountPath, const QString &relative)
{
    // Links are followed, so a link whose target is gone counts as absent.
    return QFileInfo::exists(mountPath + QLatin1Char('/') + relative);
}

std::optional<QString> stringValue(const QVariantMap &map, const QString &key)
{
    // An absent key gives an invalid QVariant, so a missing value and one of another type both end
    // as nothing. Numbers are not converted to text.
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool stringEquals(const QVariantMap &map, const QString &key, const QString &expected)
{
    // An absent key matches no `expected` text, not even an empty one, because an empty optional
    // differs from every string.
    return stringValue(map, key) == expected;
}

bool isBoolean(const QVariant &value)
{
    // The stored type is checked because toBool() also converts numbers and text, and answers
    // false for a missing value.
    return value.typeId() == QMetaType::Bool;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool mountPathIsDirectlyUnderRoot(const QString &mountPath, const QString &root)
{
    // With the root "/Volumes", the path "/Volumes/Tessary" passes, while "/Volumes/" and
    // "/Volumes/A/B" fail. The slash in the prefix keeps out "/VolumesX/A". Two dots are refused
    // anywhere, even inside a name such as "A..B".
    const QString prefix = root + QLatin1Char('/');
    if (!mountPath.startsWith(prefix) || mountPath == prefix || mountPath.contains(QStringLiteral(".."))
        || mountPath.contains(QStringLiteral("//")))
        return false;
    return !mountPath.mid(prefix.size()).contains(QLatin1Char('/'));
}

bool isTimeMachineDisk(const RecoveryToolsVolumeSelection &selection,
                       const std::optional<TimeMachineStatus> &timeMachine)
{
    // A match on either the name or the mount point is enough, so a volume that only shares its
    // name with a backup destination is refused too.
    if (timeMachine) {
        for (const TimeMachineDestination &destination : timeMachine->destinations) {
            if (destination.name == selection.volumeName || destination.mountPoint == selection.mountPath)
                return true;
        }
    }
    // Checked even when a status was given but held no match, so backup files on the volume itself
    // still reserve it.
    return existsInside(selection.mountPath, QStringLiteral("Backups.backupdb"))
           || existsInside(selection.mountPath, QStringLiteral(".com.apple.timemachine.supported"));
}

// An installer volume is complete once its app has its Info.plist and the volume is bootable.
bool holdsCompleteInstaller(const QString &mountPath)
{
    QDir top(mountPath);
    if (!top.exists())
        return false;
    QStringList names = top.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        if (!name.startsWith(QStringLiteral("Install macOS ")) || !name.endsWith(QStringLiteral(".app")))
            continue;
        if (!existsInside(mountPath, name + QStringLiteral("/Contents/Info.plist")))
            continue;
        // The boot files belong to the volume and not to one app, so the answer would be the same
        // for each app. The loop can therefore end at the first app with an Info.plist.
        return existsInside(mountPath, QStringLiteral(".IABootFiles"))
               || existsInside(mountPath, QStringLiteral("System/Library/CoreServices/boot.efi"));
    }
    return false;
}

QString lowSpaceSentence(const RecoveryToolsVolumeSelection &selection)
{
    const QString start = QStringLiteral("Tessary needs at least 1 GB free on “") + selection.volumeName
                          + QStringLiteral("” for the recovery kit");
    // An unmeasured size gets the same low-space verdict as too little space, so the sentence has
    // to tell the two apart.
    if (!selection.availableBytes)
        return start + QStringLiteral(", and the free space couldn’t be confirmed.");
    return start + QStringLiteral("; ") + fileStyleByteCount(*selection.availableBytes)
           + QStringLiteral(" is available.");
}

} // namespace

// A null `runner` is accepted: plist() then answers nothing, and inspect() refuses the volume at
// the partition lookup.
RecoveryToolsVolumeInspector::RecoveryToolsVolumeInspector(std::shared_ptr<const ToolRunning> runner, QString mountRoot)
    : m_runner(std::move(runner))
    , m_mountRoot(std::move(mountRoot))
{
}

bool RecoveryToolsVolumeInspector::isToolsLabel(const QString &label)
{
    // " Tessary TOOLS " passes here, but inspect() later compares the volume name with diskutil's
    // exactly, without trimming or changing case.
    const QString normalized = label.trimmed().toLower();
    return normalized == QLatin1String("tessary") || normalized == QLatin1String("tessary tools");
}

// Case counts, unlike in isToolsLabel(). "Install macOS 15" passes with two characters after the
// prefix, and "Install macOS X" fails with one.
bool RecoveryToolsVolumeInspector::isInstallerLabel(const QString &label)
{
    // Anchored at the very end: a "$" would also match before a final line feed.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("Install macOS [a-zA-Z0-9 .-]{2,50}")));
    return pattern.match(label).hasMatch();
}

// RecoveryUSBVerifier also uses this test to choose the volumes it searches for kits, so narrowing
// it would hide kits on volumes that no longer match.
bool RecoveryToolsVolumeInspector::isCopyDestinationLabel(const QString &label)
{
    return isToolsLabel(label) || isInstallerLabel(label);
}

qint64 RecoveryToolsVolumeInspector::copyRequiredFreeBytes(qint64 kitRequiredFreeBytes)
{
    // The extra byte mirrors the strict comparison in inspect(), which turns down exactly
    // 1,000,000,000 free bytes. A kit needing 500,000,000 bytes therefore asks for 1,000,000,001,
    // while one needing 3,000,000,000 asks for just that.
    return std::max(kitRequiredFreeBytes, kMinimumFreeBytes + 1);
}

std::optional<QVariantMap> RecoveryToolsVolumeInspector::plist(const QStringList &arguments) const
{
    if (!m_runner)
        return std::nullopt;
    // Blocks for as long as diskutil runs. A failed run and unusable output both become nothing,
    // so callers can't tell them apart and refuse the volume in either case.
    const CommandResult result = m_runner->run(kDiskutil, arguments, kDiskutilTimeout);
    if (!result.succeeded())
        return std::nullopt;
    return parsePropertyListDictionary(result.output);
}

// Narrows diskutil's list of external physical disks step by step: the selected whole disk, its
// GUID scheme, then the partition mounted at the selected path. `contentType` is written only on
// success, so the result must be tested before it is used.
std::optional<QString> RecoveryToolsVolumeInspector::partitionOnGuidDisk(const RecoveryToolsVolumeSelection &selection,
                                                                         QString &contentType) const
{
    const std::optional<QVariantMap> listing = plist(
        {QStringLiteral("list"), QStringLiteral("-plist"), QStringLiteral("external"), QStringLiteral("physical")});
    if (!listing)
        return std::nullopt;
    const QVariant wholeDisks = listing->value(QStringLiteral("WholeDisks"));
    if (wholeDisks.typeId() != QMetaType::QVariantList || !wholeDisks.toList().contains(QVariant(selection.diskID)))
        return std::nullopt;
    const std::optional<QList<QVariantMap>> disks =
        dictionaryList(listing->value(QStringLiteral("AllDisksAndPartitions")));
    if (!disks)
        return std::nullopt;
    const auto disk = std::find_if(disks->cbegin(), disks->cend(), [&](const QVariantMap &entry) {
        return stringEquals(entry, QStringLiteral("DeviceIdentifier"), selection.diskID);
    });
    if (disk == disks->cend()
        || !stringEquals(*disk, QStringLiteral("Content"), QStringLiteral("GUID_partition_scheme")))
        return std::nullopt;
    const std::optional<QList<QVariantMap>> partitions = dictionaryList(disk->value(QStringLiteral("Partitions")));
    if (!partitions)
        return std::nullopt;
    // Both fields must match exactly. A volume renamed or remounted since it was listed is not
    // found, and inspect() then reports a changed layout.
    const auto partition = std::find_if(partitions->cbegin(), partitions->cend(), [&](const QVariantMap &entry) {
        return stringEquals(entry, QStringLiteral("MountPoint"), selection.mountPath)
               && stringEquals(entry, QStringLiteral("VolumeName"), selection.volumeName);
    });
    if (partition == partitions->cend())
        return std::nullopt;
    const std::optional<QString> partitionID = stringValue(*partition, QStringLiteral("DeviceIdentifier"));
    // For "disk4" the identifier must start with "disk4s". The added letter matters: without it,
    // "disk40s1" would pass as a slice of disk4.
    if (!partitionID || !isSliceIdentifier(*partitionID)
        || !partitionID->startsWith(selection.diskID + QLatin1Char('s')))
        return std::nullopt;
    // A missing content type becomes an empty string, which inspect() accepts for neither kind of
    // label.
    contentType = stringValue(*partition, QStringLiteral("Content")).value_or(QString());
    return partitionID;
}

bool RecoveryToolsVolumeInspector::isExternalPhysicalDisk(const QString &diskID) const
{
    const std::optional<QVariantMap> wholeDisk = plist({QStringLiteral("info"), QStringLiteral("-plist"), diskID});
    if (!wholeDisk || !stringEquals(*wholeDisk, QStringLiteral("VirtualOrPhysical"), QStringLiteral("Physical")))
        return false;
    // "TotalSize" is not a substitute: a disk that reports no "Size" is not trusted.
    const QVariant internal = wholeDisk->value(QStringLiteral("Internal"));
    // Both values go through a type check before use. Otherwise an absent "Internal" would read as
    // false, and the disk would pass as external.
    const QVariant size = wholeDisk->value(QStringLiteral("Size"));
    return isBoolean(internal) && !internal.toBool() && isNumber(size) && size.toDouble() > 0;
}

bool RecoveryToolsVolumeInspector::isSelectedWritableVolume(const QString &partitionID,
                                                            const RecoveryToolsVolumeSelection &selection) const
{
    const std::optional<QVariantMap> volume = plist({QStringLiteral("info"), QStringLiteral("-plist"), partitionID});
    // The answer is compared with the selection again, because this is a separate diskutil run and
    // the identifier may have passed to another volume since the listing.
    if (!volume || !stringEquals(*volume, QStringLiteral("DeviceIdentifier"), partitionID)
        || !stringEquals(*volume, QStringLiteral("ParentWholeDisk"), selection.diskID)
        || !stringEquals(*volume, QStringLiteral("MountPoint"), selection.mountPath)
        || !stringEquals(*volume, QStringLiteral("VolumeName"), selection.volumeName))
        return false;
    // Only real Booleans count; a missing or odd value does not make the volume read-only.
    const QVariant readOnly = volume->value(QStringLiteral("ReadOnlyVolume"));
    const QVariant writable = volume->value(QStringLiteral("Writable"));
    return !(isBoolean(readOnly) && readOnly.toBool()) && !(isBoolean(writable) && !writable.toBool());
}

RecoveryToolsEligibility RecoveryToolsVolumeInspector::inspect(
    const RecoveryToolsVolumeSelection &selection, const std::optional<TimeMachineStatus> &timeMachine) const
{
    using Eligibility = RecoveryToolsEligibility;
    // These tests look only at text. They run before the path is used on the file system and
    // before the disk identifier becomes a diskutil argument.
    if (!isWholeDiskIdentifier(selection.diskID) || !isCopyDestinationLabel(selection.volumeName)
        || !mountPathIsDirectlyUnderRoot(selection.mountPath, m_mountRoot))
        return Eligibility::unavailable(kTextA);

    // A volume gone from its place is a drive pulled out; one that now resolves elsewhere was moved.
    if (!QFileInfo::exists(selection.mountPath))
        return Eligibility::unavailable(kTextI);
    // Relies on the existence check above: resolved() returns a path it can't resolve unchanged,
    // and such a path would compare as equal here.
    if (QDir::cleanPath(selection.mountPath) != selection.mountPath
        || resolved(selection.mountPath) != selection.mountPath)
        return Eligibility::unavailable(kTextB);

    // Placed before the layout and label checks, so a backup drive gets the backup warning even if
    // it would also fail one of those.
    if (isTimeMachineDisk(selection, timeMachine))
        return Eligibility::unavailable(kTextC);

    QString contentType;
    const std::optional<QString> partitionID = partitionOnGuidDisk(selection, contentType);
    if (!partitionID)
        return Eligibility::unavailable(kTextD);

    // The two kinds of label accept different partitions. A tools volume may be Microsoft Basic
    // Data or Apple_HFS, while an installer volume must be Apple_HFS and hold a complete
    // installer. An EFI partition fits neither, whatever its label.
    if (isToolsLabel(selection.volumeName)) {
        if (contentType != QLatin1String("Microsoft Basic Data") && contentType != QLatin1String("Apple_HFS"))
            return Eligibility::unavailable(kTextF);
    } else if (contentType != QLatin1String("Apple_HFS") || !holdsCompleteInstaller(selection.mountPath)) {
        return Eligibility::unavailable(kTextE);
    }

    if (!isExternalPhysicalDisk(selection.diskID))
        return Eligibility::unavailable(kTextG);
    if (!isSelectedWritableVolume(*partitionID, selection))
        return Eligibility::unavailable(kTextH);

    // The size must be known and above the minimum. Exactly the minimum gives low space, and so
    // does an unmeasured size.
    if (selection.availableBytes && *selection.availableBytes > kMinimumFreeBytes)
        return Eligibility::ready();
    return Eligibility::lowSpace(lowSpaceSentence(selection));
}

} // namespace corbelan
