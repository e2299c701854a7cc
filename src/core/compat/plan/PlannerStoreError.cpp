/*
 * Picks the user's sentence from the kind, through a static function because Error is constructed
 * before m_kind.
 */
#include "PlannerStoreError.h"

namespace corbelan {

PlannerStoreError::PlannerStoreError(Kind kind)
    : Error(description(kind))
    , m_kind(kind)
{
}

QString PlannerStoreError::description(Kind kind)
{
    switch (kind) {
    case Kind::InvalidContext:
        return QStringLiteral("This assessment has no stable model and target. Progress stays in "
                              "this planner session.");
    case Kind::InvalidState:
        break;
    }
    // InvalidState arrives here by its break; standing after the switch, it covers every remaining
    // path.
    return QStringLiteral("Saved preparation could not be read. No confirmations have been "
                          "restored.");
}

} // namespace corbelan
