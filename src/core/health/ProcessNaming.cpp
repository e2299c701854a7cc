/*
 * Makes a raw process name fit for display by taking the last path part, filtering and trimming
 * it, then limiting its length.
 */
#include "health/ProcessNaming.h"

#include "foundation/TextValidation.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace corbelan::ProcessNaming {
namespace {

constexpr int kMaximumCharacters = 64;

bool isBlank(QChar character)
{
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

} // namespace

QString clean(const QString &name)
{
    // "/usr/bin/tool/" gives "tool"; a name of slashes alone has no pieces and is used whole.
    const QStringList pieces = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString last = pieces.isEmpty() ? name : pieces.constLast();
    QString text;
    text.reserve(last.size());
    for (const QChar character : last) {
        const QChar::Category category = character.category();
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            text.append(character);
    }
    // Trimming follows the filter, since removing a control character can expose a space at either
    // end.
    text = trimmed(text, isBlank);
    if (text.isEmpty())
        return QStringLiteral("Unnamed process");
    // Cut at a user-perceived character boundary.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    while (boundaries.toNextBoundary() != -1) {
        if (++characters == kMaximumCharacters)
            return text.left(boundaries.position());
    }
    return text;
}

} // namespace corbelan::ProcessNaming
