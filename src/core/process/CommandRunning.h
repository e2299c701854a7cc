#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// The text-only form of a tool run: the trimmed output of a successful run, or nothing.
class CommandRunning
{
public:
    virtual ~CommandRunning() = default;

    [[nodiscard]] virtual std::optional<QString> run(const QString &executable, const QStringList &arguments) const = 0;
};

} // namespace corbelan
