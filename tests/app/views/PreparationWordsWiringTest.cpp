// What the preparation screens say about a connected drive, a recovery kit, the patcher package
// and Apple's installers, read where a person reads it, on the program as main() composes it over
// drives described as the disk utility describes them: a stick formatted as one FAT file system on
// the whole disk, an SSD with an MBR partition map and a stick with a GUID map. No line offers
// what the program would then refuse, and what was read is said as read.

#include "CaseName.h"
#include "app/views/CapturedDriveProgram.h"

#include "design/InteractiveControl.h"
#include "views/common/OfficialLinks.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan::testing {
namespace {

// The Mac the program reads: a MacBook Air (M2), which Apple supports, or a MacBook Pro of 2013,
// whose plan needs OpenCore while this version reviews no patcher package for it.
enum class Mac { Apple, OpenCore };

enum class Drive { None, FatStick, MbrSSD, GUIDStick };

// One line that must be on screen: the visible widget of that object name (a label's text, else
// its accessible name), or, without a name, any visible line; without a text, only its presence.
struct Line
{
    const char *object;
    const char *text;
};

struct WordsCase
{
    const char *name;
    Mac mac;
    Drive drive;
    // The program's kit for its plan is on the drive; the drive's volume has this much free.
    bool kitOnDrive;
    qint64 freeBytes;
    PreparationArea area;
    // Pressed in order, in the window or a sheet over it.
    QStringList presses;
    QList<Line> lines;
    // Words no visible line holds, and controls shown disabled.
    QStringList absent;
    QStringList disabled = {};
};

void PrintTo(const WordsCase &words, std::ostream *out)
{
    *out << words.name;
}

// Whether `widget` sits, at any depth, in `window` (a sheet is a window of its own).
bool within(const QWidget *widget, const QWidget &window)
{
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent == &window)
            return true;
    }
    return false;
}

// The window and the sheets over it that are on screen.
QList<QWidget *> shownWindows(QWidget &window)
{
    QList<QWidget *> shown{&window};
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != &window && top->isVisible() && within(top, window))
            shown << top;
    }
    return shown;
}

QList<QWidget *> shownWidgets(QWidget &window, const QString &name = {})
{
    QList<QWidget *> found;
    for (QWidget *top : shownWindows(window)) {
        for (QWidget *widget : top->findChildren<QWidget *>(name)) {
            if (widget->isVisible() && widget->window() == top)
                found << widget;
        }
    }
    return found;
}

QString wordsOf(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return label->text();
    return widget.accessibleName();
}

class PreparationWords : public ::testing::TestWithParam<WordsCase>
{
protected:
    // The program of the case with its drive checked and its area on screen.
    std::unique_ptr<ShownProgram> launch(const WordsCase &words)
    {
        const HardwareProfile mac = words.mac == Mac::OpenCore ? knownMac() : macProfile("Mac14,2", "13.6.7");
        if (words.drive == Drive::None)
            return std::make_unique<ShownProgram>(mac);
        auto program = std::make_unique<CapturedDriveProgram>(
            mac, usbtest::capturedDrives().at(static_cast<int>(words.drive) - 1), words.freeBytes);
        if (words.kitOnDrive)
            EXPECT_FALSE(program->writeKit().isEmpty()) << "the program made no kit for its plan";
        EXPECT_TRUE(program->press(QStringLiteral("usb-check"))) << "the recovery area offers no USB check";
        return program;
    }

    static bool press(ShownProgram &program, const QString &name)
    {
        for (QWidget *widget : shownWidgets(*program.window(), name)) {
            if (auto *control = qobject_cast<InteractiveControl *>(widget); control && control->isEnabled()) {
                control->activate();
                program.settle();
                return true;
            }
        }
        return false;
    }
};

TEST_P(PreparationWords, SaysWhatWasReadAndOffersOnlyWhatCanBeDone)
{
    const WordsCase &words = GetParam();
    const std::unique_ptr<ShownProgram> program = launch(words);
    ASSERT_TRUE(program->model().assessment());
    ASSERT_EQ(program->model().assessment()->requiresOpenCore(), words.mac == Mac::OpenCore);
    program->show(AppSection::Preparation, words.area);
    for (const QString &name : words.presses)
        ASSERT_TRUE(press(*program, name)) << "nothing to press named " << name.toStdString();

    QWidget &window = *program->window();
    QStringList all;
    for (const QWidget *widget : shownWidgets(window)) {
        if (qobject_cast<const QLabel *>(widget) || qobject_cast<const InteractiveControl *>(widget)
            || !widget->accessibleName().isEmpty())
            all << wordsOf(*widget);
    }
    for (const Line &line : words.lines) {
        const QString text = QString::fromUtf8(line.text ? line.text : "");
        if (!*line.object) {
            EXPECT_TRUE(all.contains(text)) << "no line reads: " << line.text << "\n" << all.join('\n').toStdString();
            continue;
        }
        const QList<QWidget *> named = shownWidgets(window, QString::fromLatin1(line.object));
        ASSERT_FALSE(named.isEmpty()) << line.object << " is not on screen";
        if (line.text)
            EXPECT_EQ(wordsOf(*named.first()), text) << line.object;
    }
    for (const QString &phrase : words.absent) {
        for (const QString &shown : all)
            EXPECT_FALSE(shown.contains(phrase)) << "\"" << phrase.toStdString() << "\" in: " << shown.toStdString();
    }
    for (const QString &name : words.disabled) {
        const QList<QWidget *> named = shownWidgets(window, name);
        ASSERT_FALSE(named.isEmpty()) << name.toStdString() << " is not on screen";
        EXPECT_FALSE(named.first()->isEnabled()) << name.toStdString();
    }
}

const PreparationArea kInstallation = PreparationArea::Installation;
const PreparationArea kRecovery = PreparationArea::Recovery;
constexpr qint64 kRoomy = 8'000'000'000;
const char *const kNoReviewed = OfficialLinks::noReviewedPatcherPackage;
const char *const kNoKitOutsideGUID =
    "Recovery kit: Not on this USB. Tessary adds a kit only to a USB with the GUID partition layout, so none can be "
    "added to this one.";
const QStringList kInvitations{"Add your plan and Tessary", "or add a recovery kit"};
const char *const kStepOutsideGUID =
    "OpenCore: Not checked · This USB doesn’t use the GUID partition layout and has no EFI partition for OpenCore.";

INSTANTIATE_TEST_SUITE_P(
    Screens, PreparationWords,
    ::testing::Values(
        // The layout was read: step 4 and the recovery card say what it is.
        WordsCase{"fat_stick_step_4_names_the_layout",
                  Mac::OpenCore,
                  Drive::FatStick,
                  false,
                  kRoomy,
                  kInstallation,
                  {},
                  {{"installation-finding-openCore", kStepOutsideGUID}},
                  {"could not be inspected"}},
        WordsCase{"mbr_ssd_step_4_names_the_layout",
                  Mac::OpenCore,
                  Drive::MbrSSD,
                  false,
                  kRoomy,
                  kInstallation,
                  {},
                  {{"installation-finding-openCore", kStepOutsideGUID}},
                  {"could not be inspected"}},
        WordsCase{"guid_stick_step_4_names_its_unmounted_efi",
                  Mac::OpenCore,
                  Drive::GUIDStick,
                  false,
                  kRoomy,
                  kInstallation,
                  {},
                  {{"installation-finding-openCore",
                    "OpenCore: Not checked · EFI partition found · unmounted. OpenCore files were not checked; this "
                    "does not mean they are missing. Follow the boot guide on the destination Mac: Option → EFI Boot → "
                    "Install macOS. Tessary never mounts EFI."}},
                  {"could not be inspected"}},
        WordsCase{"fat_stick_recovery_card_names_the_layout",
                  Mac::OpenCore,
                  Drive::FatStick,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"usb-row-openCore-disk4", "OpenCore on the USB’s EFI: Not checked. This USB doesn’t use the GUID "
                                              "partition layout and has no EFI partition for OpenCore."},
                   {"usb-note-disk4", "This USB doesn’t use the GUID partition layout a Mac installer USB needs. You "
                                      "can save the kit to a folder instead."}},
                  {"could not be inspected"}},
        // A drive whose layout takes no kit is invited to none.
        WordsCase{"fat_stick_invites_no_kit",
                  Mac::Apple,
                  Drive::FatStick,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"usb-row-kit-disk4", kNoKitOutsideGUID}},
                  kInvitations},
        WordsCase{"mbr_ssd_invites_no_kit",
                  Mac::Apple,
                  Drive::MbrSSD,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"usb-row-kit-disk5", kNoKitOutsideGUID}},
                  kInvitations},
        WordsCase{"guid_stick_is_invited_to_a_kit",
                  Mac::Apple,
                  Drive::GUIDStick,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"usb-row-kit-disk6",
                    "Recovery kit: Not on this USB. Add your plan and Tessary in their own folder. Nothing else "
                    "changes."},
                   {"", "Create the installer first, then inspect it here or add a recovery kit."},
                   {"usb-primary-disk6", nullptr}},
                  {"only to a USB with the GUID partition layout"}},
        // No reviewed package: nothing asks for a download that cannot be made; the release page is linked.
        WordsCase{"offline_recovery_points_to_the_release_page",
                  Mac::OpenCore,
                  Drive::None,
                  false,
                  kRoomy,
                  kInstallation,
                  {"installation-recovery-details"},
                  {{"installation-oclp-not-reviewed", "The OCLP package isn’t in the kit. No reviewed OpenCore Legacy "
                                                      "Patcher package is included in this version of Tessary, so none "
                                                      "can be downloaded and verified here. Get OCLP from its official "
                                                      "release page."},
                   {"installation-oclp-releases", nullptr}},
                  {"Get it in the card above first"}},
        WordsCase{"kit_row_points_to_the_release_page",
                  Mac::OpenCore,
                  Drive::GUIDStick,
                  true,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"usb-row-kit-disk6", "Recovery kit: Offline kit incomplete. Files verified · OCLP package missing "
                                         "or not verified for this target."},
                   {"usb-kit-no-reviewed-package-disk6", kNoReviewed},
                   {"usb-kit-oclp-releases-disk6", nullptr}},
                  {"Download it", "then add a fresh kit"}},
        WordsCase{"kit_row_outside_guid_points_to_the_release_page",
                  Mac::OpenCore,
                  Drive::FatStick,
                  true,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"usb-row-kit-disk4", "Recovery kit: Offline kit incomplete. Files verified · OCLP package missing "
                                         "or not verified for this target."},
                   {"usb-kit-oclp-releases-disk4", nullptr}},
                  {"Download it", "add a fresh kit"}},
        // The confirmation shows the one figure the copy checks, and says before the choice when
        // the volume has less. The panel asks for the copy without a figure: the one shown is the
        // one the controller works out and publishes afterwards.
        WordsCase{"small_drive_is_told_before_it_confirms",
                  Mac::Apple,
                  Drive::GUIDStick,
                  false,
                  700'000'000,
                  kRecovery,
                  {"usb-primary-disk6", "kit-confirm-details"},
                  {{"kit-confirm-space", "“TESSARY” has 700 MB free, and this copy needs 1 GB. Free up space on it and "
                                         "check the USB again, or save the kit to a folder instead."},
                   {"", "Needs about 1 GB free; 700 MB is available."}},
                  {"537", "536"},
                  {"kit-confirm-add"}},
        WordsCase{"the_controllers_space_figure_reaches_the_confirmation",
                  Mac::Apple,
                  Drive::GUIDStick,
                  false,
                  kRoomy,
                  kRecovery,
                  {"usb-primary-disk6", "kit-confirm-details"},
                  {{"", "Needs about 1 GB free; 8 GB is available."}, {"kit-confirm-add", nullptr}},
                  {"this copy needs", "537", "536"}},
        // Apple's list cannot be read on this system: the open options and the steps say why.
        WordsCase{"other_installer_options_say_why_they_are_empty",
                  Mac::OpenCore,
                  Drive::None,
                  false,
                  kRoomy,
                  kInstallation,
                  {"installer-check-again", "installation-alternates"},
                  {{"installer-options-none", "Apple’s full installers are listed and downloaded by macOS’s "
                                              "softwareupdate tool, which isn’t available on this system."},
                   {"installation-preparation-open", "These steps stay open until the installer is found on a USB; "
                                                     "then they can be folded here."}},
                  {}}),
    CaseName());

} // namespace
} // namespace corbelan::testing
