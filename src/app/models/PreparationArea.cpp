#include "models/PreparationArea.h"

#include "foundation/EnumTable.h"

namespace corbelan {

const EnumTable<PreparationArea> &preparationAreaTable()
{
    static const EnumTable<PreparationArea> table{
        {PreparationArea::Backup, "backup"},
        {PreparationArea::Storage, "storage"},
        {PreparationArea::Recovery, "recovery"},
        {PreparationArea::Apps, "apps"},
        {PreparationArea::Installation, "installation"},
    };
    return table;
}

} // namespace corbelan
