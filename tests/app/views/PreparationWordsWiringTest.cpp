// What the preparation screens say about a connected drive, a recovery kit, the patcher package
// and Apple's installers, read where a person reads it, on the program as main() composes it over
// drives described as the disk utility describes them: a stick formatted as one FAT file system on
// the whole disk, an SSD with an MBR partition map and a stick with a GUID map. No line offers
// what the program would then refuse, and what was read is said as read.

#include "CaseName.h"
#include "app/views/CapturedDriveProgram.h"

#include "design/InteractiveControl.h"
#include "design/StatusChip.h"
#include "system/PreparationScanner.h"
#include "views/common/OfficialLinks.h"
#include "views/usb/ConnectedUSBCard.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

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
    // The program's kit for its plan is on the drive; the drive's volume has this much free
    // (none: its free space could not be read).
    bool kitOnDrive;
    std::optional<qint64> freeBytes;
    PreparationArea area;
    // Pressed in order, in the window or a sheet over it.
    QStringList presses;
    QList<Line> lines;
    // Words no visible line holds, and controls shown disabled.
    QStringList absent;
    QStringList disabled = {};
    DriveReading reading = DriveReading::AsCaptured;
    // The section read, when not Preparation (its area then unused).
    AppSection section = AppSection::Preparation;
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

// Presses the enabled control of that name in the window or a sheet over it; false when none.
bool press(ShownProgram &program, const QString &name)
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

// Every visible line of the window and the sheets over it.
QStringList shownWords(QWidget &window)
{
    QStringList all;
    for (const QWidget *widget : shownWidgets(window)) {
        if (qobject_cast<const QLabel *>(widget) || qobject_cast<const InteractiveControl *>(widget)
            || !widget->accessibleName().isEmpty())
            all << wordsOf(*widget);
    }
    return all;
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
            mac, usbtest::capturedDrives().at(static_cast<int>(words.drive) - 1), words.freeBytes, words.reading);
        if (words.kitOnDrive) {
            EXPECT_FALSE(program->writeKit().isEmpty()) << "the program made no kit for its plan";
        }
        EXPECT_TRUE(program->press(QStringLiteral("usb-check"))) << "the recovery area offers no USB check";
        return program;
    }
};

TEST_P(PreparationWords, SaysWhatWasReadAndOffersOnlyWhatCanBeDone)
{
    const WordsCase &words = GetParam();
    const std::unique_ptr<ShownProgram> program = launch(words);
    ASSERT_TRUE(program->model().assessment());
    ASSERT_EQ(program->model().assessment()->requiresOpenCore(), words.mac == Mac::OpenCore);
    if (words.section == AppSection::Preparation)
        program->show(AppSection::Preparation, words.area);
    else
        program->show(words.section);
    for (const QString &name : words.presses)
        ASSERT_TRUE(press(*program, name)) << "nothing to press named " << name.toStdString();

    QWidget &window = *program->window();
    const QStringList all = shownWords(window);
    for (const Line &line : words.lines) {
        const QString text = QString::fromUtf8(line.text ? line.text : "");
        if (!*line.object) {
            EXPECT_TRUE(all.contains(text)) << "no line reads: " << line.text << "\n" << all.join('\n').toStdString();
            continue;
        }
        const QList<QWidget *> named = shownWidgets(window, QString::fromLatin1(line.object));
        ASSERT_FALSE(named.isEmpty()) << line.object << " is not on screen";
        if (line.text) {
            EXPECT_EQ(wordsOf(*named.first()), text) << line.object;
        }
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
// A layout that was read and is not GUID has no EFI partition for OpenCore: found, not unchecked.
const char *const kStepOutsideGUID = "OpenCore on the USB’s EFI: Not found";
const char *const kRowOutsideGUID = "OpenCore on the USB’s EFI: Not found. This USB doesn’t use the GUID partition "
                                    "layout and has no EFI partition for OpenCore.";
const QStringList kUnchecked{"OpenCore: Not checked", "EFI: Not checked", "could not be inspected",
                             "How to check with OCLP"};

INSTANTIATE_TEST_SUITE_P(
    Screens, PreparationWords,
    ::testing::Values(
        // The layout was read: step 4 and the recovery card say what it is, and offer nothing to
        // check on a drive without an EFI partition.
        WordsCase{"fat_stick_step_4_names_the_layout",
                  Mac::OpenCore,
                  Drive::FatStick,
                  false,
                  kRoomy,
                  kInstallation,
                  {},
                  {{"installation-finding-openCore", kStepOutsideGUID}},
                  kUnchecked},
        WordsCase{"mbr_ssd_step_4_names_the_layout",
                  Mac::OpenCore,
                  Drive::MbrSSD,
                  false,
                  kRoomy,
                  kInstallation,
                  {},
                  {{"installation-finding-openCore", kStepOutsideGUID}},
                  kUnchecked},
        // An empty GUID drive: no installer on it, so no boot guide to follow from it.
        WordsCase{"guid_stick_step_4_names_its_unmounted_efi",
                  Mac::OpenCore,
                  Drive::GUIDStick,
                  false,
                  kRoomy,
                  kInstallation,
                  {},
                  {{"installation-finding-openCore",
                    "OpenCore: Not checked · EFI partition found · unmounted. OpenCore files were not checked; this "
                    "does not mean they are missing. Tessary never mounts EFI."}},
                  {"could not be inspected", "Follow the boot guide"}},
        WordsCase{"fat_stick_recovery_card_names_the_layout",
                  Mac::OpenCore,
                  Drive::FatStick,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"usb-row-openCore-disk4", kRowOutsideGUID},
                   {"usb-note-disk4", "This USB doesn’t use the GUID partition layout a Mac installer USB needs. You "
                                      "can save the kit to a folder instead."}},
                  kUnchecked},
        WordsCase{"guid_stick_recovery_card_offers_the_check_it_cannot_make",
                  Mac::OpenCore,
                  Drive::GUIDStick,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"usb-row-openCore-disk6",
                    "OpenCore on the USB’s EFI: Not checked. EFI partition found · unmounted. OpenCore files were not "
                    "checked; this does not mean they are missing. Tessary never mounts EFI."},
                   {"usb-opencore-guide-disk6", nullptr}},
                  {"Follow the boot guide"}},
        // A layout that could not be read is not said to be another layout.
        WordsCase{
            "unread_layout_is_said_to_be_unread",
            Mac::OpenCore,
            Drive::FatStick,
            false,
            kRoomy,
            kRecovery,
            {},
            {{"usb-row-kit-disk4", "Recovery kit: Not on this USB. Tessary adds a kit only to a USB with the GUID "
                                   "partition layout, and this USB’s layout couldn’t be read."},
             {"usb-note-disk4", "Tessary couldn’t read this USB’s partition layout, and adds a kit only to one "
                                "with the GUID partition layout. You can save the kit to a folder instead."},
             {"usb-row-openCore-disk4", "OpenCore on the USB’s EFI: Not checked. No EFI partition confirmed; the "
                                        "USB’s layout could not be inspected."}},
            {"doesn’t use the GUID partition layout"},
            {},
            DriveReading::LayoutUnread},
        // A drive without a partition map is told what it needs before an installer can go on it;
        // one with a map is made into an installer as it is.
        WordsCase{
            "fat_stick_is_told_to_erase_it_first",
            Mac::Apple,
            Drive::FatStick,
            false,
            kRoomy,
            kRecovery,
            {},
            {{"usb-next-disk4", "This USB has no partition map. Erase it with the GUID partition layout, then make "
                                "the installer USB on it and check it again."}},
            {"Make the installer USB first"}},
        WordsCase{
            "mbr_ssd_is_made_into_an_installer_as_it_is",
            Mac::Apple,
            Drive::MbrSSD,
            false,
            kRoomy,
            kRecovery,
            {},
            {{"usb-next-disk5", "This USB doesn’t use the GUID partition layout yet; making the installer USB "
                                "erases it with that layout. Make the installer USB first, then check it again."}},
            {"no partition map"}},
        // The technical details say of the EFI partition what the OpenCore row above them says.
        WordsCase{"fat_stick_details_name_no_efi_partition",
                  Mac::OpenCore,
                  Drive::FatStick,
                  false,
                  kRoomy,
                  kRecovery,
                  {"usb-details-disk4"},
                  {{"", "Partition layout (GPT): missing · EFI partition: missing"},
                   {"", "OpenCore files on the EFI: missing. Tessary reads a mounted EFI only; it never mounts or "
                        "writes one."},
                   {"usb-row-openCore-disk4", kRowOutsideGUID}},
                  {"EFI partition: unknown", "EFI: unknown"}},
        WordsCase{"mbr_ssd_details_name_no_efi_partition",
                  Mac::OpenCore,
                  Drive::MbrSSD,
                  false,
                  kRoomy,
                  kRecovery,
                  {"usb-details-disk5"},
                  {{"", "Partition layout (GPT): missing · EFI partition: missing"},
                   {"", "OpenCore files on the EFI: missing. Tessary reads a mounted EFI only; it never mounts or "
                        "writes one."}},
                  {"EFI partition: unknown", "EFI: unknown"}},
        // Once checked, the Apps area tells each drive by what the check found on it, the stick
        // with no partition to identify it by included.
        WordsCase{"fat_stick_apps_row_says_what_the_check_found",
                  Mac::Apple,
                  Drive::FatStick,
                  false,
                  kRoomy,
                  PreparationArea::Apps,
                  {},
                  {{"apps-device-disk4", "External drive · installer unverified"},
                   {"", "No readable macOS installer confirmed."}},
                  {"installer not checked", "Check USB to inspect its files"}},
        WordsCase{"mbr_ssd_apps_row_says_what_the_check_found",
                  Mac::Apple,
                  Drive::MbrSSD,
                  false,
                  kRoomy,
                  PreparationArea::Apps,
                  {},
                  {{"apps-device-disk5", "External drive · installer unverified"}},
                  {"installer not checked", "Check USB to inspect its files"}},
        // The recovery area names OpenCore only where the plan needs it.
        WordsCase{
            "recovery_area_names_opencore_where_it_is_needed",
            Mac::OpenCore,
            Drive::None,
            false,
            kRoomy,
            kRecovery,
            {},
            {{"", "First make the macOS installer USB. Then add OpenCore if needed, and copy your recovery kit."}},
            {}},
        WordsCase{"recovery_area_names_no_opencore_where_apple_supports_the_mac",
                  Mac::Apple,
                  Drive::None,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"", "First make the macOS installer USB. Then copy your recovery kit."}},
                  {"Then add OpenCore"}},
        // Before GitHub is asked, Downloads names reviewed releases only where it shows some.
        WordsCase{"downloads_without_reviewed_releases_says_only_not_checked",
                  Mac::OpenCore,
                  Drive::None,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"downloads-release-checked", "Not checked"}},
                  {"Reviewed releases shown"},
                  {},
                  DriveReading::AsCaptured,
                  AppSection::Downloads},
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
        // The patcher's card says why it offers no package, with the same note, and sends the
        // person after nothing Tessary could put in the kit.
        WordsCase{"the_patcher_card_says_why_it_offers_nothing",
                  Mac::OpenCore,
                  Drive::None,
                  false,
                  kRoomy,
                  kInstallation,
                  {},
                  {{"installation-oclp-unavailable", kNoReviewed}, {"installation-oclp-card-releases", nullptr}},
                  {"Check compatibility before proceeding", "The package goes in your recovery kit"}},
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
                  {"Download it", "then add a fresh kit", "Copy a Fresh Kit"}},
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
        // The recovery area's USB line says which: a kit that failed its check, a drive without a
        // kit, a drive no kit can go on.
        WordsCase{"usb_line_names_a_drive_without_a_kit",
                  Mac::Apple,
                  Drive::GUIDStick,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"recovery-usb-separate-state", "USB: No recovery kit on it yet"}},
                  {"Recovery kit not verified"}},
        WordsCase{"usb_line_names_a_drive_no_kit_can_go_on",
                  Mac::Apple,
                  Drive::MbrSSD,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"recovery-usb-separate-state", "USB: No recovery kit, and none can be added to this drive"}},
                  {"Recovery kit not verified"}},
        WordsCase{"usb_line_names_an_incomplete_kit",
                  Mac::OpenCore,
                  Drive::GUIDStick,
                  true,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"recovery-usb-separate-state", "USB: Recovery kit incomplete"}},
                  {"Recovery kit not verified"}},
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
        // Figures that round alike but differ are shown as they differ.
        WordsCase{"a_drive_a_byte_short_is_not_told_it_has_what_it_needs",
                  Mac::Apple,
                  Drive::GUIDStick,
                  false,
                  1'000'000'000,
                  kRecovery,
                  {"usb-primary-disk6", "kit-confirm-details"},
                  {{"kit-confirm-space", nullptr}},
                  {"has 1 GB free, and this copy needs 1 GB", "Needs about 1 GB free; 1 GB is available."},
                  {"kit-confirm-add"}},
        // Free space that could not be read is said so before the choice.
        WordsCase{
            "unread_free_space_is_said_before_it_confirms",
            Mac::Apple,
            Drive::GUIDStick,
            false,
            std::nullopt,
            kRecovery,
            {"usb-primary-disk6", "kit-confirm-details"},
            {{"kit-confirm-space", "Tessary couldn’t read how much space “TESSARY” has free, so this copy would "
                                   "be refused. Reconnect the USB and check it again, or save the kit to a folder "
                                   "instead."},
             {"", "Needs about 1 GB free."}},
            {"Not enough space"},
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
                  {}},
        // A Mac that never needs OpenCore is not asked about it: making the installer USB, and the
        // Installer USB page's drive line.
        WordsCase{"apple_silicon_is_not_told_to_add_opencore",
                  Mac::Apple,
                  Drive::None,
                  false,
                  kRoomy,
                  kInstallation,
                  {"installation-usb-alternative"},
                  {{"", "Download the installer first, then choose a drive. Creation erases the selected USB; add the "
                        "recovery kit again afterward."}},
                  {"OpenCore and the recovery kit"}},
        WordsCase{"apple_silicon_installer_usb_page_names_only_the_kit",
                  Mac::Apple,
                  Drive::GUIDStick,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"", "Kit: None"}},
                  {"OpenCore:"},
                  {},
                  DriveReading::AsCaptured,
                  AppSection::InstallerUSB},
        WordsCase{"opencore_installer_usb_page_names_opencore",
                  Mac::OpenCore,
                  Drive::GUIDStick,
                  false,
                  kRoomy,
                  kRecovery,
                  {},
                  {{"", "Kit: None · OpenCore: Not checked"}},
                  {},
                  {},
                  DriveReading::AsCaptured,
                  AppSection::InstallerUSB}),
    CaseName());

// The recovery area's state where this version reviews no patcher package, read where a person
// reads it on the program as composed, for a MacBook Pro of 2013 whose plan needs the package:
// the rail, the chip and the note beside them, the connected-USB panel and the Installer USB page
// say of a kit without the package that it is incomplete, whether or not it could have had one.
enum class KitSource {
    // Saved into a folder and remembered for the plan.
    FolderSave,
    // Saved into a folder whose place could not be remembered: the save's own result speaks.
    FolderSaveNotRemembered,
    // Copied onto the GUID stick from the connected-USB panel.
    USBCopy,
    // Already on the GUID stick when it was checked.
    FoundOnUSB,
};

struct StateCase
{
    const char *name;
    KitSource source;
    const char *rail;
    const char *chip;
    Tone tone;
    // The recovery area's USB line, the panel's kit row and the Installer USB page's kit line;
    // none where the case has no drive.
    const char *usbLine;
    const char *kitRow;
    const char *installerPage;
};

void PrintTo(const StateCase &state, std::ostream *out)
{
    *out << state.name;
}

class RecoveryStateWithoutAPackage : public ::testing::TestWithParam<StateCase>
{
};

TEST_P(RecoveryStateWithoutAPackage, EveryScreenSaysTheKitIsIncomplete)
{
    const StateCase &state = GetParam();
    QTemporaryDir kits;
    ASSERT_TRUE(kits.isValid());
    const bool folder = state.source == KitSource::FolderSave || state.source == KitSource::FolderSaveNotRemembered;
    const bool remembered = state.source != KitSource::FolderSaveNotRemembered;
    const QString chosen = kits.path();
    CapturedDriveProgram program(knownMac(), usbtest::capturedDrives().at(2), kRoomy, DriveReading::AsCaptured,
                                 [chosen, remembered](PreflightServices &services) {
                                     services.chooseFolder = [chosen](const FolderRequest &) {
                                         return std::optional<QString>(chosen);
                                     };
                                     if (!remembered)
                                         services.kitLocations.reset();
                                 });
    ASSERT_TRUE(program.model().assessment()->requiresOpenCore());
    ASSERT_TRUE(program.model().assessment()->patcherPackageUnreviewed());
    if (state.source == KitSource::FoundOnUSB) {
        ASSERT_FALSE(program.writeKit().isEmpty());
    }
    if (!folder) {
        ASSERT_TRUE(program.press(QStringLiteral("usb-check")));
    }
    if (folder) {
        ASSERT_TRUE(program.press(QStringLiteral("planner-kit")));
        ASSERT_TRUE(program.preflight().kitOperation() && program.preflight().kitOperation()->result);
        ASSERT_TRUE(std::holds_alternative<KitCopySuccess>(*program.preflight().kitOperation()->result));
    } else if (state.source == KitSource::USBCopy) {
        ASSERT_TRUE(press(program, QStringLiteral("usb-primary-disk6")));
        ASSERT_TRUE(press(program, QStringLiteral("kit-confirm-add")));
        ASSERT_TRUE(program.preflight().kitOperation() && program.preflight().kitOperation()->result);
    }

    QWidget &window = *program.window();
    EXPECT_EQ(program.label(QStringLiteral("preparation-area-status")), state.rail);
    const auto *chip = window.findChild<StatusChip *>(QStringLiteral("recovery-kit-state"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->title().toStdString(), state.chip);
    EXPECT_EQ(chip->tone(), state.tone);
    const QString noneReviewed = QString::fromUtf8(OfficialLinks::noReviewedPatcherPackage);
    if (folder) {
        // The one note, beside the state, says why the kit lacks the package.
        EXPECT_EQ(QString::fromStdString(program.label(QStringLiteral("recovery-local-kit-incomplete"))),
                  QStringLiteral("Your saved folder kit does not contain OCLP. ") + noneReviewed);
        EXPECT_FALSE(shownWidgets(window, QStringLiteral("recovery-oclp-releases")).isEmpty());
    } else {
        EXPECT_EQ(program.label(QStringLiteral("recovery-usb-separate-state")), state.usbLine);
        const QList<QWidget *> row = shownWidgets(window, QStringLiteral("usb-row-kit-disk6"));
        ASSERT_FALSE(row.isEmpty());
        EXPECT_EQ(wordsOf(*row.first()).toStdString(), state.kitRow);
        EXPECT_EQ(QString::fromStdString(program.label(QStringLiteral("usb-kit-no-reviewed-package-disk6"))),
                  noneReviewed);
    }
    // A fresh copy would lack the package too, so none is offered as if it would help.
    for (const QString &line : shownWords(window))
        EXPECT_FALSE(line.contains(QStringLiteral("Copy a Fresh Kit"))) << line.toStdString();
    if (state.installerPage) {
        program.show(AppSection::InstallerUSB);
        const QString card = program.words<ConnectedUSBCard>();
        EXPECT_TRUE(card.contains(QString::fromUtf8(state.installerPage))) << card.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kits, RecoveryStateWithoutAPackage,
    ::testing::Values(
        StateCase{"folder_kit", KitSource::FolderSave, "Recovery · Needs attention", "Local kit incomplete",
                  Tone::Caution, nullptr, nullptr, nullptr},
        StateCase{"finished_folder_save", KitSource::FolderSaveNotRemembered, "Recovery · Needs attention",
                  "Incomplete", Tone::Caution, nullptr, nullptr, nullptr},
        StateCase{"kit_copied_to_the_usb", KitSource::USBCopy, "Recovery · Needs attention", "Incomplete",
                  Tone::Caution, "USB: Recovery kit incomplete",
                  "Recovery kit: Offline kit incomplete. Files verified · OCLP package missing or not verified for "
                  "this target.",
                  "Kit: Offline kit incomplete"},
        // Found on the drive rather than copied by this run: a kit is optional, and the one found
        // is incomplete.
        StateCase{"kit_found_on_the_usb", KitSource::FoundOnUSB, "Recovery · Optional", "Incomplete", Tone::Caution,
                  "USB: Recovery kit incomplete",
                  "Recovery kit: Offline kit incomplete. Files verified · OCLP package missing or not verified for "
                  "this target.",
                  "Kit: Offline kit incomplete"}),
    CaseName());

// The preparation readings of a Mac on mains power whose startup volume has `free` bytes free.
class StartupVolumeReading final : public PreparationScanning
{
public:
    explicit StartupVolumeReading(qint64 free)
        : m_free(free)
    {
    }

    PreparationFindings scan(std::optional<bool>) const override
    {
        PreparationFindings findings;
        findings.checkedAt = QStringLiteral("2026-05-01T12:00:00Z");
        findings.storage = StorageFinding(m_free);
        findings.power = PowerState::External;
        return findings;
    }

private:
    qint64 m_free;
};

// The Storage row writes this Mac's free space one way, before it is confirmed (its facts) and
// after (its summary), with figures that round differently in other styles.
TEST(StorageWords, TheFreeSpaceReadsAlikeBeforeAndAfterItIsConfirmed)
{
    struct Case
    {
        qint64 free;
        const char *facts;
        const char *summary;
    };
    const Case cases[] = {
        {81'890'000'000, "Startup volume (/): 81.89 GB free.", "81.89 GB free on this Mac."},
        {123'456'000'000, "Startup volume (/): 123.46 GB free.", "123.46 GB free on this Mac."},
        {20'000'000'000, "Startup volume (/): 20 GB free. Make room before you start.", "20 GB free on this Mac."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.facts);
        ShownProgram program(macProfile("Mac14,2", "13.6.7"), {}, [free = c.free](AppModelServices &services) {
            services.preparation = std::make_shared<StartupVolumeReading>(free);
        });
        VolumeMount root;
        root.mountPoint = QStringLiteral("/");
        root.name = QStringLiteral("/");
        root.local = true;
        root.fileSystem = QStringLiteral("ext4");
        root.device = QStringLiteral("8:1");
        program.mounts->mountList = QList<VolumeMount>{root};
        program.mounts->capacities.insert(root.mountPoint, VolumeCapacity{c.free, 494'380'000'000, std::nullopt});
        program.preflight().refresh();
        program.settle();
        program.show(AppSection::Preparation, PreparationArea::Storage);
        EXPECT_EQ(program.label(QStringLiteral("detected-storage")), c.facts);
        ASSERT_TRUE(press(program, QStringLiteral("task-storage"))) << "the Storage row offers no confirmation";
        const QList<QWidget *> summary = shownWidgets(*program.window(), QStringLiteral("summary-storage"));
        ASSERT_FALSE(summary.isEmpty()) << "the confirmed row shows no summary";
        const QStringList lines = summary.first()->accessibleName().split(QStringLiteral(". "));
        EXPECT_EQ(lines.first().toStdString() + ".", c.summary);
    }
}

// A copy asked for without the confirmation, as the installer-USB flow asks for one, onto a volume
// whose free space was never read: its failure is headed with what happened, not with too little
// space.
TEST(KitCopyWords, AFreeSpaceNeverReadHeadsTheFailure)
{
    CapturedDriveProgram program(macProfile("Mac14,2", "13.6.7"), usbtest::capturedDrives().at(2), std::nullopt);
    ASSERT_TRUE(program.press(QStringLiteral("usb-check")));
    ASSERT_TRUE(press(program, QStringLiteral("usb-primary-disk6")));
    const std::optional<PendingKitCopy> request = program.preflight().pendingKitCopy();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->selection.availableBytes, std::nullopt);
    program.preflight().confirmKitCopy(*request, std::nullopt);
    program.settle();
    ASSERT_TRUE(program.preflight().kitOperation() && program.preflight().kitOperation()->result);
    EXPECT_EQ(program.label(QStringLiteral("kit-failure-title")), "The USB’s free space couldn’t be read");
    for (const QString &line : shownWords(*program.window()))
        EXPECT_FALSE(line.contains(QStringLiteral("Not enough space"))) << line.toStdString();
}

// A drive pulled out while its copy waits for the confirmation: the failure says the USB was
// disconnected, not that its volume moved.
TEST(KitCopyWords, ADrivePulledBeforeTheCopyIsSaidToBeDisconnected)
{
    CapturedDriveProgram program(macProfile("Mac14,2", "13.6.7"), usbtest::capturedDrives().at(2));
    ASSERT_TRUE(program.press(QStringLiteral("usb-check")));
    ASSERT_TRUE(press(program, QStringLiteral("usb-primary-disk6")));
    ASSERT_TRUE(QDir(program.volume()).removeRecursively());
    ASSERT_TRUE(press(program, QStringLiteral("kit-confirm-add")));
    ASSERT_TRUE(program.preflight().kitOperation() && program.preflight().kitOperation()->result);
    const QStringList all = shownWords(*program.window());
    EXPECT_TRUE(all.contains(QStringLiteral("The USB was disconnected: its Tools volume is no longer mounted. Connect "
                                            "it and check the USB again.")))
        << all.join('\n').toStdString();
    for (const QString &line : all)
        EXPECT_FALSE(line.contains(QStringLiteral("no longer mounted where expected"))) << line.toStdString();
}

// While a kit is copied onto a drive, the Installer USB page says so and offers no check that would
// only wait for it; once the copy ends the line goes.
TEST(KitCopyWords, TheInstallerUSBPageSaysAKitCopyRuns)
{
    CapturedDriveProgram program(macProfile("Mac14,2", "13.6.7"), usbtest::capturedDrives().at(2));
    ASSERT_TRUE(program.press(QStringLiteral("usb-check")));
    ASSERT_TRUE(press(program, QStringLiteral("usb-primary-disk6")));
    // Confirmed, and the copy held where the program's executor keeps it until it is run.
    QWidget *add = nullptr;
    for (QWidget *widget : shownWidgets(*program.window(), QStringLiteral("kit-confirm-add")))
        add = widget;
    ASSERT_NE(add, nullptr);
    qobject_cast<InteractiveControl *>(add)->activate();
    ProgramUnderTest::turn();
    ASSERT_TRUE(program.preflight().savingKit());
    program.model().setSection(AppSection::InstallerUSB);
    ProgramUnderTest::turn();
    layOut(*program.window());
    const QString running = program.words<ConnectedUSBCard>();
    EXPECT_TRUE(running.contains(
        QStringLiteral("Adding the recovery kit to “TESSARY”… The USB is checked again when it ends.")))
        << running.toStdString();
    const auto *refresh = program.window()->findChild<InteractiveControl *>(QStringLiteral("connected-usb-refresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isEnabled());

    program.settle();
    ASSERT_FALSE(program.preflight().savingKit());
    EXPECT_FALSE(program.words<ConnectedUSBCard>().contains(QStringLiteral("Adding the recovery kit")));
    const auto *after = program.window()->findChild<InteractiveControl *>(QStringLiteral("connected-usb-refresh"));
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->isEnabled());
}

} // namespace
} // namespace corbelan::testing
