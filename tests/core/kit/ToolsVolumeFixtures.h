/*
 * Builds a tools volume from a folder and keeps the matching diskutil readings as editable maps.
 * `make` fills a selection and readings that agree with each other, and a test then changes the
 * maps to describe the drive it needs. `runner` turns the maps into canned property lists, and
 * `inspector` wraps such a runner. Both work from the values at the time of the call, so edits
 * must come first: a runner made earlier keeps its old answers.
 */
#pragma once

#include "kit/RecoveryToolsVolumeInspector.h"
#include "kit/RecoveryToolsVolumeSelection.h"
#include "testing/FixtureToolRunner.h"

#include <QDir>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

// A USB tools volume for the inspection and kit-operation tests: a folder standing for the
// volume under a mount root of its own, and the diskutil readings that describe it.
namespace corbelan::kittest {

// Calls itself for nested values, so a whole reading is written in one pass. Keys and strings are
// escaped, which keeps a label such as `A&B` from breaking the XML.
inline QString plistValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QString text = QStringLiteral("<dict>");
        // A QVariantMap iterates in key order, so equal maps give equal text.
        const QVariantMap map = value.toMap();
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
            text += QStringLiteral("<key>%1</key>").arg(entry.key().toHtmlEscaped()) + plistValue(entry.value());
        return text + QStringLiteral("</dict>");
    }
    case QMetaType::QVariantList: {
        QString text = QStringLiteral("<array>");
        for (const QVariant &item : value.toList())
            text += plistValue(item);
        return text + QStringLiteral("</array>");
    }
    // Booleans need their own elements. The default branch would write them as the strings true
    // and false.
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("<true/>") : QStringLiteral("<false/>");
    // Other numeric types, such as double or unsigned, have no case and come out as strings.
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QStringLiteral("<integer>%1</integer>").arg(value.toLongLong());
    default:
        return QStringLiteral("<string>%1</string>").arg(value.toString().toHtmlEscaped());
    }
}

inline QByteArray plistDocument(const QVariantMap &map)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + plistValue(map)
            + QStringLiteral("</plist>\n"))
        .toUtf8();
}

struct ToolsVolume
{
    // The whole disk's identifier. `runner` adds `s1` for the EFI partition and `s2` for the
    // volume.
    QString diskID;
    // The parent of the volume's folder. The inspector receives it too, so that both mean the same
    // place.
    QString mountRoot;
    RecoveryToolsVolumeSelection selection;
    QVariantMap partition; // the volume's entry in the external disk list
    QVariantMap disk;      // the whole disk's entry in that list
    // Holds the listing without its partitions. `runner` adds those under `AllDisksAndPartitions`
    // and overwrites any value a test stored there.
    QVariantMap list;      // `diskutil list -plist external physical`
    QVariantMap diskInfo;  // `diskutil info -plist <disk>`
    // Answers `diskutil info -plist` for the `s2` partition.
    QVariantMap volumeInfo;

    // A Tools volume "TESSARY" on GUID `disk` with `free` bytes, its folder made under `root`.
    static ToolsVolume make(const QString &root, std::optional<qint64> free = 8'000'000'000,
                            const QString &disk = QStringLiteral("disk4"))
    {
        ToolsVolume volume;
        volume.diskID = disk;
        volume.mountRoot = root + QStringLiteral("/media");
        // The free space goes into the selection alone, and none of the readings below carries it.
        // An empty optional stands for an unknown amount.
        volume.selection = {disk, QStringLiteral("TESSARY"), volume.mountRoot + QStringLiteral("/TESSARY"), free};
        // The mount path has to exist on disk as well as in the readings.
        QDir().mkpath(volume.selection.mountPath);
        volume.partition = {{QStringLiteral("DeviceIdentifier"), disk + QStringLiteral("s2")},
                            {QStringLiteral("Content"), QStringLiteral("Microsoft Basic Data")},
                            {QStringLiteral("MountPoint"), volume.selection.mountPath},
                            {QStringLiteral("VolumeName"), volume.selection.volumeName}};
        volume.disk = {{QStringLiteral("DeviceIdentifier"), disk},
                       {QStringLiteral("Content"), QStringLiteral("GUID_partition_scheme")}};
        volume.list = {{QStringLiteral("WholeDisks"), QVariantList{disk}}};
        // The cast makes the size a LongLong variant. On 64-bit Linux the bare literal has type
        // long, for which `plistValue` has no case.
        volume.diskInfo = {{QStringLiteral("VirtualOrPhysical"), QStringLiteral("Physical")},
                           {QStringLiteral("Internal"), false},
                           {QStringLiteral("Size"), qint64(31'000'000'000)}};
        volume.volumeInfo = {{QStringLiteral("DeviceIdentifier"), disk + QStringLiteral("s2")},
                             {QStringLiteral("ParentWholeDisk"), disk},
                             {QStringLiteral("MountPoint"), volume.selection.mountPath},
                             {QStringLiteral("VolumeName"), volume.selection.volumeName},
                             {QStringLiteral("Writable"), true}};
        return volume;
    }

    // Gives the volume another label and mount folder, in the selection and in every reading.
    void rename(const QString &name)
    {
        selection.volumeName = name;
        selection.mountPath = mountRoot + QLatin1Char('/') + name;
        // The folder of the previous label is not removed, so after a rename both exist under the
        // mount root.
        QDir().mkpath(selection.mountPath);
        // Goes through pointers so that the members change and not copies. Both readings must
        // agree with the selection, or the volume would seem to be a different one.
        for (QVariantMap *map : {&partition, &volumeInfo}) {
            map->insert(QStringLiteral("VolumeName"), name);
            map->insert(QStringLiteral("MountPoint"), selection.mountPath);
        }
    }

    // The partitions on the disk; by default the volume's EFI partition and the volume.
    [[nodiscard]] std::shared_ptr<FixtureToolRunner> runner(QVariantList partitions = {}) const
    {
        // An empty list means the default, so it cannot describe a disk without partitions. A
        // caller who passes a list must include `partition` if the volume is to appear in it.
        if (partitions.isEmpty())
            partitions = {QVariantMap{{QStringLiteral("DeviceIdentifier"), diskID + QStringLiteral("s1")},
                                      {QStringLiteral("Content"), QStringLiteral("EFI")},
                                      {QStringLiteral("VolumeName"), QStringLiteral("EFI")}},
                          partition};
        // Works on copies, so the method can be const and be called again with other partitions.
        QVariantMap wholeDisk = disk;
        wholeDisk.insert(QStringLiteral("Partitions"), partitions);
        QVariantMap listing = list;
        listing.insert(QStringLiteral("AllDisksAndPartitions"), QVariantList{wholeDisk});
        const QString diskutil = RecoveryToolsVolumeInspector::kDiskutil;
        auto runner = std::make_shared<FixtureToolRunner>();
        const auto answer = [](const QVariantMap &map) { return CommandResult{0, plistDocument(map), {}}; };
        // Each answer is stored under the full command with its arguments in order, so a change in
        // how the tool is called needs the same change here.
        runner->responses.insert(
            FixtureToolRunner::commandKey(diskutil, {QStringLiteral("list"), QStringLiteral("-plist"),
                                                     QStringLiteral("external"), QStringLiteral("physical")}),
            answer(listing));
        runner->responses.insert(
            FixtureToolRunner::commandKey(diskutil, {QStringLiteral("info"), QStringLiteral("-plist"), diskID}),
            answer(diskInfo));
        // Registered for `s2` whatever partitions the caller passed.
        runner->responses.insert(
            FixtureToolRunner::commandKey(
                diskutil, {QStringLiteral("info"), QStringLiteral("-plist"), diskID + QStringLiteral("s2")}),
            answer(volumeInfo));
        return runner;
    }

    // Each call makes its own runner, so inspectors do not share answers.
    [[nodiscard]] RecoveryToolsVolumeInspector inspector(QVariantList partitions = {}) const
    {
        return RecoveryToolsVolumeInspector(runner(std::move(partitions)), mountRoot);
    }
};

} // namespace corbelan::kittest
