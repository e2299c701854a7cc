/*
 * Checks what InstallerUSBWorkspace shows for given readings and which actions its controls call.
 * Each test builds a Readings value, constructs the page with actions that record their calls in
 * local variables, then finds widgets by object name and activates them. Later states are reached
 * by changing the same Readings and passing it to setReadings, so a step depends on the values the
 * steps before it left behind. A widget counts as present only when it is visible to the page.
 */
#include "views/usb/InstallerUSBWorkspace.h"
#include "app/views/usb/UsbTesting.h"
#include "design/DisclosureButton.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"

namespace corbelan::testing {
namespace {

using Readings = InstallerUSBWorkspace::Readings;

AppleFullInstaller apple(const char *version)
{
    AppleFullInstaller installer;
    installer.title = QStringLiteral("macOS Sonoma");
    installer.version = QString::fromLatin1(version);
    installer.build = installer.version;
    return installer;
}

// The path is derived from the name: "Install macOS Sonoma" becomes "/Applications/Install macOS
// Sonoma.app".
LocalInstaller local(const char *name, const char *version)
{
    LocalInstaller installer;
    installer.name = QString::fromLatin1(name);
    installer.path = QStringLiteral("/Applications/") + installer.name + QStringLiteral(".app");
    installer.version = QString::fromLatin1(version);
    return installer;
}

Readings sonoma()
{
    Readings readings;
    readings.targetName = QStringLiteral("Sonoma");
    readings.target = 14;
    return readings;
}

TEST(InstallerUSBWorkspace, MatchingUSBHidesTheChoiceUntilRecreate)
{
    Readings readings = sonoma();
    // The drive's own installerName is "Sequoia", so the expected "Existing macOS Sonoma installer
    // USB" can only come from targetName.
    readings.matchingInstallerUSB = usbDrive();
    readings.installers = {local("Install macOS Sonoma", "14.6")};
    int continued = 0;
    // The actions left empty belong to controls this test does not activate; expanding the
    // recreate section is read from the page itself.
    InstallerUSBWorkspace page(readings,
                               {.chooseUSB = {},
                                .fetchAppleInstaller = {},
                                .checkAppleInstallers = {},
                                .rescanLocalInstallers = {},
                                .continueWithUSB = [&] { ++continued; },
                                .openLink = {}},
                               {});
    EXPECT_EQ(labelText(page, QStringLiteral("usb-workspace-existing")),
              QStringLiteral("Existing macOS Sonoma installer USB"));
    EXPECT_TRUE(shownTexts(page).contains(QStringLiteral("SanDisk Ultra · disk4")));
    // The readings do hold a matching local installer, so its absence here means the choice is
    // hidden, not that there is nothing to choose.
    EXPECT_FALSE(has(page, QStringLiteral("usb-local-installer")));
    shown<NativeButton>(page, QStringLiteral("usb-workspace-continue"))->activate();
    EXPECT_EQ(continued, 1);

    shown<DisclosureButton>(page, QStringLiteral("usb-workspace-recreate"))->activate();
    EXPECT_TRUE(page.recreateExpanded());
    EXPECT_TRUE(has(page, QStringLiteral("usb-workspace-existing")));
    EXPECT_EQ(labelText(page, QStringLiteral("usb-local-installer")),
              QStringLiteral("Install macOS Sonoma · Installer in Applications"));
}

TEST(InstallerUSBWorkspace, InstallerChoiceOrder)
{
    // The actions capture these lists by reference; declared before the page, they outlive it.
    QList<LocalInstaller> chosen;
    QList<AppleFullInstaller> fetched;
    const InstallerUSBWorkspace::Actions actions{
        .chooseUSB = [&](const LocalInstaller &installer) { chosen << installer; },
        .fetchAppleInstaller = [&](const AppleFullInstaller &installer) { fetched << installer; },
        .checkAppleInstallers = [] {},
        .rescanLocalInstallers = [] {},
        .continueWithUSB = {},
        .openLink = {}};

    // Without a matching USB, a scan in progress comes first.
    Readings readings = sonoma();
    readings.verifyingRecoveryUSB = true;
    // An installer is already available during the scan, so the checking label is not just the
    // result of having nothing to offer.
    readings.installers = {local("Install macOS Sonoma", "14.6")};
    InstallerUSBWorkspace page(readings, actions, {});
    EXPECT_EQ(labelText(page, QStringLiteral("usb-workspace-checking")), QStringLiteral("Checking connected USBs…"));

    // The installer in Applications before Apple's list.
    readings.verifyingRecoveryUSB = false;
    // The older version stands first, so taking the first entry of the list would give the wrong
    // offer in the later step that reuses it.
    readings.appleInstallers = QList<AppleFullInstaller>{apple("14.9"), apple("14.10")};
    page.setReadings(readings);
    EXPECT_TRUE(has(page, QStringLiteral("usb-local-installer")));
    EXPECT_FALSE(has(page, QStringLiteral("usb-workspace-download")));
    shown<NativeButton>(page, QStringLiteral("usb-workspace-choose"))->activate();
    // ASSERT rather than EXPECT, because first() must not be called on an empty list.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().version, QStringLiteral("14.6"));

    // Apple's newest: 14.10 before 14.9.
    readings.installers = {local("Install macOS Ventura", "13.7")};
    // Version 13.7 does not fit target 14, so the local installer drops out and the offer comes
    // from Apple's list set earlier.
    page.setReadings(readings);
    // Compared as text, "14.9" would sort after "14.10"; the minor number has to be compared as a
    // number, 10 against 9.
    EXPECT_EQ(labelText(page, QStringLiteral("usb-apple-offer")), QStringLiteral("Apple offers macOS 14.10"));
    shown<NativeButton>(page, QStringLiteral("usb-workspace-download"))->activate();
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(fetched.first().version, QStringLiteral("14.10"));

    // While fetching: the download and "Check Again" are off.
    readings.fetchingAppleInstaller = true;
    page.setReadings(readings);
    EXPECT_EQ(shown<NativeButton>(page, QStringLiteral("usb-workspace-download"))->title(),
              QStringLiteral("Downloading…"));
    EXPECT_FALSE(enabled(page, QStringLiteral("usb-workspace-download")));
    EXPECT_FALSE(enabled(page, QStringLiteral("usb-workspace-check-apple")));

    // Nothing for the target: a list says so, a list being loaded says it is loading, and a list
    // that failed to load shows only its error, never "Loading…".
    readings.fetchingAppleInstaller = false;
    // An optional holding an empty list means loaded with nothing in it; reset() below means there
    // is no list at all. The two lead to different texts.
    readings.appleInstallers = QList<AppleFullInstaller>{};
    // The error stays set through the next three states, which shows that a list or a running
    // check still gets its own text beside it.
    readings.appleInstallerError = QStringLiteral("Software Update isn’t available on this system.");
    page.setReadings(readings);
    EXPECT_EQ(labelText(page, QStringLiteral("usb-installer-availability")),
              QStringLiteral("Apple’s current list has no matching installer for this Mac."));
    readings.appleInstallers.reset();
    readings.checkingAppleInstallers = true;
    page.setReadings(readings);
    EXPECT_EQ(labelText(page, QStringLiteral("usb-installer-availability")),
              QStringLiteral("Loading Apple’s installers for this preparation Mac…"));
    readings.checkingAppleInstallers = false;
    page.setReadings(readings);
    EXPECT_FALSE(has(page, QStringLiteral("usb-installer-availability")));
    EXPECT_EQ(labelText(page, QStringLiteral("usb-workspace-apple-error")), *readings.appleInstallerError);
}

TEST(InstallerUSBWorkspace, LinksFollowThePlan)
{
    QStringList opened;
    Readings readings = sonoma();
    InstallerUSBWorkspace page(readings,
                               {.chooseUSB = {},
                                .fetchAppleInstaller = {},
                                .checkAppleInstallers = {},
                                .rescanLocalInstallers = {},
                                .continueWithUSB = {},
                                .openLink = [&](const QString &address) { opened << address; }},
                               {});
    // Without requiresOpenCore the patcher link is absent; the same page gains it after
    // setReadings.
    EXPECT_FALSE(has(page, QStringLiteral("usb-acquisition-oclp")));
    readings.requiresOpenCore = true;
    page.setReadings(readings);
    shown<LinkButton>(page, QStringLiteral("usb-acquisition-apple"))->activate();
    shown<LinkButton>(page, QStringLiteral("usb-acquisition-oclp"))->activate();
    // Comparing the whole list checks the order of the two activations and that each opened
    // exactly one address.
    EXPECT_EQ(opened, QStringList({QString::fromLatin1(InstallerUSBWorkspace::kAppleOptions),
                                   QString::fromLatin1(InstallerUSBWorkspace::kPatcherInstaller)}));
}

} // namespace
} // namespace corbelan::testing
