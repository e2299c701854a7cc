/*
 * Checks the small controls that the preparation panes share: the review and USB buttons, the USB
 * finding lines, the area rail and the links to other installer versions. The tests build a
 * control from plain inputs, press it through activate() and look at what its callback or the view
 * state received. A button shows the inputs as they were when it was built, so a test builds a new
 * one after changing them.
 */
#include "views/preparation/PaneActions.h"

#include "PaneTesting.h"
#include "app/design/DesignTesting.h"
#include "design/Backdrop.h"

#include "design/LinkButton.h"
#include "design/NativeButton.h"

#include <QApplication>
#include <QHBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan {
namespace {

using testing::paneInputs;
using AreaState = PreparationState::AreaState;

TEST(PaneActions, TheReviewButtonTogglesUnderTheCurrentKey)
{
    PreparationInputs in = paneInputs(QStringLiteral("official"), false);
    in.recoveryUSB = testing::scanOf({testing::installerDrive()});
    PaneActions actions;
    // Writes the result straight back into the inputs, as a model would, so the next button built
    // from them sees the previous press.
    actions.setInstallationReviewed = [&in](const std::optional<QString> &key) { in.installationReviewedFor = key; };
    const QString key = PreparationState(in).reviewKey();
    // Builds a new button for every press. Since it captures the inputs by reference, it acts on
    // their present state, including a key stored by the press before.
    const auto press = [&] {
        const std::unique_ptr<NativeButton> button(PaneControls::reviewButton(in, actions));
        EXPECT_TRUE(button->isEnabled());
        button->activate();
    };
    press();
    EXPECT_EQ(in.installationReviewedFor, key);
    std::unique_ptr<NativeButton> button(PaneControls::reviewButton(in, actions));
    EXPECT_EQ(button->title(), QStringLiteral("Guidance Reviewed ✓"));
    press();
    EXPECT_EQ(in.installationReviewedFor, std::nullopt);

    // A new installer creation voids the review without erasing it; pressing stores the new key.
    press();
    // Changes the review key while the stored one stays as it was. Whether a press stores or
    // clears depends on the stored key matching the current one, not on a key being present, so
    // the next press replaces the old key instead of removing it.
    in.installerCreationRevision = 7;
    button.reset(PaneControls::reviewButton(in, actions));
    EXPECT_EQ(button->title(), QStringLiteral("Mark Guidance Reviewed"));
    EXPECT_EQ(in.installationReviewedFor, key);
    press();
    EXPECT_EQ(in.installationReviewedFor, PreparationState(in).reviewKey());
    EXPECT_NE(in.installationReviewedFor, key);
}

TEST(PaneActions, ChooseUSBNeedsAHostInstaller)
{
    PreparationInputs in = paneInputs(QStringLiteral("official"), false);
    QList<QString> prepared;
    PaneActions actions;
    actions.prepareAppleInstallerUSB = [&prepared](const LocalInstaller &installer) {
        prepared << installer.version.value_or(QString());
    };
    std::unique_ptr<NativeButton> button(PaneControls::chooseUSBButton(in, actions));
    EXPECT_EQ(button->title(), QStringLiteral("Choose USB…"));
    EXPECT_FALSE(button->isEnabled());
    // Activating a disabled button must do nothing, so the callback may not run even when it is
    // pressed from code.
    button->activate();
    EXPECT_TRUE(prepared.isEmpty());

    // An installer of another major does not count.
    in.installers = {testing::localInstaller(QStringLiteral("14.7"), 14'000'000'000),
                     testing::localInstaller(QStringLiteral("15.6"), 15'000'000'000)};
    // The 14.7 installer comes first in the list, yet 15.6 is the one handed over. The button
    // picks by the target's major version and not by position.
    button.reset(PaneControls::chooseUSBButton(in, actions));
    EXPECT_TRUE(button->isEnabled());
    button->activate();
    EXPECT_EQ(prepared, QList<QString>{QStringLiteral("15.6")});
}

TEST(PaneActions, FindingLinesFollowTheSummaryRows)
{
    RecoveryUSBSummary summary;
    summary.rows = {{USBSummaryRow::Kind::Installer, QStringLiteral("Installer"), QStringLiteral("Sequoia"),
                     QStringLiteral("d1"), Tone::Positive},
                    {USBSummaryRow::Kind::Kit, QStringLiteral("Recovery kit"), QStringLiteral("Missing"),
                     QStringLiteral("d2"), Tone::Caution},
                    {USBSummaryRow::Kind::OpenCore, QStringLiteral("OpenCore"), QStringLiteral("Unknown"),
                     QStringLiteral("EFI not mounted"), Tone::Caution}};
    // An unknown finding rewrites its row: the value "Unknown" becomes "Not checked", the detail
    // "EFI not mounted" is appended, and the tone drops from Caution to Neutral. The other rows
    // keep their tone and lose their detail, so "d1" does not show.
    summary.openCore = USBOpenCoreFinding::unknown(false);
    QList<Fact> lines = PaneControls::usbFindingLines(summary);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], Fact(QStringLiteral("Installer: Sequoia"), false,
                             QStringLiteral("installation-finding-installer"), Tone::Positive));
    EXPECT_EQ(lines[1].id, QStringLiteral("installation-finding-kit"));
    EXPECT_EQ(lines[2], Fact(QStringLiteral("OpenCore: Not checked · EFI not mounted"), false,
                             QStringLiteral("installation-finding-openCore"), Tone::Neutral));

    // Any other finding shows the row as it is.
    summary.openCore = USBOpenCoreFinding::missing(true);
    // The row itself has not changed, only the finding. The rewording thus follows the finding and
    // not the word "Unknown" in the row, which now appears as written, with its Caution tone and
    // without its detail.
    lines = PaneControls::usbFindingLines(summary);
    EXPECT_EQ(lines[2], Fact(QStringLiteral("OpenCore: Unknown"), false,
                             QStringLiteral("installation-finding-openCore"), Tone::Caution));
}

TEST(PaneActions, TheRailSpeaksTitleStateAndSelection)
{
    // The spoken name joins title, state and, for the chosen step alone, "selected". It uses the
    // full title "Apps & Devices", while the rail's own name for that area is the shorter "Apps".
    EXPECT_EQ(PaneControls::railAccessibleName(PreparationArea::Installation, AreaState::FilesFound, true),
              QStringLiteral("Installation, Files found, selected"));
    EXPECT_EQ(PaneControls::railAccessibleName(PreparationArea::Apps, AreaState::ReviewNeeded, false),
              QStringLiteral("Apps & Devices, Review needed"));
    EXPECT_EQ(PaneControls::railName(PreparationArea::Apps), QStringLiteral("Apps"));
    int pressed = 0;
    const AreaRailItem item(PreparationArea::Installation, AreaState::FilesFound, true, [&pressed] { ++pressed; });
    EXPECT_EQ(item.objectName(), QStringLiteral("prep-area-installation"));
    EXPECT_EQ(item.accessibleName(), QStringLiteral("Installation, Files found, selected"));
    const_cast<AreaRailItem &>(item).activate();
    EXPECT_EQ(pressed, 1);
    EXPECT_GE(item.sizeHint().height(), 36);
}

// The step with the keyboard focus and the chosen step look different: the focus ring runs inside
// the frame, so only the chosen step has the accent outline, in both appearances.
TEST(PaneActions, TheFocusedStepDoesNotLookChosen)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        testing::AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        // Owns the layout and the steps created below, so the raw pointers stay valid until the
        // end of this round and need no delete.
        Backdrop window;
        auto *layout = new QHBoxLayout(&window);
        const auto step = [&](bool chosen) {
            auto *item = new AreaRailItem(
                PreparationArea::Storage, AreaState::ReviewNeeded, chosen, [] {}, &window);
            // A fixed size keeps the layout from stretching the steps differently. The pixel and
            // image comparisons below need steps of the same shape.
            item->setFixedSize(item->sizeHint().width() + 24, item->sizeHint().height());
            layout->addWidget(item);
            return item;
        };
        AreaRailItem *plain = step(false);
        AreaRailItem *chosen = step(true);
        AreaRailItem *focused = step(false);
        window.show();
        // A widget gets the keyboard focus only in the active window, so this has to come before
        // setFocus. The assertion below stops the test if the focus did not arrive, since the
        // comparisons would then prove nothing.
        QApplication::setActiveWindow(&window);
        focused->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focused->hasFocus());

        // The outline, half way down the leading edge.
        const auto outline = [](AreaRailItem *item) { return testing::rendered(*item).pixel(0, item->height() / 2); };
        EXPECT_NE(outline(chosen), outline(plain));
        EXPECT_EQ(outline(focused), outline(plain));
        // Compares whole images, because the edge pixel must be the same for both steps. Together
        // the checks say that the focus is drawn, but not on the outline.
        EXPECT_NE(testing::rendered(*focused), testing::rendered(*plain)) << "the focus shows";
    }
}

TEST(PaneActions, AlternativeInstallerLinksPickTheirVersion)
{
    PreparationViewState view;
    const std::unique_ptr<QWidget> links(
        PaneControls::alternativeInstallerLinks({testing::appleInstaller(QStringLiteral("15.6.1"), 14'900'000'000),
                                                 testing::appleInstaller(QStringLiteral("15.5"), 14'700'000'000)},
                                                view, {}));
    // The object name ends in the version, which is how one link among several is found. Sizes are
    // decimal, so 14'700'000'000 bytes read as 14.7 GB.
    auto *older = links->findChild<LinkButton *>(QStringLiteral("installer-version-15.5"));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->title(), QStringLiteral("macOS 15.5 · 14.7 GB"));
    older->activate();
    EXPECT_EQ(view.selectedAppleVersion, QStringLiteral("15.5"));
}

} // namespace
} // namespace corbelan
