#pragma once

#include "compat/engine/CompatibilityAssessment.h"
#include "compat/engine/Release.h"
#include "system/HardwareProfile.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// The Mac shown, as MacReading publishes it in one record.
struct MacState
{
    // The last reading of this Mac, or the profile of a manual entry; none before a reading.
    std::optional<HardwareProfile> profile;
    // The Mac shown was entered by hand.
    bool manual = false;
    // This Mac is being read.
    bool scanning = false;

    bool operator==(const MacState &) const = default;
};

// The verdict for the Mac shown, as ScenarioAssessment publishes it in one record. The planner
// is not part of it: it is an object of its own with its own families.
struct AssessmentState
{
    // The verdict against `target`; none while reading, after an engine error and before the
    // first assessment.
    std::optional<CompatibilityAssessment> assessment;
    // The catalog's releases, newest major first; empty until the engine first loads.
    QList<Release> releases;
    // The target macOS major the assessment was made for.
    std::optional<double> target;
    // "Preparation could not be loaded. " and the reason, when the planner could not be built.
    std::optional<QString> plannerError;

    bool operator==(const AssessmentState &) const = default;
};

} // namespace corbelan
