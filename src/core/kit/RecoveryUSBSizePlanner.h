#pragma once

#include "foundation/EnumTable.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

struct RecoveryUSBReport;

// One file or group of files a full recovery USB must hold; `bytes` is absent when unmeasured.
struct RecoveryUSBPayload
{
    QString name;
    std::optional<qint64> bytes;

    bool operator==(const RecoveryUSBPayload &) const = default;
};

// The planner's verdict; never a claim that a drive is large enough.
enum class RecoveryUSBSizeVerdict { ProtectedDisk, TooSmallForKnownFiles, UnknownRequirements, LayoutNotValidated };

// Raw texts equal to the case names.
[[nodiscard]] const EnumTable<RecoveryUSBSizeVerdict> &recoveryUSBSizeVerdictTable();

struct RecoveryUSBSizeAssessment
{
    RecoveryUSBSizeVerdict verdict = RecoveryUSBSizeVerdict::UnknownRequirements;
    // The sum of the known payload sizes; absent when it overflowed.
    std::optional<qint64> knownFileBytes;
    // Names of the payloads without a size, in payload order, then the overflow text if any.
    QStringList unmeasuredAssets;

    // The fixed explanation of the verdict.
    [[nodiscard]] QString explanation() const;

    bool operator==(const RecoveryUSBSizeAssessment &) const = default;
};

// Judges from a scanned drive's size alone, without touching it, whether the known payloads fit.
class RecoveryUSBSizePlanner final
{
public:
    RecoveryUSBSizePlanner() = delete;

    // Reads only the report's protection reason and size.
    [[nodiscard]] static RecoveryUSBSizeAssessment assess(const RecoveryUSBReport &drive,
                                                          const QList<RecoveryUSBPayload> &assets);
};

} // namespace corbelan
