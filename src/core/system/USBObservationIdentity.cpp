#include "system/USBObservationIdentity.h"

#include <algorithm>

namespace corbelan {
namespace {

std::optional<QString> textValue(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<USBObservationIdentity> USBObservationIdentity::read(const std::optional<QVariantMap> &info,
                                                                   const QList<QVariantMap> &partitions)
{
    if (!info || info->isEmpty())
        return std::nullopt;
    const QVariant internal = info->value(QStringLiteral("Internal"));
    if (internal.typeId() != QMetaType::Bool || internal.toBool())
        return std::nullopt;
    if (textValue(*info, QStringLiteral("VirtualOrPhysical")) != QStringLiteral("Physical"))
        return std::nullopt;
    const std::optional<QString> attachment = textValue(*info, QStringLiteral("DeviceTreePath"));
    if (!attachment || attachment->isEmpty())
        return std::nullopt;
    QStringList identifiers;
    for (const QVariantMap &partition : partitions) {
        if (auto disk = textValue(partition, QStringLiteral("DiskUUID")))
            identifiers.append(*disk);
        else if (auto volume = textValue(partition, QStringLiteral("VolumeUUID")))
            identifiers.append(*volume);
    }
    if (identifiers.isEmpty())
        return std::nullopt;
    std::sort(identifiers.begin(), identifiers.end());
    return USBObservationIdentity{*attachment, identifiers};
}

} // namespace corbelan
