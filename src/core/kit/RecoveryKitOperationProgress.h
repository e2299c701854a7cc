#pragma once

#include "foundation/EnumTable.h"

#include <QString>

#include <optional>

namespace corbelan {

enum class RecoveryKitPhase { Preparing, Copying, Verifying, Completed };

// Raw texts equal to the case names.
[[nodiscard]] const EnumTable<RecoveryKitPhase> &recoveryKitPhaseTable();

// One progress report of a kit copy.
struct RecoveryKitOperationProgress
{
    RecoveryKitPhase phase = RecoveryKitPhase::Preparing;
    qint64 doneBytes = 0;  // in this phase
    qint64 totalBytes = 0; // in this phase; 0 when unknown
    int doneItems = 0;
    int totalItems = 0;
    std::optional<QString> item;

    // doneBytes / totalBytes clamped to 0…1 while copying or verifying a known total; 1 when
    // completed; nothing otherwise.
    [[nodiscard]] std::optional<double> fraction() const;

    bool operator==(const RecoveryKitOperationProgress &) const = default;
};

} // namespace corbelan
