#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Tone.h"
#include "health/HealthLevel.h"

#include <QString>

#include <optional>

namespace corbelan {

// One ranked, plain-language warning about the live readings. Never written to disk.
struct VitalsWarning
{
    // What the warning is about; each check yields at most one warning and no two share a topic.
    // Raw strings equal the case names.
    enum class Topic { Storage, Memory, Swap, Thermal, SpeedLimit, Heat, IdleHeat, Fans, Battery };

    Topic topic = Topic::Storage;
    HealthLevel level = HealthLevel::Info;
    QString title;
    // What was measured, with the figures.
    QString measured;
    // What the measurement means.
    QString meaning;
    Confidence confidence = Confidence::Measured;
    // What the user can do; absent when there is nothing to do.
    std::optional<QString> nextStep;

    bool operator==(const VitalsWarning &) const = default;

    // The topic's raw string: unique within one list of warnings.
    [[nodiscard]] QString id() const;
    [[nodiscard]] Tone tone() const;
    // `measured` and `meaning` joined by a blank, leaving out whichever is empty.
    [[nodiscard]] QString detail() const;
};

[[nodiscard]] const EnumTable<VitalsWarning::Topic> &vitalsWarningTopicTable();

} // namespace corbelan
