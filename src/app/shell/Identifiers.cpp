/*
 * Builds the identifier in one pass, comparing each character with the one before it to find where
 * words start.
 */
#include "Identifiers.h"

namespace corbelan {

QString kebabCase(const QString &name)
{
    QString identifier;
    QChar previous;
    for (const QChar character : name) {
        if (character.isLetterOrNumber()) {
            // A run of capitals stays one word, since a hyphen needs a lower-case letter before
            // the capital: "USBDrive" gives "usbdrive".
            if (character.isUpper() && previous.isLower() && !identifier.isEmpty())
                identifier.append(QLatin1Char('-'));
            identifier.append(character.toLower());
        } else if (!identifier.isEmpty() && !identifier.endsWith(QLatin1Char('-'))) {
            identifier.append(QLatin1Char('-'));
        }
        previous = character;
    }
    while (identifier.endsWith(QLatin1Char('-')))
        identifier.chop(1);
    return identifier;
}

} // namespace corbelan
