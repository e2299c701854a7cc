#pragma once

#include "foundation/PropertyListLimits.h"

#include <QByteArray>
#include <QVariant>

#include <optional>

namespace corbelan {

// Reads an XML property list with one streaming parser that counts depth, nodes and text as it
// reads and stops at the first limit passed, so no other reading of the document decides what is
// built. The values are those libplist builds for the same document (see parsePropertyList);
// nullopt for what is not a property list or passes a limit. Iterative, so safe on a small stack.
[[nodiscard]] std::optional<QVariant> readXmlPropertyList(const QByteArray &bytes, const PropertyListLimits &limits);

} // namespace corbelan
