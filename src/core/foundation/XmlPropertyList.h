#pragma once

#include "foundation/PropertyListLimits.h"

#include <QByteArray>
#include <QVariant>

#include <optional>

namespace corbelan {

// Property-list dates count seconds from 2001-01-01T00:00:00Z, in seconds since 1970.
inline constexpr qint64 kPropertyListReferenceDate = 978307200;

// Reads an XML property list with one streaming parser that counts depth, nodes and text as it
// reads and stops at the first limit passed, so no other reading of the document decides what is
// built; nullopt for what is not a property list or passes a limit. Iterative, so safe on a small
// stack. The values are those libplist builds for the same document (see parsePropertyList), white
// space before the declaration, version 1.1, <date/> and carriage returns in text included, except
// where libplist would guess: a date is read whole and one that is not a whole date (empty text
// included) is refused, as are base64 that does not decode, a plist element inside a value, a
// document type that declares entities or attributes, a start tag longer than a plist element's
// could need, a declaration of another version and what XML 1.0 forbids
// (character references to control characters); reals are read with "." whatever the locale, and
// a byte-order mark before the document, which libplist refuses, is passed over.
[[nodiscard]] std::optional<QVariant> readXmlPropertyList(const QByteArray &bytes, const PropertyListLimits &limits);

} // namespace corbelan
