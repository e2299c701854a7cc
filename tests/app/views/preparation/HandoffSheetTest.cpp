/*
 * Checks the installation guide's sheet on two routes: which notices it derives from its inputs,
 * what it builds, and where its links lead. The static notices() is compared first, without a
 * window; then a sheet is made from the same inputs, and its controls are found by object name and
 * activated in code. Help topics and opened addresses are caught in local lists, so the tests can
 * compare what would have been opened.
 */
#include "views/preparation/HandoffSheet.h"

#include "HandoffTesting.h"
#include "PreparationTesting.h"

#include "design/DisclosureButton.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"

#include <QCoreApplication>
#include <QLabel>
#include <QUrl>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::appleUpgradeHandoff;
using testing::installerDrive;
using testing::patcherHandoff;
using testing::preparationAssessment;
using testing::scanOf;

// A fact without an identifier becomes an empty string instead of being skipped, so an unexpected
// anonymous fact still makes a comparison fail.
QStringList ids(const QList<Fact> &facts)
{
    QStringList out;
    for (const Fact &fact : facts)
        out << fact.id.value_or(QString());
    return out;
}

TEST(HandoffSheet, AppleUpgradeRoute)
{
    HandoffInputs in = appleUpgradeHandoff();
    EXPECT_TRUE(InstallationHandoffSheet::notices(in).isEmpty()) << "no USB needed on the Apple update route";
    // With manual set, the single notice is the fixture's crossMacUpdate text. Its crossMac text,
    // which speaks of the USB, must not appear on this route.
    in.manual = true;
    EXPECT_EQ(InstallationHandoffSheet::notices(in),
              QList<Fact>{Fact(QStringLiteral("Run this on the other Mac."), false,
                               QStringLiteral("installation-guide-destination"), Tone::Info)});

    QStringList topics;
    InstallationHandoffSheet sheet(
        in, [&topics](const QString &topic) { topics << topic; }, nullptr);
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.objectName(), "installation-handoff-guide");
    EXPECT_EQ(sheet.windowTitle(), "Upgrade macOS Sequoia");
    EXPECT_NE(sheet.findChild<QWidget *>(QStringLiteral("installation-guide-step-2")), nullptr);
    // The accessible name joins number, title and detail: the second step of guideRoute() is
    // "Choose the disk" with "Macintosh HD.".
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("installation-guide-step-2"))->accessibleName(),
              "2. Choose the disk. Macintosh HD.");
    EXPECT_NE(sheet.findChild<QLabel *>(QStringLiteral("installation-guide-restarts")), nullptr);

    auto *missing = sheet.findChild<DisclosureButton *>(QStringLiteral("installation-guide-missing"));
    EXPECT_EQ(missing->title(), "Update not offered?");
    missing->activate();
    auto *help = sheet.findChild<LinkButton *>(QStringLiteral("installation-guide-help-in-app"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title(), "Software Update Help");
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("installation-guide-troubleshooting")), nullptr)
        << "without help steps the route's missing text shows instead";
    // A widget that was never shown is invisible anyway, so without this call the isVisible()
    // check after the activation would prove nothing.
    sheet.show();
    help->activate();
    EXPECT_FALSE(sheet.isVisible()) << "the sheet closes before the help opens";
    EXPECT_EQ(topics, QStringList{"ota"});
}

TEST(HandoffSheet, PatcherRoute)
{
    HandoffInputs in = patcherHandoff();
    EXPECT_EQ(ids(InstallationHandoffSheet::notices(in)),
              (QStringList{"installation-guide-usb-needed", "installation-guide-opencore-status"}));

    // The scanned drive removes the notice that a USB is needed, while its missing OpenCore files
    // keep the status notice and change its wording.
    RecoveryUSBReport missing = installerDrive();
    missing.openCoreFiles = USBEvidence::Missing;
    in.recoveryUSB = scanOf({missing});
    QList<Fact> facts = InstallationHandoffSheet::notices(in);
    EXPECT_EQ(ids(facts), QStringList{"installation-guide-opencore-status"}) << "a matching drive was scanned";
    EXPECT_TRUE(facts.first().text.startsWith(QStringLiteral("OpenCore files not found in the readable EFI.")));
    RecoveryUSBReport ready = installerDrive();
    ready.openCoreFiles = USBEvidence::Found;
    in.recoveryUSB = scanOf({ready});
    EXPECT_EQ(InstallationHandoffSheet::notices(in).last().text,
              "OpenCore files found. Target configuration is not verified; boot has not been tested.");

    QStringList opened;
    ExternalLink::setOpener([&opened](const QUrl &url) { opened << url.toString(); });
    QStringList topics;
    InstallationHandoffSheet sheet(
        in, [&topics](const QString &topic) { topics << topic; }, nullptr);
    EXPECT_EQ(sheet.windowTitle(), "Install macOS Sequoia");
    sheet.findChild<LinkButton *>(QStringLiteral("installation-guide-official"))->activate();
    EXPECT_EQ(opened, QStringList{"https://support.apple.com/en-us/108382"});

    sheet.findChild<DisclosureButton *>(QStringLiteral("installation-guide-missing"))->activate();
    EXPECT_NE(sheet.findChild<QWidget *>(QStringLiteral("installation-guide-help-1")), nullptr);
    auto *troubleshooting = sheet.findChild<LinkButton *>(QStringLiteral("installation-guide-troubleshooting"));
    ASSERT_NE(troubleshooting, nullptr);
    // The fixture gives this link an http address and the official one https, so the list must
    // still hold just the one address opened before.
    troubleshooting->activate();
    EXPECT_EQ(opened.size(), 1) << "an http link does nothing";

    sheet.findChild<DisclosureButton *>(QStringLiteral("installation-guide-after"))->activate();
    bool rootPatchNote = false;
    // The note is looked for by its opening words among all labels. The flag is or-ed, so a later
    // label that does not match cannot clear it.
    for (QLabel *label : sheet.findChildren<QLabel *>())
        rootPatchNote = rootPatchNote || label->text().startsWith(QStringLiteral("Root patches can need"));
    EXPECT_TRUE(rootPatchNote);

    // Only the key changes; the guide's texts and the callback given to the constructor stay as
    // they were. The new key alone makes "ota" the reported topic.
    in.routeKey = QStringLiteral("appleUpgrade");
    sheet.setInputs(in);
    auto *help = sheet.findChild<LinkButton *>(QStringLiteral("installation-guide-help-in-app"));
    ASSERT_NE(help, nullptr) << "the disclosures stay open across a redraw";
    help->activate();
    EXPECT_EQ(topics, QStringList{"ota"}) << "the route in force when pressed decides the topic";
    // The opener refers to the local list of this test, so it must not outlive it: a link
    // activated later would write to a destroyed object.
    ExternalLink::setOpener({});
}

} // namespace
} // namespace corbelan
