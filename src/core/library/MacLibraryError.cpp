/*
 * Gives each kind of failure its sentence: the constructor passes the text from description() to
 * the base class and keeps the kind for callers that branch on it.
 */
#include "library/MacLibraryError.h"

namespace corbelan {

MacLibraryError::MacLibraryError(Kind kind)
    : Error(description(kind))
    , m_kind(kind)
{
}

QString MacLibraryError::description(Kind kind)
{
    switch (kind) {
    case Kind::InvalidEntry:
        return QStringLiteral("This Mac’s model, version or name needs another look before saving.");
    case Kind::Full:
        return QStringLiteral("My Macs already holds 50 Macs. Remove a saved Mac before saving another.");
    case Kind::Corrupt:
        return QStringLiteral("The saved Mac library couldn’t be read safely. The existing file was kept unchanged.");
    case Kind::Unavailable:
        return QStringLiteral("Tessary couldn’t write the library. Check available space and folder permissions.");
    }
    // Without a default case, compilers can warn when a new kind lacks its sentence.
    return {};
}

} // namespace corbelan
