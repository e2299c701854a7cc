#pragma once

#include "foundation/Tone.h"
#include "views/preparation/PreparationState.h"

#include <QList>
#include <QString>

namespace corbelan {

// One stage of the route map: prepare the USB, start the Mac from it, finish setup.
struct RouteMilestone
{
    QString symbol;
    QString title;
    QString detail;
    bool current = false;
    QString id;

    // What assistive technology reads for the whole milestone.
    [[nodiscard]] QString accessibleLabel() const;

    bool operator==(const RouteMilestone &) const = default;
};

// One numbered line of the installation step status.
struct JourneyStatusLine
{
    QString title;
    QString value;
    QString detail; // empty: no second line
    Tone tone = Tone::Neutral;

    bool operator==(const JourneyStatusLine &) const = default;
};

// The two summaries of the installation journey, from the derived state alone.
namespace InstallationJourney {

// The USB holds the installer and OpenCore need not be added first.
[[nodiscard]] bool readyToStart(const PreparationState &state);
// Three milestones; exactly one of the first two is current, the third never is.
[[nodiscard]] QList<RouteMilestone> milestones(const PreparationState &state);
// Six lines on the Apple route, seven when OpenCore is needed.
[[nodiscard]] QList<JourneyStatusLine> stepStatus(const PreparationState &state);

} // namespace InstallationJourney

} // namespace corbelan
