/*
 * Builds the inputs from which the tests of the installation guide start, for the Apple upgrade
 * and for the patcher route. The patcher's inputs are the Apple ones with the key, guide, OpenCore
 * need and assessment replaced, so a change to the Apple texts reaches both. Results are returned
 * by value, and a test may alter its own copy.
 */
#pragma once

#include "PreparationTesting.h"

#include "views/preparation/HandoffSheet.h"

namespace corbelan::testing {

// A route of the installation guide with two steps; `withHelp` adds troubleshooting help.
inline InstallationGuide::Route guideRoute(bool withHelp)
{
    InstallationGuide::Route r;
    r.steps = {{QStringLiteral("Open the installer"), QStringLiteral("From Applications.")},
               {QStringLiteral("Choose the disk"), QStringLiteral("Macintosh HD.")}};
    r.restart = QStringLiteral("The Mac restarts several times.");
    r.missing = QStringLiteral("Check the Applications folder.");
    r.after = QStringLiteral("Check your apps.");
    r.reference = QStringLiteral("Apple’s instructions");
    r.url = QStringLiteral("https://support.apple.com/en-us/108382");
    // Without help the sheet falls back to the route's missing text and builds no troubleshooting
    // link.
    if (withHelp) {
        InstallationGuide::Help help;
        help.reference = QStringLiteral("Dortania’s troubleshooting");
        // The http scheme matters: the sheet's test expects this link to open nothing, unlike the
        // https address of the route itself.
        help.url = QStringLiteral("http://dortania.github.io/OpenCore-Legacy-Patcher/TROUBLESHOOTING.html");
        help.steps = {{QStringLiteral("Reset NVRAM"), QStringLiteral("Hold the keys.")}};
        r.help = help;
    }
    return r;
}

// The hand-off of an upgrade through Apple's own installer.
inline HandoffInputs appleUpgradeHandoff()
{
    HandoffInputs in;
    in.routeKey = QStringLiteral("appleUpgrade");
    in.guide = guideRoute(false);
    in.safety = QStringLiteral("Keep the Mac on power.");
    in.crossMacUpdate = QStringLiteral("Run this on the other Mac.");
    in.crossMac = QStringLiteral("Use the USB on the other Mac.");
    in.assessment = preparationAssessment(QStringLiteral("official"));
    return in;
}

// The hand-off of the OpenCore Legacy Patcher route.
inline HandoffInputs patcherHandoff()
{
    HandoffInputs in = appleUpgradeHandoff();
    in.routeKey = QStringLiteral("oclp");
    in.guide = guideRoute(true);
    in.needsOpenCore = true;
    in.assessment = preparationAssessment(QStringLiteral("experimental"), true);
    return in;
}

} // namespace corbelan::testing
