#pragma once

#include <QString>

#include <optional>

namespace corbelan {

struct ExternalDisk;
struct RecoveryUSBReport;

// The title and detail line that describe one connected external drive.
struct ConnectedUSBPresentation
{
    QString title;
    QString detail;

    // Joins the drive with its last read-only inspection. The report is trusted only while it
    // still describes this very drive (same id, name, size and physical identity, or no identity
    // in either reading) and the drive is not one to leave unchanged; otherwise the drive reads as
    // not checked.
    [[nodiscard]] static ConnectedUSBPresentation make(const ExternalDisk &disk,
                                                       const std::optional<RecoveryUSBReport> &report,
                                                       bool needsOpenCore);

    bool operator==(const ConnectedUSBPresentation &) const = default;
};

} // namespace corbelan
