#pragma once

#include <QString>

namespace corbelan {

// One source that an assessment or a plan cites; other records name it by `id`.
struct SourceReference
{
    QString id;
    // The text of the source's link.
    QString label;
    // Opened only when it is an https address.
    QString url;
    // The engine's word for the kind of source; not interpreted.
    QString kind;

    bool operator==(const SourceReference &) const = default;
};

} // namespace corbelan
