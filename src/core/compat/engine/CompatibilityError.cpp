/*
 * Pairs each failure kind with one fixed sentence, which the constructor hands to the Error base
 * before it stores the kind that comparisons use.
 */
#include "CompatibilityError.h"

namespace corbelan {
namespace {

QString descriptionOf(CompatibilityError::Kind kind)
{
    switch (kind) {
    case CompatibilityError::Kind::Unavailable:
        return QStringLiteral("The local compatibility engine could not be loaded.");
    case CompatibilityError::Kind::InvalidKnowledge:
        return QStringLiteral("The local knowledge package failed validation. Rebuild or restore "
                              "the bundled resources.");
    case CompatibilityError::Kind::EvaluationFailed:
        return QStringLiteral("Compatibility could not be assessed. No upgrade recommendation is "
                              "available.");
    }
    // The switch has no default label, so a compiler can warn when a new Kind lacks a sentence.
    Q_UNREACHABLE();
    return {};
}

} // namespace

CompatibilityError::CompatibilityError(Kind kind)
    : Error(descriptionOf(kind))
    , m_kind(kind)
{
}

} // namespace corbelan
