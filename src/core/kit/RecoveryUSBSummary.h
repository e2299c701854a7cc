#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Tone.h"
#include "kit/RecoveryToolsVolumeSelection.h"
#include "kit/USBSummaryFindings.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

struct RecoveryUSBReport;

// One display row of a drive summary.
struct USBSummaryRow
{
    enum class Kind { Installer, Kit, OpenCore };

    Kind kind = Kind::Installer;
    QString title;
    QString value;
    QString detail;
    Tone tone = Tone::Neutral;

    bool operator==(const USBSummaryRow &) const = default;
};

// Raw texts "installer", "kit" and "openCore".
[[nodiscard]] const EnumTable<USBSummaryRow::Kind> &usbSummaryRowKindTable();

// What one connected drive holds for the plan in hand, with the actions to offer. Made only by
// make(), a pure function of the drive's report and the context.
struct RecoveryUSBSummary
{
    // What the summary is measured against.
    struct Context
    {
        std::optional<QString> targetName;
        // The plan installs through OpenCore Legacy Patcher.
        bool needsOpenCore = false;
        // The destination Mac's model identifier.
        std::optional<QString> modelId;
        // The patcher version a kit must carry when the plan needs OpenCore; absent when this
        // version reviewed no package, so the kit row asks for no download.
        std::optional<QString> requiredPatcherVersion;
        // A verified patcher package is at hand, so a fresh kit would include it.
        bool patcherAvailable = false;
        // The kit copy destinations found on all connected drives.
        QList<RecoveryToolsVolumeSelection> destinations;

        bool operator==(const Context &) const = default;
    };

    QString driveID;
    USBInstallerFinding installer;
    USBKitFinding kit;
    USBOpenCoreFinding openCore;
    // Installer and kit, then OpenCore when the plan needs it.
    QList<USBSummaryRow> rows;
    // Absent exactly when the drive is protected.
    std::optional<USBKitAction> primary;
    // At most two, in display order.
    QList<USBKitAction> secondary;
    std::optional<QString> note;
    // The volume of this drive a kit would be copied to.
    std::optional<RecoveryToolsVolumeSelection> destination;
    bool isProtected = false;
    QString contents;
    QString nextStep;

    // Pure: no file access, no clock; the same answer for the same inputs.
    [[nodiscard]] static RecoveryUSBSummary make(const RecoveryUSBReport &report, const Context &context);

    bool operator==(const RecoveryUSBSummary &) const = default;
};

} // namespace corbelan
