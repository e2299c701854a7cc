#include "system/USBObservationIdentity.h"
#include "foundation/PropertyList.h"

#include <algorithm>

namespace corbelan {
namespace {

} // namespace

std::optional<USBObservationIdentity> USBObservationIdentity::read(const std::optional<QVariantMap> &info,
                                                                   const QList<QVariantMap> &partitions)
{
    if (!info || info->isEmpty())
        return std::nullopt;
    const QVariant internal = info->value(QStringLiteral("Internal"));
    if (internal.typeId() != QMetaType::Bool || internal.toBool())
        return std::nullopt;
    if (propertyText(*info, QStringLiteral("VirtualOrPhysical")) != QStringLiteral("Physical"))
        return std::nullopt;
    const std::optional<QString> attachment = propertyText(*info, QStringLiteral("DeviceTreePath"));
    if (!attachment || attachment->isEmpty())
        return std::nullopt;
    QStringList identifiers;
    for (const QVariantMap &partition : partitions) {
        if (auto disk = propertyText(partition, QStringLiteral("DiskUUID")))
            identifiers.append(*disk);
        else if (auto volume = propertyText(partition, QStringLiteral("VolumeUUID")))
            identifiers.append(*volume);
    }
    if (identifiers.isEmpty())
        return std::nullopt;
    std::sort(identifiers.begin(), identifiers.end());
    return USBObservationIdentity{*attachment, identifiers};
}

} // namespace corbelan
