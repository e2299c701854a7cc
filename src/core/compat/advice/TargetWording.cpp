/*
 * Builds the title shown for a target, chosen or not.
 */
#include "compat/advice/TargetWording.h"

namespace corbelan {

QString targetTitle(const QString &targetName, bool chosen)
{
    return chosen ? QStringLiteral("macOS ") + targetName : targetName;
}

} // namespace corbelan
