#pragma once

#include <QString>
#include <QStringList>

namespace corbelan {

// The physical identity of an external disk: where it hangs in the device tree and which
// partitions it carries. Comparing two identities tells whether a report taken earlier still
// describes the drive that is connected now.
struct USBObservationIdentity
{
    // The disk's device-tree path.
    QString attachment;
    // The identifiers of the disk's partitions, sorted.
    QStringList partitions;

    bool operator==(const USBObservationIdentity &) const = default;
};

} // namespace corbelan
