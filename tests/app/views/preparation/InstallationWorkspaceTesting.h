#pragma once

#include "PreparationTesting.h"

namespace corbelan::testing {

// A plan of this Mac going to macOS 15 with the assessment `status`; `openCore` on the patcher route.
inline PreparationInputs inputsFor(const QString &status, bool openCore = false)
{
    PreparationInputs in;
    in.assessment = preparationAssessment(status, openCore);
    return in;
}

// The same plan on a Mac already on macOS 15.
inline PreparationInputs onTarget(const QString &status, bool openCore)
{
    PreparationInputs in = inputsFor(status, openCore);
    in.assessment.currentOs = 15;
    return in;
}

// A plan from the catalog alone: the route is not confirmed for this Mac.
inline PreparationInputs unconfirmed()
{
    PreparationInputs in = inputsFor(QStringLiteral("official"));
    in.assessment.assessmentScope = QStringLiteral("catalog-only");
    return in;
}

// `in` with a drive holding the target's installer connected.
inline PreparationInputs withInstallerUSB(PreparationInputs in)
{
    in.recoveryUSB = scanOf({installerDrive()});
    return in;
}

} // namespace corbelan::testing
