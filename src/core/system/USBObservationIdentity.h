#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace corbelan {

// The physical identity of an external disk: where it is attached and which partitions it
// holds. Two readings describe the same drive when their identities are equal.
struct USBObservationIdentity
{
    QString attachment;     // the disk's device-tree path
    QStringList partitions; // the partitions' identifiers, sorted

    // Reads the identity from a whole disk's information dictionary and its partition
    // dictionaries as the disk utility gives them. Only a physical, non-internal disk with a
    // device-tree path and at least one partition identifier has one.
    [[nodiscard]] static std::optional<USBObservationIdentity> read(const std::optional<QVariantMap> &info,
                                                                    const QList<QVariantMap> &partitions);

    bool operator==(const USBObservationIdentity &) const = default;
};

} // namespace corbelan
