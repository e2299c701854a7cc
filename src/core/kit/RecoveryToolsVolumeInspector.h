#pragma once

#include "kit/RecoveryToolsEligibility.h"
#include "kit/RecoveryToolsVolumeSelection.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace corbelan {

class ToolRunning;
struct TimeMachineStatus;

// Decides whether a chosen USB volume may receive a recovery kit: mounted directly under the
// mount root, labelled as the Tools volume or a finished macOS installer volume, not a Time
// Machine disk, a GUID partition of an external physical whole disk, writable, and with more than
// 1 GB free. Reads diskutil through `runner` (where diskutil is missing the layout check refuses
// the volume). Stateless apart from its three values; safe on any thread; blocks while diskutil
// runs, so never call it on the main thread.
class RecoveryToolsVolumeInspector final
{
public:
    static inline const QString kDiskutil = QStringLiteral("/usr/sbin/diskutil");
    static constexpr double kDiskutilTimeout = 20;
    // More than this many free bytes are needed.
    static constexpr qint64 kMinimumFreeBytes = 1'000'000'000;

    RecoveryToolsVolumeInspector(std::shared_ptr<const ToolRunning> runner, QString mountRoot);

    // The label, trimmed and lower-cased, is exactly "tessary" or "tessary tools".
    [[nodiscard]] static bool isToolsLabel(const QString &label);
    // The untrimmed label is "Install macOS " and 2 to 50 letters, digits, spaces, dots or hyphens.
    [[nodiscard]] static bool isInstallerLabel(const QString &label);
    [[nodiscard]] static bool isCopyDestinationLabel(const QString &label);

    // The free space a copy onto a tools volume asks of it, for a kit that needs
    // `kitRequiredFreeBytes` (OfflineKitSpacePlanner): inspect() wants more than
    // kMinimumFreeBytes on every volume, and the copy then the kit's own need. A volume with less
    // free is refused for want of space; one with at least this much is not.
    [[nodiscard]] static qint64 copyRequiredFreeBytes(qint64 kitRequiredFreeBytes);

    [[nodiscard]] RecoveryToolsEligibility inspect(const RecoveryToolsVolumeSelection &selection,
                                                   const std::optional<TimeMachineStatus> &timeMachine) const;

    [[nodiscard]] const QString &mountRoot() const { return m_mountRoot; }
    [[nodiscard]] const std::shared_ptr<const ToolRunning> &runner() const { return m_runner; }

private:
    // diskutil's answer as a dictionary: status 0 and a property-list dictionary, else nothing.
    [[nodiscard]] std::optional<QVariantMap> plist(const QStringList &arguments) const;
    // The selected volume's partition identifier on its GUID whole disk, and its content type.
    [[nodiscard]] std::optional<QString> partitionOnGuidDisk(const RecoveryToolsVolumeSelection &selection,
                                                             QString &contentType) const;
    [[nodiscard]] bool isExternalPhysicalDisk(const QString &diskID) const;
    [[nodiscard]] bool isSelectedWritableVolume(const QString &partitionID,
                                                const RecoveryToolsVolumeSelection &selection) const;

    std::shared_ptr<const ToolRunning> m_runner;
    QString m_mountRoot;
};

} // namespace corbelan
