#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// One Mac model of the catalog, identified by `id`.
struct MacModel
{
    // The model identifier, the same text as a Mac's hardware model identifier.
    QString id;
    // The marketing name.
    QString name;
    QString family;
    std::optional<QString> architecture;

    bool operator==(const MacModel &) const = default;
};

} // namespace corbelan
