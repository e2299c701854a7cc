/*
 * Checks the step card, the compact bar for the next step and the content of the guide sheet. The
 * card is examined through the object names it derives from its identifier, the bar through its
 * visibility and the callback its button reaches, and the sheet content through the route it takes
 * from a key. The bar's cases all start from recoveryInputs(), to which installerOnUSB() adds a
 * scanned drive.
 */
#include "views/preparation/InstallationCard.h"
#include "views/preparation/CompactActionBar.h"

#include "RecoveryTesting.h"

#include "design/NativeButton.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace testing;

TEST(InstallationCard, HeadingStatusAndContent)
{
    // Made without a parent: the card takes the widget into its own tree, as the lookup by name
    // below shows, and so deletes it.
    auto *content = new QLabel(QStringLiteral("Step details"));
    content->setObjectName(QStringLiteral("step-content"));
    const QString title = QStringLiteral("Make the installer USB with a title long enough to wrap onto a second line");
    InstallationCard card(12, QStringLiteral("externaldrive"), title, QStringLiteral("Not started"),
                          QStringLiteral("installation-usb"), content);
    EXPECT_EQ(card.objectName(), QStringLiteral("installation-usb"));
    auto *heading = card.findChild<QLabel *>(QStringLiteral("installation-usb-heading"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), QStringLiteral("12. ") + title);
    EXPECT_TRUE(heading->wordWrap());
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("installation-usb-status"))->text(),
              QStringLiteral("Not started"));
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("step-content")), content);

    // An unknown symbol leaves the badge; the card still builds.
    InstallationCard unknown(1, QStringLiteral("no.such.symbol"), QStringLiteral("Back up"), QString(),
                             QStringLiteral("installation-backup"), nullptr);
    // This card also has an empty status and no content widget, and its heading must still carry
    // the number.
    EXPECT_EQ(unknown.findChild<QLabel *>(QStringLiteral("installation-backup-heading"))->text(),
              QStringLiteral("1. Back up"));
}

PreparationInputs installerOnUSB(bool openCore)
{
    // The flag decides whether the plan needs OpenCore; the drive is the same either way, so the
    // two results differ in the plan alone.
    PreparationInputs in = recoveryInputs(openCore);
    in.recoveryUSB = scanOf({installerDrive()});
    return in;
}

TEST(CompactInstallationAction, ShowsTheNextStepOnlyWithAnInstallerOnUSB)
{
    int guide = 0;
    int openCoreSteps = 0;
    QWidget host;
    // The host is shown first because a child reports itself invisible as long as its parent is
    // hidden.
    host.show();
    const auto make = [&](const PreparationInputs &in) {
        auto bar = std::make_unique<CompactInstallationAction>(
            in, [&] { ++guide; }, [&] { ++openCoreSteps; }, &host);
        bar->show();
        return bar;
    };

    // Shown explicitly by the pane, the bar still stays hidden with nothing to show.
    EXPECT_FALSE(make(recoveryInputs(false))->isVisible());
    PreparationInputs onTarget = installerOnUSB(false);
    // The Mac already runs the target version, so the bar stays hidden although the drive holds an
    // installer.
    onTarget.assessment.currentOs = 15;
    EXPECT_FALSE(make(onTarget)->isVisible());

    // Declared after the host and so destroyed before it. In the reverse order the host would
    // delete its child and the pointer would delete it again.
    auto bar = make(installerOnUSB(false));
    EXPECT_TRUE(bar->isVisible());
    auto *install = bar->findChild<NativeButton *>(QStringLiteral("installation-next-install"));
    ASSERT_TRUE(install);
    EXPECT_EQ(install->title(), QStringLiteral("Next: Install macOS"));
    install->activate();
    EXPECT_EQ(guide, 1);

    PreparationInputs openCore = installerOnUSB(true);
    EXPECT_EQ(CompactInstallationAction::texts(openCore).status, QStringLiteral("Installer found · OpenCore needed"));
    bar = make(openCore);
    bar->findChild<NativeButton *>(QStringLiteral("installation-next-opencore"))->activate();
    EXPECT_EQ(openCoreSteps, 1);

    // Once the hand-off was completed for this drive, the next step is the installation.
    openCore.handoffReviewedFor = PreparationState(openCore).reviewKey();
    EXPECT_EQ(CompactInstallationAction::texts(openCore).identifier, QStringLiteral("installation-next-install"));
}

TEST(InstallationGuideSheet, NeedsAPlannerAndTakesTheRouteOfTheKey)
{
    const InstallationGuide &guides = InstallationGuide::shared();
    const QString key = InstallationGuide::routeKey(true, false, true, QStringLiteral("x86_64"), false);
    // Without an assessment there is no content, so the result has to be tested before it is used.
    EXPECT_FALSE(InstallationGuideSheetContent::make(std::nullopt, guides, key, false));
    const auto content = InstallationGuideSheetContent::make(recoveryInputs(true).assessment, guides, key, true);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->guide, guides.route(key));
    // Rules out that the comparison above passed merely because both sides were an empty route.
    EXPECT_FALSE(content->guide.title.isEmpty());
    EXPECT_TRUE(content->manual);
    EXPECT_TRUE(content->needsOpenCore);
    EXPECT_FALSE(content->missingExpanded || content->afterExpanded);
}

} // namespace
} // namespace corbelan
