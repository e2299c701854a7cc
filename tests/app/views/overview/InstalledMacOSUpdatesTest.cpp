#include "views/overview/InstalledMacOSUpdates.h"

#include "LocaleScope.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/Spinner.h"
#include "views/common/OfficialLinks.h"
#include "views/overview/TwoToneLabel.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

const QList<Release> kReleases{{15, QStringLiteral("Sequoia")}, {14, QStringLiteral("Sonoma")}};
// Far enough back that the time is written with its date.
const QDateTime kChecked(QDate(2025, 2, 27), QTime(9, 5), Qt::LocalTime);

HardwareProfile profile(const char *version, const char *build)
{
    HardwareProfile made;
    if (version)
        made.osVersion = QString::fromLatin1(version);
    if (build)
        made.osBuild = QString::fromLatin1(build);
    return made;
}

MacOSUpdateStatus result(MacOSUpdateStatus::State state, const char *version = "14.5", const char *build = "23F79")
{
    MacOSUpdateStatus status;
    status.state = state;
    status.checkedAt = kChecked;
    if (version)
        status.installedVersion = QString::fromLatin1(version);
    if (build)
        status.installedBuild = QString::fromLatin1(build);
    return status;
}

AvailableMacOSUpdate update(const char *title, const char *version, const char *build)
{
    AvailableMacOSUpdate offered;
    offered.title = QString::fromLatin1(title);
    offered.version = QString::fromLatin1(version);
    if (build)
        offered.build = QString::fromLatin1(build);
    return offered;
}

class InstalledMacOSUpdatesTest : public ::testing::Test
{
protected:
    std::unique_ptr<InstalledMacOSUpdates> block(const HardwareProfile &shown, bool unsupported = false,
                                                 std::optional<Release> installed = Release{14, "Sonoma"})
    {
        InstalledMacOSUpdates::Actions actions;
        actions.check = [this](const std::optional<QString> &version, const std::optional<QString> &build) {
            checks.append(version.value_or("-") + QStringLiteral("/") + build.value_or("-"));
        };
        actions.openSoftwareUpdate = [this] { ++softwareUpdateOpened; };
        actions.openLink = [this](const QString &address) { opened.append(address); };
        return std::make_unique<InstalledMacOSUpdates>(shown, kReleases, installed, unsupported, actions);
    }

    // The texts of the result area, in order.
    static QStringList statusLines(const QWidget &shown)
    {
        QStringList lines;
        for (const QWidget *line : shown.findChildren<QWidget *>(QStringLiteral("overview-update-status"))) {
            if (const auto *label = qobject_cast<const QLabel *>(line))
                lines << label->text();
            else
                lines << line->accessibleName();
        }
        return lines;
    }

    testing::LocaleScope locale{"en_US"};
    QStringList checks;
    QStringList opened;
    int softwareUpdateOpened = 0;
};

TEST_F(InstalledMacOSUpdatesTest, InstalledLineNamesReleaseAndBuild)
{
    const auto withBuild = block(profile("14.5", "23F79"));
    auto *installed = withBuild->findChild<TwoToneLabel *>(QStringLiteral("overview-installed-version"));
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->plainText(), "Installed: macOS Sonoma 14.5 (23F79)");

    const auto withoutBuild = block(profile("14.5", nullptr));
    EXPECT_EQ(withoutBuild->findChild<TwoToneLabel *>(QStringLiteral("overview-installed-version"))->plainText(),
              "Installed: macOS Sonoma 14.5");

    const auto unknown = block(profile(nullptr, nullptr), false, std::nullopt);
    EXPECT_EQ(unknown->findChild<TwoToneLabel *>(QStringLiteral("overview-installed-version"))->plainText(),
              "Installed: macOS");
    EXPECT_EQ(unknown->findChild<NativeButton *>(QStringLiteral("overview-check-updates"))->title(),
              "Check for macOS Updates");
}

TEST_F(InstalledMacOSUpdatesTest, CheckAsksAboutTheInstalledSystem)
{
    const auto shown = block(profile("14.5", "23F79"));
    EXPECT_EQ(statusLines(*shown), QStringList{"Not checked yet. Tessary asks Software Update only when you click."});
    auto *check = shown->findChild<NativeButton *>(QStringLiteral("overview-check-updates"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->title(), "Check for Sonoma Updates");

    check->activate();
    EXPECT_EQ(checks, QStringList{"14.5/23F79"});
}

TEST_F(InstalledMacOSUpdatesTest, WhileCheckingOnlyTheNoteShows)
{
    const auto shown = block(profile("14.5", "23F79"));
    shown->show();
    shown->setCheckState({true, result(MacOSUpdateStatus::State::UpToDate), std::nullopt});

    auto *check = shown->findChild<NativeButton *>(QStringLiteral("overview-check-updates"));
    EXPECT_EQ(check->title(), "Checking…");
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(shown->findChild<Spinner *>()->isVisible());
    EXPECT_EQ(statusLines(*shown), QStringList{"Asking Software Update. This can take a minute and changes nothing."});
}

TEST_F(InstalledMacOSUpdatesTest, WithoutACheckTheButtonIsDisabled)
{
    InstalledMacOSUpdates shown(profile("14.5", "23F79"), kReleases, Release{14, "Sonoma"}, false, {});
    EXPECT_FALSE(shown.findChild<NativeButton *>(QStringLiteral("overview-check-updates"))->isEnabled());
}

TEST_F(InstalledMacOSUpdatesTest, ResultsOfAnotherSystemAreIgnored)
{
    const auto shown = block(profile("14.5", "23F79"));
    shown->setCheckState({false, result(MacOSUpdateStatus::State::UpToDate, "14.5", nullptr),
                          result(MacOSUpdateStatus::State::Unavailable, "14.4", "23E214")});
    EXPECT_EQ(statusLines(*shown), QStringList{"Not checked yet. Tessary asks Software Update only when you click."});
}

TEST_F(InstalledMacOSUpdatesTest, AFailureShowsAboveTheLastSuccessfulCheck)
{
    const auto shown = block(profile("14.5", "23F79"));
    shown->setCheckState(
        {false, result(MacOSUpdateStatus::State::UpToDate), result(MacOSUpdateStatus::State::Unavailable)});
    EXPECT_EQ(statusLines(*shown),
              (QStringList{"Software Update couldn’t check right now. Tried Feb 27, 2025, 9:05 AM.",
                           "Last successful check: Software Update has no macOS update for this Mac. "
                           "Checked Feb 27, 2025, 9:05 AM."}));
}

TEST_F(InstalledMacOSUpdatesTest, AStoredUnavailableResultUsesItsMessageWithoutPrefix)
{
    const auto shown = block(profile("14.5", "23F79"));
    MacOSUpdateStatus unavailable = result(MacOSUpdateStatus::State::Unavailable);
    shown->setCheckState({false, unavailable, std::nullopt});
    EXPECT_EQ(statusLines(*shown), QStringList{"Software Update couldn’t check. Tried Feb 27, 2025, 9:05 AM."});

    unavailable.message = QStringLiteral("The catalog could not be reached.");
    MacOSUpdateStatus failed = unavailable;
    shown->setCheckState({false, unavailable, failed});
    EXPECT_EQ(statusLines(*shown), (QStringList{"The catalog could not be reached. Tried Feb 27, 2025, 9:05 AM.",
                                                "The catalog could not be reached. Tried Feb 27, 2025, 9:05 AM."}));
}

TEST_F(InstalledMacOSUpdatesTest, AnOfferNamesTheInstalledMajorsUpdateAndLinksToSoftwareUpdate)
{
    const auto shown = block(profile("14.5", "23F79"));
    MacOSUpdateStatus available = result(MacOSUpdateStatus::State::UpdateAvailable);
    available.updates = {update("macOS Sequoia 15.3", "15.3", "24D60"),
                         update("macOS Sonoma 14.7.4", "14.7.4", "23H420")};
    shown->setCheckState({false, available, std::nullopt});

    EXPECT_EQ(statusLines(*shown), QStringList{"Software Update offers macOS Sonoma 14.7.4 (23H420) to this Mac. "
                                               "Checked Feb 27, 2025, 9:05 AM."});
    auto *softwareUpdate = shown->findChild<LinkButton *>(QStringLiteral("overview-open-software-update"));
    auto *guide = shown->findChild<LinkButton *>(QStringLiteral("overview-update-guide"));
    ASSERT_TRUE(softwareUpdate && guide);
    EXPECT_EQ(guide->title(), "Apple: Update macOS");
    EXPECT_EQ(shown->findChild<QWidget *>(QStringLiteral("overview-update-caveat")), nullptr);
    softwareUpdate->activate();
    guide->activate();
    EXPECT_EQ(softwareUpdateOpened, 1);
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(OfficialLinks::appleUpdate)});

    available.updates.clear();
    shown->setCheckState({false, available, std::nullopt});
    EXPECT_EQ(statusLines(*shown), QStringList{"Software Update offers a macOS update to this Mac. "
                                               "Checked Feb 27, 2025, 9:05 AM."});
}

TEST_F(InstalledMacOSUpdatesTest, AnOfferToAPatchedMacWarnsAndLinksToThePatchersNotes)
{
    const auto shown = block(profile("14.5", "23F79"), true);
    MacOSUpdateStatus available = result(MacOSUpdateStatus::State::UpdateAvailable);
    available.updates = {update("macOS Sonoma 14.7.4", "14.7.4", nullptr)};
    shown->setCheckState({false, available, std::nullopt});

    auto *caveat = shown->findChild<QLabel *>(QStringLiteral("overview-update-caveat"));
    ASSERT_NE(caveat, nullptr);
    EXPECT_TRUE(caveat->text().startsWith("This Mac runs macOS with OpenCore Legacy Patcher."));
    EXPECT_EQ(shown->findChild<QWidget *>(QStringLiteral("overview-open-software-update")), nullptr);
    auto *guide = shown->findChild<LinkButton *>(QStringLiteral("overview-update-guide"));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->title(), "Dortania: After Updating macOS");
    guide->activate();
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(OfficialLinks::oclpPostInstall)});
}

} // namespace
} // namespace corbelan
