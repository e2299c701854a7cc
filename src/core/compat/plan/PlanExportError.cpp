/*
 * Uses one fixed message whatever the kind, which is kept for comparison and hashing.
 */
#include "PlanExportError.h"

namespace corbelan {

PlanExportError::PlanExportError(Kind kind)
    : Error(QStringLiteral("The phone plan could not be created. Your saved preparation has not "
                           "been changed."))
    , m_kind(kind)
{
}

} // namespace corbelan
