#pragma once

#include "foundation/EnumTable.h"
#include "foundation/USBEvidence.h"

#include <QString>

#include <optional>

namespace corbelan {

// The result of checking one kit folder against its checksum list. Only Outcome::Verified is
// evidence that a copy is intact.
struct OfflineKitIntegrity
{
    enum class Outcome { Verified, Mismatch, MissingFile, Unreadable, InvalidManifest, Cancelled };

    // Found for Verified, Missing for Mismatch, Unknown otherwise.
    USBEvidence status = USBEvidence::Unknown;
    // Listed files whose digest was computed before the check ended (a mismatching file counts,
    // an unreadable one does not).
    int fileCount = 0;
    QString explanation;
    Outcome outcome = Outcome::Unreadable;
    // The entry found missing; "SHA256SUMS" when the list itself is missing.
    std::optional<QString> missingFile;
    // Entries of the accepted checksum list; 0 when the list was refused or never read.
    int listedFiles = 0;

    bool operator==(const OfflineKitIntegrity &) const = default;
};

// Raw texts equal to the case names.
[[nodiscard]] const EnumTable<OfflineKitIntegrity::Outcome> &offlineKitIntegrityOutcomeTable();

// One progress report of a verification.
struct KitVerificationProgress
{
    qint64 checkedBytes = 0;
    qint64 totalBytes = 0;
    int checkedFiles = 0;
    int totalFiles = 0;

    bool operator==(const KitVerificationProgress &) const = default;
};

} // namespace corbelan
