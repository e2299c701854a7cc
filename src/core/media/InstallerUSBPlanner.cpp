/*
 * Decides whether a chosen USB volume may become an installer target, using diskutil's property
 * lists. identify is the main path: it reads the volume and the whole disk, checks them against
 * each other and against the choice, then has partitionScheme confirm the layout. Any unreadable,
 * missing or unexpected value ends in nothing or false, so a target exists only when every check
 * has passed. lacksPartitionMap answers a separate question from the same disk list.
 */
#include "media/InstallerUSBPlanner.h"

#include "foundation/PropertyList.h"
#include "process/ToolRunning.h"
#include "system/DiskIdentifier.h"

#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

namespace corbelan {

namespace {

using Choice = AppleInstallerUSBCommand::Choice;

// A reading exists only for status 0 and a dictionary at the top; anything else is no reading.
std::optional<QVariantMap> readPlist(const ToolRunning &runner, const QStringList &arguments)
{
    const CommandResult result =
        runner.run(InstallerUSBPlanner::kDiskutil, arguments, InstallerUSBPlanner::kDiskutilTimeout);
    if (!result.succeeded())
        return std::nullopt;
    return parsePropertyListDictionary(result.output);
}

bool stringEquals(const QVariantMap &map, const QString &key, const QString &expected)
{
    // A missing key is unequal to everything, even to an empty expected text.
    const std::optional<QString> value = propertyText(map, key);
    return value && *value == expected;
}

// Missing or not a Boolean counts as internal: only an explicit false lets a disk through.
bool isExplicitlyExternal(const QVariantMap &map)
{
    const QVariant value = map.value(QStringLiteral("Internal"));
    return value.typeId() == QMetaType::Bool && !value.toBool();
}

QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool containsWholeDisk(const QVariantMap &layout, const QString &diskID)
{
    // Elements are compared only if they are strings, because QVariant would otherwise convert
    // other types to text.
    const QVariant wholeDisks = layout.value(QStringLiteral("WholeDisks"));
    if (wholeDisks.typeId() != QMetaType::QVariantList)
        return false;
    for (const QVariant &item : wholeDisks.toList()) {
        if (item.typeId() == QMetaType::QString && item.toString() == diskID)
            return true;
    }
    return false;
}

// Accepts exactly two partitions in this order: for disk4, an EFI partition disk4s1 and then
// disk4s2, mounted at `mountPath` and formatted as HFS or with Microsoft's basic data type. A
// third partition or a swapped order is refused.
bool isAcceptedGUIDLayout(const QList<QVariantMap> &partitions, const QString &diskID, const QString &mountPath)
{
    if (partitions.size() != 2)
        return false;
    const QVariantMap &efi = partitions.at(0);
    const QVariantMap &data = partitions.at(1);
    if (!stringEquals(efi, QStringLiteral("DeviceIdentifier"), diskID + QStringLiteral("s1"))
        || !stringEquals(efi, QStringLiteral("Content"), QStringLiteral("EFI")))
        return false;
    if (!stringEquals(data, QStringLiteral("DeviceIdentifier"), diskID + QStringLiteral("s2"))
        || !stringEquals(data, QStringLiteral("MountPoint"), mountPath))
        return false;
    // A missing content type becomes empty text, which matches neither accepted name.
    const QString content = propertyText(data, QStringLiteral("Content")).value_or(QString());
    return content == QStringLiteral("Apple_HFS") || content == QStringLiteral("Microsoft Basic Data");
}

// The size diskutil reports for the whole disk: "Size", or "TotalSize" only when "Size" is no number.
std::optional<qint64> wholeDiskSize(const QVariantMap &wholeDisk)
{
    if (const std::optional<qint64> size = propertyInteger(wholeDisk, QStringLiteral("Size")))
        return size;
    return propertyInteger(wholeDisk, QStringLiteral("TotalSize"));
}

} // namespace

// Returns kMBRScheme or kGUIDScheme only if the disk is listed as external and physical and its
// partitions fit that scheme. The mount path ties the answer to the chosen volume, not just to the
// disk.
std::optional<QString> InstallerUSBPlanner::partitionScheme(const QString &diskID, const QString &expectedMountPath,
                                                            const ToolRunning &runner)
{
    if (!isWholeDiskIdentifier(diskID))
        return std::nullopt;
    const std::optional<QVariantMap> layout =
        readPlist(runner, {QStringLiteral("list"), QStringLiteral("-plist"), QStringLiteral("external"),
                           QStringLiteral("physical")});
    if (!layout || !containsWholeDisk(*layout, diskID))
        return std::nullopt;
    const std::optional<QList<QVariantMap>> entries =
        dictionaryList(layout->value(QStringLiteral("AllDisksAndPartitions")));
    if (!entries)
        return std::nullopt;
    for (const QVariantMap &entry : *entries) {
        if (!stringEquals(entry, QStringLiteral("DeviceIdentifier"), diskID))
            continue;
        const std::optional<QString> scheme = propertyText(entry, QStringLiteral("Content"));
        const std::optional<QList<QVariantMap>> partitions = dictionaryList(entry.value(QStringLiteral("Partitions")));
        if (!scheme || !partitions)
            return std::nullopt;
        // An MBR disk must hold a single partition, mounted at the expected path; its content type
        // isn't examined.
        if (*scheme == kMBRScheme) {
            if (partitions->size() == 1
                && stringEquals(partitions->first(), QStringLiteral("MountPoint"), expectedMountPath))
                return kMBRScheme;
            return std::nullopt;
        }
        if (*scheme == kGUIDScheme && isAcceptedGUIDLayout(*partitions, diskID, expectedMountPath))
            return kGUIDScheme;
        // The first entry with this identifier decides; a mismatch doesn't lead on to later
        // entries.
        return std::nullopt;
    }
    return std::nullopt;
}

// True only when the disk is listed with a content type that is not a partition scheme. A failed
// reading, an unlisted disk or a missing content type gives false, so false does not prove that a
// map exists.
bool InstallerUSBPlanner::lacksPartitionMap(const QString &diskID, const ToolRunning &runner)
{
    if (!isWholeDiskIdentifier(diskID))
        return false;
    const std::optional<QVariantMap> layout =
        readPlist(runner, {QStringLiteral("list"), QStringLiteral("-plist"), QStringLiteral("external"),
                           QStringLiteral("physical")});
    if (!layout)
        return false;
    for (const QVariantMap &entry :
         dictionaryList(layout->value(QStringLiteral("AllDisksAndPartitions"))).value_or(QList<QVariantMap>())) {
        if (!stringEquals(entry, QStringLiteral("DeviceIdentifier"), diskID))
            continue;
        const std::optional<QString> content = propertyText(entry, QStringLiteral("Content"));
        return content && !isPartitionScheme(*content);
    }
    return false;
}

// Builds the target from fresh readings, so a choice that no longer matches the connected disk
// gives nothing. It can run diskutil three times in a row, each with its own timeout.
std::optional<InstallerUSBTarget> InstallerUSBPlanner::identify(const Choice &choice, const ToolRunning &runner)
{
    const QString info = QStringLiteral("info");
    const QString plist = QStringLiteral("-plist");
    const std::optional<QVariantMap> volume = readPlist(runner, {info, plist, choice.mountPath});
    if (!volume)
        return std::nullopt;
    const std::optional<QVariantMap> wholeDisk = readPlist(runner, {info, plist, choice.diskID});
    if (!wholeDisk)
        return std::nullopt;
    // The two readings are separate, so this makes sure the mounted volume really lies on the
    // chosen disk.
    if (!stringEquals(*volume, QStringLiteral("ParentWholeDisk"), choice.diskID)
        || !stringEquals(*volume, QStringLiteral("MountPoint"), choice.mountPath))
        return std::nullopt;
    if (!isExplicitlyExternal(*volume) || !isExplicitlyExternal(*wholeDisk))
        return std::nullopt;
    if (!stringEquals(*wholeDisk, QStringLiteral("VirtualOrPhysical"), QStringLiteral("Physical")))
        return std::nullopt;

    // Anchoring makes the whole text match: 8 to 64 hexadecimal digits or hyphens, which covers
    // the usual 36-character form. Unanchored, a longer text containing such a run would pass.
    static const QRegularExpression uuidPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f-]{8,64}")));
    const QString uuid = propertyText(*volume, QStringLiteral("VolumeUUID")).value_or(QString());
    if (uuid.isEmpty() || !uuidPattern.match(uuid).hasMatch())
        return std::nullopt;

    const QString mediaName =
        trimmedOfSpacesAndTabs(propertyText(*wholeDisk, QStringLiteral("MediaName")).value_or(QString()));
    // A name of only spaces or tabs counts as missing.
    if (mediaName.isEmpty())
        return std::nullopt;

    const std::optional<qint64> size = wholeDiskSize(*wholeDisk);
    // The byte count must be exactly the chosen one, so a different disk that has taken over the
    // identifier is refused if its size differs.
    if (!size || *size != choice.diskBytes)
        return std::nullopt;

    const std::optional<QString> scheme = partitionScheme(choice.diskID, choice.mountPath, runner);
    if (!scheme || (*scheme != kGUIDScheme && *scheme != kMBRScheme))
        return std::nullopt;
    // Any other volume recorded in the choice rules the disk out.
    if (!choice.otherVolumes.isEmpty())
        return std::nullopt;

    // The last field is true for an MBR disk and false for a GUID one.
    return InstallerUSBTarget{choice.diskID, choice.mountPath,     choice.displayName, uuid, mediaName,
                              *size,         *scheme == kMBRScheme};
}

} // namespace corbelan
