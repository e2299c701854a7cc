#pragma once

#include "foundation/Tone.h"
#include "kit/RecoveryUSBReport.h"
#include "kit/RecoveryUSBSummary.h"
#include "system/StorageInventory.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// The words of the connected-USB card, as pure functions of one drive's report and summary.
namespace ConnectedUSBText {

// The compact form's chip for the installer on a drive.
struct Chip
{
    QString title;
    Tone tone = Tone::Neutral;

    bool operator==(const Chip &) const = default;
};

// The drive's name, then " · " and its size when the report has one.
[[nodiscard]] QString title(const RecoveryUSBReport &report);
[[nodiscard]] Chip installerChip(const RecoveryUSBReport &report);
// The summary's installer row as "title · value".
[[nodiscard]] QString contentsLine(const RecoveryUSBSummary &summary);
// "Kit: … · OpenCore: …", without the OpenCore part where the plan needs none; a kit the scan found
// missing is "None" whatever the summary says.
[[nodiscard]] QString kitAndOpenCoreLine(const RecoveryUSBReport &report, const RecoveryUSBSummary &summary);
// The mounted volumes of the first external disk with the report's id; none when the storage
// reading has no disk list or no such disk.
[[nodiscard]] QList<ExternalDisk::Volume> volumes(const RecoveryUSBReport &report,
                                                  const std::optional<QList<ExternalDisk>> &externalDisks);
// The body of the full card while it has no scan result.
[[nodiscard]] QString withoutResult(bool scanning);

} // namespace ConnectedUSBText

} // namespace corbelan
