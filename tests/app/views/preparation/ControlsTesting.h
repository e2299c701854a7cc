#pragma once

#include "app/views/ProgramTesting.h"

#include "shell/PreparationComposition.h"
#include "views/preparation/PreparationControls.h"

#include <memory>

namespace corbelan::testing {

// The Preparation screen's controls as the program composes them, over the program launched on
// canned tools: a test draws an area from a snapshot of its choosing, and every control it
// presses acts on the real models (what the program then asked, such as a file dialog, is in
// `program.asked`).
struct ProgramControls
{
    // `adjust` and `adjustApp` change the program's services as ProgramUnderTest's do.
    explicit ProgramControls(std::function<void(PreflightServices &)> adjust = {},
                             std::function<void(AppModelServices &)> adjustApp = {})
        : program(std::move(adjust), std::move(adjustApp))
    {
    }

    ProgramUnderTest program;
    std::unique_ptr<PreparationNeighbours> neighbours = programNeighbours(program.model());
    PreparationControls controls{program.model(), *neighbours};
    PreparationViewState view;
};

} // namespace corbelan::testing
