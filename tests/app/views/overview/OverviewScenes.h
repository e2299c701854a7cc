#pragma once

#include "app/AppTesting.h"
#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"

namespace corbelan::testing {

// The main window's first size.
inline constexpr QSize kOverviewWindowSize(980, 700);

// A Mac the overview is shown for, under the name of its case.
struct OverviewMac
{
    const char *name;
    HardwareProfile profile;
};

inline HardwareProfile describedMac(const char *model, const char *osVersion, const char *build,
                                    const QString &processor, quint64 gigabytes, const QStringList &graphics)
{
    HardwareProfile profile = macProfile(model, osVersion);
    profile.osBuild = QString::fromLatin1(build);
    profile.processor = processor;
    profile.architecture = QStringLiteral("x86_64");
    profile.memoryBytes = gigabytes << 30;
    profile.graphics = graphics;
    return profile;
}

// Against macOS 26: a Mac of each verdict, and a model the catalog does not know.
inline QList<OverviewMac> verdictMacs()
{
    return {
        {"official", describedMac("iMac20,2", "15.7", "24G222", "Intel(R) Core(TM) i9-10910 CPU @ 3.60GHz", 32,
                                  {"AMD Radeon Pro 5500 XT"})},
        {"experimental", describedMac("MacBookPro11,3", "11.7", "20G817", "Intel(R) Core(TM) i7-4870HQ CPU @ 2.50GHz",
                                      16, {"Intel Iris Pro", "NVIDIA GeForce GT 750M"})},
        {"blocked", describedMac("MacBookPro15,1", "15.7", "24G222", "Intel(R) Core(TM) i7-8850H CPU @ 2.60GHz", 16,
                                 {"Intel UHD Graphics 630", "Radeon Pro 560X"})},
        {"unknown", macProfile("Mac99,99", "15.7")},
    };
}

// A Mac that sees every release of the catalog on the map (a 2013 MacBook Pro on High Sierra:
// four by Apple, four patched, Tahoe as a prerelease), and a model the catalog does not know.
inline QList<OverviewMac> mapMacs()
{
    return {
        {"all-releases",
         describedMac("MacBookPro11,3", "10.13.6", "17G14042", "Intel(R) Core(TM) i7-4870HQ CPU @ 2.50GHz", 16,
                      {"Intel Iris Pro", "NVIDIA GeForce GT 750M"})},
        {"unknown-model", macProfile("Mac99,99", "15.7")},
    };
}

// The program launched as the delegate launches it, reading `mac` as this Mac, in the chosen
// appearance, its first reading and assessment done.
struct LaunchedOverview
{
    LaunchedOverview(const HardwareProfile &mac, bool dark)
        : scope(dark ? AppearancePreference::Dark : AppearancePreference::Light)
        , setup(AppSetup::Engine::Shipped, mac)
        , delegate(
              setup.makePreferences(), [this] { return setup.services(); }, [] {})
    {
        delegate.applicationDidFinishLaunching();
        delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark : Preferences::Appearance::Light);
        setup.runJobs();
    }

    AppModel &model() { return *delegate.model(); }

    // Chooses the release `major` and lets its assessment finish.
    void target(double major)
    {
        model().setTarget(major);
        setup.runJobs();
    }

    // The main window at `size`, laid out.
    MainWindow &window(QSize size)
    {
        MainWindow *window = delegate.mainWindow()->window();
        window->resize(size);
        layOut(*window);
        return *window;
    }

    AppearanceScope scope;
    AppSetup setup;
    AppDelegate delegate;
};

} // namespace corbelan::testing
