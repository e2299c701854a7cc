#include "system/PreparationFindings.h"

namespace corbelan {
namespace {

// Larger figures would lose precision in the JSON numbers that carry them.
constexpr qint64 kLargestExactBytes = qint64(1) << 53;

} // namespace

const EnumTable<PowerState> &powerStateTable()
{
    static const EnumTable<PowerState> table{
        {PowerState::External, "external"},
        {PowerState::Battery, "battery"},
        {PowerState::NotApplicable, "notApplicable"},
        {PowerState::Unavailable, "unavailable"},
    };
    return table;
}

StorageFinding::StorageFinding(std::optional<qint64> availableBytes_, bool purgeableEstimateIsLarger_)
    : availableBytes(availableBytes_)
    , purgeableEstimateIsLarger(purgeableEstimateIsLarger_)
    , context(QString::fromLatin1(kStartupContext))
{
}

StorageFinding StorageFinding::measured(std::optional<qint64> available, std::optional<qint64> total,
                                        std::optional<qint64> importantUsage, std::optional<bool> local)
{
    if (local != true || !available || *available < 0 || *available >= kLargestExactBytes || !total || *total <= 0
        || *total < *available)
        return StorageFinding();
    return StorageFinding(available, importantUsage && *importantUsage > *available);
}

} // namespace corbelan
