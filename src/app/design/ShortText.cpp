#include "design/ShortText.h"

namespace corbelan {

QString shortText(const QString &text, qsizetype maximum)
{
    if (maximum < 1 || text.size() <= maximum)
        return maximum < 1 ? QString() : text;
    qsizetype kept = maximum - 1;
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

} // namespace corbelan
