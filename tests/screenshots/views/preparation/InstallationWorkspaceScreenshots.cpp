/*
 * Draws the installation area once for each combination of prepared inputs and appearance. The
 * inputs are built a single time, before the loops, and only read there. Each shot gets its own
 * controls and its own column, so nothing carries over from one picture to the next, and the
 * column measures its height after the workspace is inside it.
 */
#include "CanvasColumn.h"
#include "app/design/DesignTesting.h"
#include "app/views/preparation/ControlsTesting.h"
#include "app/views/preparation/InstallationWorkspaceTesting.h"
#include "design/Theme.h"
#include "screenshots/Screenshots.h"
#include "views/preparation/InstallationWorkspace.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The installation area in each of its layouts, A to E, 720 wide:
// prep-workspace-<layout>-<appearance>.png.
TEST(InstallationWorkspace, EachLayout)
{
    const ReducedMotionScope reducedMotion;
    PreparationInputs openCore = inputsFor(QStringLiteral("experimental"), true);
    // The record and then the offer are given values first, because the lines below reach through
    // them with arrows.
    openCore.assessment.compatibility = CompatibilityRecord{};
    openCore.assessment.compatibility->oclp.download = PatcherDownloadOffer{};
    openCore.assessment.compatibility->oclp.download->version = QStringLiteral("2.4.1");
    openCore.assessment.compatibility->oclp.download->channel = QStringLiteral("stable");
    openCore.installers = {localInstaller(QStringLiteral("15.1"), 15'200'000'000)};
    openCore.installers[0].name = QStringLiteral("Install macOS Sequoia");
    PreparationViewState details;
    // Shared by the last two shots, which differ only in their inputs.
    details.journeyDetailsExpanded = true;
    PreparationInputs found = withInstallerUSB(inputsFor(QStringLiteral("official")));
    const struct
    {
        const char *name;
        PreparationInputs in;
        PreparationViewState view;
    } shots[] = {
        {"a-already-supported", onTarget(QStringLiteral("official"), false), {}},
        {"b-post-install", onTarget(QStringLiteral("experimental"), true), {}},
        {"c-confirm-route", unconfirmed(), {}},
        {"d-software-update", inputsFor(QStringLiteral("official")), {}},
        {"e-opencore-steps", openCore, details},
        {"e-installer-found", found, details},
    };
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        for (const auto &shot : shots) {
            // Declared before the column, so it is destroyed after it and the workspace never
            // outlives the controls it was built with.
            ProgramControls program;
            program.view = shot.view;
            CanvasColumn column(dark, 720,
                                QMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l));
            column.layout()->addWidget(
                new InstallationWorkspace(PreparationState(shot.in), program.view, program.controls, column.host()));
            // Spare height goes to the stretch below the workspace instead of pulling the
            // workspace apart.
            column.layout()->addStretch();
            column.keep(inAppearance(QStringLiteral("prep-workspace-") + QString::fromUtf8(shot.name), dark));
        }
    }
}

} // namespace
} // namespace corbelan::testing
