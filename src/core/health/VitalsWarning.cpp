/*
 * Derives a warning's id, tone and detail text from its fields, taking the id from a topic table.
 */
#include "health/VitalsWarning.h"

namespace corbelan {

const EnumTable<VitalsWarning::Topic> &vitalsWarningTopicTable()
{
    using Topic = VitalsWarning::Topic;
    // Built on the first call and then shared; a new Topic needs a row here for id().
    static const EnumTable<Topic> table{
        {Topic::Storage, "storage"},
        {Topic::Memory, "memory"},
        {Topic::Swap, "swap"},
        {Topic::Thermal, "thermal"},
        {Topic::SpeedLimit, "speedLimit"},
        {Topic::Heat, "heat"},
        {Topic::IdleHeat, "idleHeat"},
        {Topic::Fans, "fans"},
        {Topic::Battery, "battery"},
    };
    return table;
}

QString VitalsWarning::id() const
{
    return vitalsWarningTopicTable().toRaw(topic);
}

Tone VitalsWarning::tone() const
{
    // Qualified because the member tone() hides the free function.
    return corbelan::tone(level);
}

QString VitalsWarning::detail() const
{
    // With both parts empty this returns the empty `meaning`, so no stray blank appears.
    if (measured.isEmpty())
        return meaning;
    if (meaning.isEmpty())
        return measured;
    return measured + QLatin1Char(' ') + meaning;
}

} // namespace corbelan
