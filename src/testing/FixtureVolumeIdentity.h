#pragma once

#include "platform/VolumeIdentityReading.h"

#include <QFileInfo>

namespace corbelan {

// Every path that exists is on one file system named `name`; a path that does not exist has no
// identity. Stands in where the system lists no file-system UUIDs.
class FixtureVolumeIdentity final : public VolumeIdentityReading
{
public:
    explicit FixtureVolumeIdentity(QString name = QStringLiteral("UUID-A"))
        : m_name(std::move(name))
    {
    }

    [[nodiscard]] std::optional<QString> identity(const QString &path) const override
    {
        return QFileInfo::exists(path) ? std::optional<QString>(m_name) : std::nullopt;
    }

private:
    QString m_name;
};

} // namespace corbelan
