// What the recovery area shows when the drives change under a kit job's outcome, through the
// composed program: the drive of a finished copy unplugged while another is listed, another drive
// given the same identifier, and two drives of which the person picks one.

#include "app/views/LiveWork.h"

#include "design/InteractiveControl.h"
#include "design/LinkButton.h"
#include "design/StatusChip.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "platform/VolumeWatching.h"
#include "views/downloads/RecoveryUSBPanel.h"
#include "views/preparation/PreparationPane.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

const QString kDrive = QStringLiteral("disk5");

// The program with a kit copied onto the tools volume of disk5 (picked in the panel) and the
// rescan after the copy answered.
struct CopiedKit
{
    CopiedKit()
    {
        live.show(AppSection::Preparation, PreparationArea::Recovery);
        pane = live.window()->findChild<PreparationPane *>();
        EXPECT_TRUE(pick(1));
        EXPECT_TRUE(live.copyKitFromThePanel());
        live.work.clock.release();
        EXPECT_TRUE(ProgramUnderTest::turnUntil([this] { return live.kitJob->ended(); }));
        live.program.settle();
        const std::optional<KitOperation> job = live.program.preflight().kitOperation();
        EXPECT_TRUE(job && job->result && std::holds_alternative<KitCopySuccess>(*job->result));
    }

    [[nodiscard]] bool pick(int index)
    {
        auto *picker = live.shown<QComboBox>(QStringLiteral("usb-drive-picker"));
        if (!picker || picker->count() <= index)
            return false;
        picker->setCurrentIndex(index);
        emit picker->activated(index);
        live.program.settle();
        return true;
    }

    // The drives connected now: the plain stick disk4, and on disk5 `replacement` (a plain drive of
    // that name) or, without one, nothing. The tools volume is gone either way.
    void changeDrives(const std::optional<QString> &replacement)
    {
        QStringList names{QStringLiteral("Stick A")};
        if (replacement)
            names << *replacement;
        live.program.connectDrives(names);
        live.program.mounts->mountList = QList<VolumeMount>{};
        QDir(live.toolsVolume->selection.mountPath).removeRecursively();
        live.program.volumes->send(
            VolumeEvent{VolumeEvent::Kind::Unmounted, live.toolsVolume->selection.mountPath, std::nullopt});
        live.program.timers->advance(PreflightModel::kVolumeSettleDelay);
        live.program.settle();
        layOut(*live.window());
        live.program.settle();
    }

    [[nodiscard]] QString chip() const
    {
        auto *chip = live.shown<StatusChip>(QStringLiteral("recovery-kit-state"));
        return chip ? chip->title() : QString();
    }
    [[nodiscard]] QString usbLine() const
    {
        auto *line = live.shown<QLabel>(QStringLiteral("recovery-usb-separate-state"));
        return line ? line->text() : QString();
    }
    // The widget named `name` shown inside the block of another drive's outcome, or anywhere else.
    [[nodiscard]] QWidget *inOtherDriveOutcome(const QString &name) const
    {
        auto *block = live.shown<QWidget>(QStringLiteral("usb-other-drive-outcome"));
        return block ? block->findChild<QWidget *>(name) : nullptr;
    }

    mutable LiveProgram live{LiveProgram::Drives::StickAndToolsVolume};
    PreparationPane *pane = nullptr;
};

// A finished copy's outcome stays with its drive: unplugged while another drive is listed, it is
// still told, as no longer connected and with nothing to open; a new drive under the old identifier
// starts clean and is offered its own actions.
TEST(DrivesChange, AKitOutcomeStaysWithItsOwnDrive)
{
    struct Row
    {
        const char *name;
        std::optional<QString> replacement;
    };
    const Row rows[] = {{"unplugged, another drive listed", std::nullopt},
                        {"another drive under the same identifier", QStringLiteral("Kingston DataTraveler")}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CopiedKit kit;
        ASSERT_NE(kit.live.shown<QWidget>(QStringLiteral("kit-completion")), nullptr) << "no copy to begin with";
        ASSERT_NE(kit.live.shown<QWidget>(QStringLiteral("kit-open-finder")), nullptr);

        kit.changeDrives(row.replacement);
        ASSERT_TRUE(kit.live.program.preflight().recoveryUSB());
        RecoveryUSBPanel *panel = kit.pane->findChild<RecoveryUSBPanel *>();
        ASSERT_NE(panel, nullptr);
        const std::optional<RecoveryUSBReport> shown = panel->shownDrive();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->name, row.replacement.value_or(QStringLiteral("Stick A")));
        // The outcome is told apart from the drive shown, as no longer connected.
        EXPECT_NE(kit.inOtherDriveOutcome(QStringLiteral("kit-completion")), nullptr);
        auto *gone = qobject_cast<QLabel *>(kit.inOtherDriveOutcome(QStringLiteral("kit-drive-gone")));
        ASSERT_NE(gone, nullptr);
        EXPECT_EQ(gone->text(), QStringLiteral("“TESSARY” is no longer connected. Connect it again to open or "
                                               "check the kit."));
        EXPECT_EQ(kit.live.shown<QWidget>(QStringLiteral("kit-open-finder")), nullptr)
            << "a folder of a drive that is gone is offered";
        // Nothing of the copy is said of the drive shown.
        EXPECT_EQ(kit.live.window()->findChildren<QWidget *>(QStringLiteral("kit-completion")).size(), 1);
        EXPECT_EQ(kit.live.shown<QWidget>(QStringLiteral("usb-details-") + kDrive) != nullptr,
                  row.replacement.has_value());
    }
}

// With two drives the area's chip and its USB line speak of the drive the panel shows, and the
// line names it; picking the other drive moves all three together.
TEST(DrivesChange, TheAreaDescribesTheDriveThePanelShows)
{
    CopiedKit kit;
    RecoveryUSBPanel *panel = kit.pane->findChild<RecoveryUSBPanel *>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->shownDrive()->id, kDrive);
    const QString chipOnKitDrive = kit.chip();
    EXPECT_TRUE(kit.usbLine().startsWith(QStringLiteral("USB “SanDisk Ultra”: Recovery kit")))
        << kit.usbLine().toStdString();
    EXPECT_NE(chipOnKitDrive, QStringLiteral("Not on USB"));

    // Back to the stick, which holds no kit yet.
    ASSERT_TRUE(kit.pick(0));
    ASSERT_EQ(panel->shownDrive()->id, QStringLiteral("disk4"));
    EXPECT_EQ(kit.usbLine().toStdString(), "USB “Stick A”: No recovery kit on it yet");
    EXPECT_EQ(kit.chip(), QStringLiteral("Not on USB"));

    // And to the kit's drive again.
    ASSERT_TRUE(kit.pick(1));
    EXPECT_EQ(kit.chip(), chipOnKitDrive);
    EXPECT_TRUE(kit.usbLine().startsWith(QStringLiteral("USB “SanDisk Ultra”: ")));
}

// A check of the kit whose drive then leaves says so under its line, beside the drive still listed.
TEST(DrivesChange, ACheckOfAKitWhoseDriveLeftSaysItIsNoLongerConnected)
{
    CopiedKit kit;
    auto *verify = kit.live.shown<InteractiveControl>(QStringLiteral("kit-verify-again"));
    ASSERT_NE(verify, nullptr);
    verify->activate();
    ProgramUnderTest::turn();
    ASSERT_TRUE(kit.live.program.preflight().kitOperation());
    ASSERT_EQ(kit.live.program.preflight().kitOperation()->kind, KitOperation::Kind::Verify);
    kit.live.program.settle();
    ASSERT_TRUE(kit.live.program.preflight().kitOperation()->result);

    kit.changeDrives(std::nullopt);
    auto *line = qobject_cast<QLabel *>(kit.inOtherDriveOutcome(QStringLiteral("kit-drive-gone")));
    ASSERT_NE(line, nullptr) << "the check's outcome does not say its drive is gone";
    EXPECT_EQ(line->text().toStdString(),
              "“TESSARY” is no longer connected. Connect it again to open or check the kit.");
    EXPECT_NE(kit.inOtherDriveOutcome(QStringLiteral("kit-result")), nullptr);
}

// A check of the drives, asked for from the keyboard or by a drive plugged in, keeps the panel and
// the drive it shows while it runs, marked as being checked; the focus stays on a control of the
// panel, and "Check Again" has it back once the answer comes.
TEST(DrivesChange, ACheckKeepsThePanelAndItsFocus)
{
    struct Row
    {
        const char *name;
        bool fromTheKeyboard;
    };
    for (const Row row : {Row{"Check Again pressed", true}, Row{"a drive plugged in", false}}) {
        SCOPED_TRACE(row.name);
        LiveProgram live(LiveProgram::Drives::StickAndToolsVolume);
        live.show(AppSection::Preparation, PreparationArea::Recovery);
        auto *panel = live.window()->findChild<RecoveryUSBPanel *>();
        ASSERT_NE(panel, nullptr);
        auto *check = live.shown<InteractiveControl>(QStringLiteral("usb-check-again"));
        ASSERT_NE(check, nullptr);
        check->setFocus(Qt::TabFocusReason);
        if (row.fromTheKeyboard) {
            QTest::keyClick(check, Qt::Key_Space);
        } else {
            live.program.volumes->send(
                VolumeEvent{VolumeEvent::Kind::Mounted, QStringLiteral("/media/B"), std::nullopt});
            live.program.timers->advance(PreflightModel::kVolumeSettleDelay);
        }
        ProgramUnderTest::turn();
        ProgramUnderTest::turn();
        ASSERT_TRUE(live.program.preflight().verifyingRecoveryUSB());
        EXPECT_EQ(live.window()->findChild<RecoveryUSBPanel *>(), panel)
            << "the panel went while the drives are checked";
        EXPECT_NE(live.shown<QWidget>(QStringLiteral("usb-details-disk4")), nullptr) << "the drive view went";
        auto *checking = live.shown<LinkButton>(QStringLiteral("usb-check-again"));
        ASSERT_NE(checking, nullptr);
        EXPECT_EQ(checking->title().toStdString(), "Checking…");
        EXPECT_FALSE(checking->isEnabled());
        QWidget *focused = live.window()->focusWidget();
        EXPECT_TRUE(focused && panel->isAncestorOf(focused)
                    && (qobject_cast<InteractiveControl *>(focused) || qobject_cast<QComboBox *>(focused))
                    && focused->isEnabled())
            << "the focus is on " << (focused ? focused->objectName().toStdString() : std::string("nothing"));

        live.program.settle();
        ProgramUnderTest::turn();
        auto *again = live.shown<InteractiveControl>(QStringLiteral("usb-check-again"));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->isEnabled());
        EXPECT_EQ(live.window()->focusWidget(), again);
    }
}

} // namespace
} // namespace corbelan::testing
