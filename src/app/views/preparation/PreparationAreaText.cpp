/*
 * Maps each preparation area to the fixed title and symbol name shown for it, with one switch per
 * string and no default label, so a compiler that checks enum switches can point out an area that
 * has no case.
 */
#include "views/preparation/PreparationAreaText.h"

namespace corbelan {

QString preparationAreaTitle(PreparationArea area)
{
    switch (area) {
    case PreparationArea::Backup:
        return QStringLiteral("Backup");
    case PreparationArea::Storage:
        return QStringLiteral("Storage");
    case PreparationArea::Recovery:
        return QStringLiteral("Recovery");
    case PreparationArea::Apps:
        return QStringLiteral("Apps & Devices");
    case PreparationArea::Installation:
        return QStringLiteral("Installation");
    }
    // Reached only by a value outside the cases above, which gets a null string.
    return {};
}

QString preparationAreaSymbol(PreparationArea area)
{
    switch (area) {
    case PreparationArea::Backup:
        return QStringLiteral("clock.arrow.circlepath");
    case PreparationArea::Storage:
        return QStringLiteral("internaldrive");
    case PreparationArea::Recovery:
        return QStringLiteral("lifepreserver");
    case PreparationArea::Apps:
        return QStringLiteral("app.connected.to.app.below.fill");
    case PreparationArea::Installation:
        return QStringLiteral("arrow.down.circle");
    }
    return {};
}

} // namespace corbelan
