#pragma once

#include "app/AppTesting.h"
#include "app/design/DesignTesting.h"

namespace corbelan::testing {

// The launched program in the chosen appearance, set both for the whole process and in its own
// preferences, with its first reading and assessment done.
struct LaunchedInAppearance
{
    explicit LaunchedInAppearance(bool dark, AppSetup::Engine engine = AppSetup::Engine::Shipped)
        : scope(dark ? AppearancePreference::Dark : AppearancePreference::Light)
        , app(engine)
    {
        app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark : Preferences::Appearance::Light);
        app.setup.runJobs();
    }

    AppearanceScope scope;
    LaunchedApp app;
};

} // namespace corbelan::testing
