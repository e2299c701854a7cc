#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Tone.h"
#include "foundation/VerdictKind.h"

#include <QList>
#include <QString>

namespace corbelan {

struct CompatibilityAssessment;
struct CompatibilityFinding;
struct MacOSOption;

// Where the verdict's main button leads.
enum class NextDestination {
    Preparation,   // the preparation section
    Evidence,      // the evidence and sources page
    ConfirmDetails // manual entry of the Mac's model
};

// What a screen shows first about an assessment.
struct VerdictPresentation
{
    VerdictKind kind = VerdictKind::Insufficient;
    Tone tone = Tone::Neutral;
    // The headline.
    QString label;
    // The main button's title.
    QString actionTitle;
    NextDestination destination = NextDestination::Evidence;
    // The verdict rests on the reported hardware, so the reported support ceiling goes with it.
    bool showsReportedCeiling = false;

    bool operator==(const VerdictPresentation &) const = default;
};

// Every assessment has one; the engine's words are compared exactly, and a status, scope or
// identity word no rule knows gives "Not established".
[[nodiscard]] VerdictPresentation presentation(const CompatibilityAssessment &assessment);

// The patcher record's findings other than checks, in the record's order; none unless the
// assessment covers the reported hardware and carries a compatibility record.
[[nodiscard]] QList<CompatibilityFinding> keyFindings(const CompatibilityAssessment &assessment);

// The colour of one macOS option, from its route; an unknown route is neutral.
[[nodiscard]] Tone tone(const MacOSOption &option);

// Every kind in case order.
[[nodiscard]] QList<VerdictKind> allVerdictKinds();
// Raw texts equal to the case names (camel case, such as "confirmDetails").
[[nodiscard]] const EnumTable<NextDestination> &nextDestinationTable();

} // namespace corbelan
