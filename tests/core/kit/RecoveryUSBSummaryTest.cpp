/*
 * Tests what a user is told about one USB drive for a given plan: status rows, offered actions, a
 * note, the next step, the destination volume and a contents line. drive builds a sound report and
 * plan a matching context, and small edits to either make the cases. RecoveryUSBSummary::make
 * turns the pair into findings for installer, kit and OpenCore, and the tables compare the texts
 * and actions that follow from them. Strings are compared in full, so a change of wording has to
 * be made here as well.
 */
#include "kit/RecoveryUSBSummary.h"

#include "CaseName.h"
#include "core/TestPrinters.h"
#include "kit/RecoveryUSBReport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corbelan;

namespace {

using Context = RecoveryUSBSummary::Context;

// The Mac model and the macOS in a folder name are test data: the summary compares them with the
// plan. This name fits the default plan, MacBookPro11,3 with Sequoia.
const QString kThisKit = QStringLiteral("Tessary Recovery Kit – MacBookPro11,3 – macOS Sequoia – 2026-12-01");
// Differs from the default plan in both model and target, and is quoted back in texts as "iMac14,2
// → macOS Sonoma".
const QString kOtherMacKit = QStringLiteral("Tessary Recovery Kit – iMac14,2 – macOS Sonoma – 2026-11-02");
// Names neither a model nor a target. Such a kit is not taken for one made for another Mac, as the
// row verified_unnamed_is_no_mismatch checks.
const QString kUnnamedKit = QStringLiteral("Tessary Recovery Kit");

// patcher says whether the kit holds the patcher package. The last argument to make is the number
// of checked files, which is why an untouched verified kit reads "4 files match their checksums".
RecoveryKitFolderReport kitNamed(const QString &name, RecoveryKitState state, bool patcher = true)
{
    RecoveryKitFolderReport kit = RecoveryKitFolderReport::make(name, QStringLiteral("/Volumes/Tessary/") + name, state,
                                                                patcher, true, true, {}, 4);
    // The version is recorded only for a verified kit that has the package; a plan with a
    // requiredPatcherVersion is judged against it.
    if (patcher && state == RecoveryKitState::Verified)
        kit.verifiedPatcherVersion = QStringLiteral("2.1.0");
    return kit;
}

// The mount path is built from the name, so volumes with different names differ in path too. The
// last value is the free space in bytes.
RecoveryToolsVolumeSelection volumeOn(const QString &disk, const QString &name)
{
    return {disk, name, QStringLiteral("/Volumes/") + name, 8'000'000'000};
}

// A drive with a Sequoia installer, OpenCore and an empty kit list.
RecoveryUSBReport drive(const std::function<void(RecoveryUSBReport &)> &change = {},
                        const std::function<void(RecoveryUSBReport &)> &further = {})
{
    RecoveryUSBReport report;
    // The same disk id as the volume in the default plan, which is what ties that volume to this
    // drive.
    report.id = QStringLiteral("disk4");
    report.name = QStringLiteral("SanDisk Ultra");
    report.gptLayout = USBEvidence::Found;
    report.efiPartition = USBEvidence::Found;
    report.openCoreFiles = USBEvidence::Found;
    report.installerFiles = USBEvidence::Found;
    report.installerName = QStringLiteral("Sequoia");
    report.offlineKit = USBEvidence::Missing;
    // An empty list says that no kit was found. An absent list together with Unknown evidence is
    // the unreadable case and leads to other texts and actions, so the two must be kept apart.
    report.kits = QList<RecoveryKitFolderReport>();
    report.efiMounted = true;
    // Both edits are optional, and an empty std::function must not be called. further runs after
    // change, so where both set a field the second wins: withKit followed by outsideGUID gives a
    // kit on a drive without a GUID layout.
    if (change)
        change(report);
    if (further)
        further(report);
    return report;
}

// An MBR drive as the scan reads it: the layout is not GUID, no EFI partition is listed and
// OpenCore's files could not be looked for.
void outsideGUID(RecoveryUSBReport &report)
{
    report.gptLayout = USBEvidence::Missing;
    report.efiPartition = USBEvidence::Unknown;
    report.openCoreFiles = USBEvidence::Unknown;
    // Clears the true that drive() sets, since with no EFI partition listed there is no mount
    // state to report.
    report.efiMounted.reset();
}

std::function<void(RecoveryUSBReport &)> withKit(const RecoveryKitFolderReport &kit)
{
    // The kit is captured by copy because the returned function can outlive the argument, which
    // may be a temporary from kitNamed or lacking.
    return [kit](RecoveryUSBReport &report) {
        report.kits = QList<RecoveryKitFolderReport>{kit};
        // Replaces the Missing set by drive(), so that the drive-level evidence agrees with the
        // list.
        report.offlineKit = USBEvidence::Found;
    };
}

// Makes the plan that the reports are judged against. The OpenCore and patcher fields keep the
// defaults of the type; cases that depend on them set them through change.
Context plan(const std::function<void(Context &)> &change = {})
{
    Context context;
    context.targetName = QStringLiteral("Sequoia");
    context.modelId = QStringLiteral("MacBookPro11,3");
    // One volume on the drive's own disk, with a tools label. On a GUID drive this is enough for a
    // copy to be offered; kNoDestination clears it to test the other path.
    context.destinations = {volumeOn(QStringLiteral("disk4"), QStringLiteral("Tessary"))};
    if (change)
        change(context);
    return context;
}

// Goes with the cases that tell the user to replace a kit: one that failed, one that is
// incomplete, and one that lacks a required package now at hand. On a drive without a GUID layout
// the first sentence stays and kNotGUID takes the place of the rest.
const QString kNotTrusted = QStringLiteral(
    "Don’t rely on this kit. A fresh copy goes into a new folder; Tessary never deletes the old one, so you can "
    "inspect or remove it in your file manager.");

struct ActionCase
{
    const char *name;
    RecoveryUSBReport report;
    Context context;
    // Optional because a protected drive has no primary action; the rows of this table each expect
    // one.
    std::optional<USBKitAction> primary;
    // Order counts, because the lists are compared element by element.
    QList<USBKitAction> secondary;
    std::optional<QString> note;
    const char *nextStep;
};

class RecoveryUSBSummaryActionTest : public ::testing::TestWithParam<ActionCase>
{
};

// Checks the actions, the note and the next step together, since a change to the kit finding can
// move all four values at once. The last check holds for each row because none of them sets a
// protectedReason.
TEST_P(RecoveryUSBSummaryActionTest, OffersTheActionsOfItsKitFinding)
{
    const RecoveryUSBSummary summary = RecoveryUSBSummary::make(GetParam().report, GetParam().context);
    EXPECT_EQ(summary.primary, GetParam().primary);
    EXPECT_EQ(summary.secondary, GetParam().secondary);
    EXPECT_EQ(summary.note, GetParam().note);
    EXPECT_EQ(summary.nextStep, QString::fromUtf8(GetParam().nextStep));
    EXPECT_FALSE(summary.isProtected);
}

// Objects at namespace scope in one file are built in order of definition, so these may use
// kThisKit and kOtherMacKit but must stay below them. kTools equals the volume in the default
// plan, which lets the expected actions carry the same destination.
const RecoveryToolsVolumeSelection kTools = volumeOn(QStringLiteral("disk4"), QStringLiteral("Tessary"));
const RecoveryKitFolderReport kVerified = kitNamed(kThisKit, RecoveryKitState::Verified);
const RecoveryKitFolderReport kOtherMac = kitNamed(kOtherMacKit, RecoveryKitState::Verified);
// The files are verified but there is no package, and what that means depends on the plan: a sound
// kit where OpenCore is not needed, an incomplete one where it is.
const RecoveryKitFolderReport kWithoutPatcher = kitNamed(kThisKit, RecoveryKitState::Verified, false);
const RecoveryKitFolderReport kUnverified = kitNamed(kThisKit, RecoveryKitState::Unverified);
const RecoveryKitFolderReport kFailed = kitNamed(kThisKit, RecoveryKitState::FailedVerification);
const RecoveryKitFolderReport kUnreadable = kitNamed(kThisKit, RecoveryKitState::Unreadable);
// With no volume to write to, adding or copying gives way to saving to a folder or to opening the
// kit already there.
const Context kNoDestination = plan([](Context &c) { c.destinations.clear(); });
// Goes with gptLayout Missing, where the layout was read and is another one; kLayoutUnread goes
// with Unknown.
const QString kNotGUID = QStringLiteral(
    "This USB doesn’t use the GUID partition layout a Mac installer USB needs. You can save the kit to a folder "
    "instead.");
const QString kLayoutUnread = QStringLiteral(
    "Tessary couldn’t read this USB’s partition layout, and adds a kit only to one with the GUID partition layout. "
    "You can save the kit to a folder instead.");
const char *const kVerifiedNext = "Open the destination Mac’s installation guide. File checks do not prove startup.";

// The kit finding picks the branch: verify an unverified kit, open a verified one, replace a
// failed or incomplete one, check the USB again for an unreadable one, add an absent one. Writing
// then needs a volume of this drive on a GUID layout; that gives addKit or copyFreshKit, and
// without it the action becomes saveToFolder. A verified kit for another Mac differs: with no
// destination it is opened, and no new one is offered.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryUSBSummaryActionTest,
    ::testing::Values(
        ActionCase{"unverified",
                   drive(withKit(kUnverified)),
                   plan(),
                   USBKitAction::verifyKit(kUnverified),
                   {USBKitAction::openKit(kUnverified)},
                   std::nullopt,
                   "Verify the recovery kit."},
        ActionCase{"verified_for_another_mac",
                   drive(withKit(kOtherMac)),
                   plan(),
                   USBKitAction::addKit(kTools),
                   {USBKitAction::openKit(kOtherMac)},
                   QStringLiteral("The kit on this USB was made for iMac14,2 → macOS Sonoma. Add one for this plan; "
                                  "the existing folder stays."),
                   "Open the destination Mac’s installation guide. File checks do not prove startup."},
        ActionCase{"verified_for_another_mac_without_destination",
                   drive(withKit(kOtherMac)),
                   kNoDestination,
                   USBKitAction::openKit(kOtherMac),
                   {USBKitAction::verifyKit(kOtherMac)},
                   std::nullopt,
                   "Open the destination Mac’s installation guide. File checks do not prove startup."},
        ActionCase{"verified_without_the_downloaded_patcher",
                   drive(withKit(kWithoutPatcher)),
                   plan([](Context &c) { c.patcherAvailable = true; }),
                   USBKitAction::openKit(kWithoutPatcher),
                   {USBKitAction::verifyKit(kWithoutPatcher), USBKitAction::copyFreshKit(kTools)},
                   QStringLiteral("This kit doesn’t include the verified OCLP package you’ve since downloaded. A "
                                  "fresh copy adds it in a new folder."),
                   "Open the destination Mac’s installation guide. File checks do not prove startup."},
        ActionCase{"verified",
                   drive(withKit(kVerified)),
                   plan(),
                   USBKitAction::openKit(kVerified),
                   {USBKitAction::verifyKit(kVerified)},
                   std::nullopt,
                   "Open the destination Mac’s installation guide. File checks do not prove startup."},
        ActionCase{"verified_with_efi_unchecked",
                   drive([](RecoveryUSBReport &r) {
                       // withKit returns a function; calling it at once on r lets one lambda add
                       // the kit and then make further edits.
                       withKit(kVerified)(r);
                       // Unknown, not Missing: the files were not checked. The kit actions stay
                       // those of a verified kit, and just the next step changes.
                       r.openCoreFiles = USBEvidence::Unknown;
                   }),
                   plan([](Context &c) { c.needsOpenCore = true; }),
                   USBKitAction::openKit(kVerified),
                   {USBKitAction::verifyKit(kVerified)},
                   std::nullopt,
                   "OpenCore files not checked because EFI is unavailable. Review the destination’s boot guide; no "
                   "successful boot has been reported."},
        ActionCase{"failed",
                   drive(withKit(kFailed)),
                   plan(),
                   USBKitAction::copyFreshKit(kTools),
                   {USBKitAction::openKit(kFailed)},
                   kNotTrusted,
                   "Copy a fresh recovery kit. Don’t rely on the one on the USB."},
        ActionCase{"incomplete_without_destination",
                   drive(withKit(kitNamed(kThisKit, RecoveryKitState::Incomplete))),
                   kNoDestination,
                   USBKitAction::saveToFolder(),
                   {USBKitAction::openKit(kitNamed(kThisKit, RecoveryKitState::Incomplete))},
                   kNotTrusted,
                   "Copy a fresh recovery kit. Don’t rely on the one on the USB."},
        ActionCase{"unreadable_kit",
                   drive(withKit(kUnreadable)),
                   plan(),
                   USBKitAction::checkUSB(),
                   {USBKitAction::openKit(kUnreadable)},
                   QStringLiteral("Reconnect the USB, then check it again."),
                   "Reconnect the USB and check it again."},
        ActionCase{"unreadable_kit_area",
                   drive([](RecoveryUSBReport &r) {
                       // The list has to be absent here, because an empty one counts as no kit
                       // whatever offlineKit says. With no folder known there is nothing to open
                       // either, so no secondary action is expected, unlike in the case above.
                       r.kits.reset();
                       r.offlineKit = USBEvidence::Unknown;
                   }),
                   plan(),
                   USBKitAction::checkUSB(),
                   {},
                   QStringLiteral("Reconnect the USB, then check it again."),
                   "Reconnect the USB and check it again."},
        ActionCase{
            "not_present", drive(), plan(), USBKitAction::addKit(kTools), {}, std::nullopt, "Add your recovery kit."},
        ActionCase{"not_present_not_guid",
                   drive([](RecoveryUSBReport &r) { r.gptLayout = USBEvidence::Missing; }),
                   kNoDestination,
                   USBKitAction::saveToFolder(),
                   {},
                   kNotGUID,
                   "Add your recovery kit."},
        // A volume the copy would take on a drive without a GUID map: no copy, and why.
        ActionCase{"not_present_on_a_volume_without_guid",
                   drive([](RecoveryUSBReport &r) { r.gptLayout = USBEvidence::Missing; }),
                   plan(),
                   USBKitAction::saveToFolder(),
                   {},
                   kNotGUID,
                   "Add your recovery kit."},
        ActionCase{"failed_on_a_volume_without_guid",
                   drive(
                       [](RecoveryUSBReport &r) {
                           withKit(kFailed)(r);
                           // The plan still lists a tools volume on this disk, so the layout alone
                           // is what turns copyFreshKit into saveToFolder.
                           r.gptLayout = USBEvidence::Missing;
                       }),
                   plan(),
                   USBKitAction::saveToFolder(),
                   {USBKitAction::openKit(kFailed)},
                   QStringLiteral("Don’t rely on this kit. ") + kNotGUID,
                   "Copy a fresh recovery kit. Don’t rely on the one on the USB."},
        ActionCase{"verified_for_another_mac_on_a_volume_of_unknown_layout",
                   drive(
                       [](RecoveryUSBReport &r) {
                           withKit(kOtherMac)(r);
                           // With a GUID layout the same kit and plan lead with addKit. With the
                           // layout unread that offer is withheld, the kit is opened or verified
                           // as it is, and the note gives the reason.
                           r.gptLayout = USBEvidence::Unknown;
                       }),
                   plan(),
                   USBKitAction::openKit(kOtherMac),
                   {USBKitAction::verifyKit(kOtherMac)},
                   kLayoutUnread,
                   "Open the destination Mac’s installation guide. File checks do not prove startup."},
        // A layout that could not be read is not said to be another layout.
        ActionCase{"not_present_layout_unread",
                   drive([](RecoveryUSBReport &r) { r.gptLayout = USBEvidence::Unknown; }),
                   kNoDestination,
                   USBKitAction::saveToFolder(),
                   {},
                   kLayoutUnread,
                   "Add your recovery kit."},
        // A kit lacking only the package, which a fresh copy would lack too: nothing to copy again.
        ActionCase{"without_patcher_none_reviewed",
                   drive(withKit(kWithoutPatcher)),
                   plan([](Context &c) { c.needsOpenCore = true; }),
                   USBKitAction::openKit(kWithoutPatcher),
                   {USBKitAction::verifyKit(kWithoutPatcher)},
                   std::nullopt,
                   kVerifiedNext},
        ActionCase{"without_patcher_not_yet_downloaded",
                   drive(withKit(kWithoutPatcher)),
                   plan(
                       [](Context &c) {
                           c.needsOpenCore = true;
                           // Requiring a version is not enough to offer a copy. patcherAvailable
                           // stays unset here, and the next case sets it.
                           c.requiredPatcherVersion = QStringLiteral("2.1.0");
                       }),
                   USBKitAction::openKit(kWithoutPatcher),
                   {USBKitAction::verifyKit(kWithoutPatcher)},
                   std::nullopt,
                   kVerifiedNext},
        ActionCase{"without_patcher_downloaded",
                   drive(withKit(kWithoutPatcher)),
                   plan(
                       [](Context &c) {
                           c.needsOpenCore = true;
                           c.requiredPatcherVersion = QStringLiteral("2.1.0");
                           // The one difference from the case before. A fresh copy could now
                           // include the package, so copyFreshKit leads and the present kit is
                           // treated as one to replace.
                           c.patcherAvailable = true;
                       }),
                   USBKitAction::copyFreshKit(kTools),
                   {USBKitAction::openKit(kWithoutPatcher)},
                   kNotTrusted,
                   "Copy a fresh recovery kit. Don’t rely on the one on the USB."},
        ActionCase{"verified_for_the_plan_on_a_volume_without_guid",
                   drive(
                       [](RecoveryUSBReport &r) {
                           withKit(kVerified)(r);
                           // A kit that fits the plan needs no copy, so the layout matters neither
                           // to the actions nor to the note: the expectations equal those of the
                           // plain verified case.
                           r.gptLayout = USBEvidence::Missing;
                       }),
                   plan(),
                   USBKitAction::openKit(kVerified),
                   {USBKitAction::verifyKit(kVerified)},
                   std::nullopt,
                   "Open the destination Mac’s installation guide. File checks do not prove startup."},
        ActionCase{"empty_guid_drive",
                   drive(
                       [](RecoveryUSBReport &r) {
                           // Without an installer the note explains which volumes can take a kit,
                           // and the next step turns to making the installer. The last case keeps
                           // the installer and gets the shorter note about a writable volume
                           // instead.
                           r.installerFiles = USBEvidence::Missing;
                           r.installerName.reset();
                           r.openCoreFiles = USBEvidence::Missing;
                       }),
                   kNoDestination,
                   USBKitAction::saveToFolder(),
                   {},
                   QStringLiteral("Tessary adds kits only to an installer USB or a volume named “Tessary” or “Tessary "
                                  "Tools” (exFAT names are limited to 11 characters, so use “Tessary” there), and "
                                  "never renames drives. You can save the kit to a folder instead."),
                   "Make the installer USB first, then check it again."},
        ActionCase{"not_present_installer_without_volume",
                   drive(),
                   kNoDestination,
                   USBKitAction::saveToFolder(),
                   {},
                   QStringLiteral("Tessary couldn’t find a writable installer or Tessary Tools volume on this USB. "
                                  "You can save the kit to a folder instead."),
                   "Add your recovery kit."}),
    CaseName());

// Narrower than ActionCase: it holds just the next step, for drives where mostly the installer or
// OpenCore decides it.
struct NextStepCase
{
    const char *name;
    RecoveryUSBReport report;
    Context context;
    const char *nextStep;
};

class RecoveryUSBSummaryNextStepTest : public ::testing::TestWithParam<NextStepCase>
{
};

// The installer comes first, then OpenCore where the plan needs it, then the kit. The
// opencore_missing drive has no kit either, yet is told to add OpenCore; with a plan that does not
// need OpenCore the same drive is told to add the kit.
TEST_P(RecoveryUSBSummaryNextStepTest, TakesTheFirstMatchingLine)
{
    EXPECT_EQ(RecoveryUSBSummary::make(GetParam().report, GetParam().context).nextStep,
              QString::fromUtf8(GetParam().nextStep));
}

// Leaves requiredPatcherVersion unset, so texts for this plan name a lacking package without
// telling the user to download it.
const Context kOpenCorePlan = plan([](Context &c) { c.needsOpenCore = true; });
// The plan as it reads with a reviewed package: the version a kit must carry.
const Context kOfferedPlan = plan([](Context &c) {
    c.needsOpenCore = true;
    // The same version that kitNamed records for a verified kit with the package. The case
    // verified_with_older_patcher asks for 2.2.0 instead to create a difference.
    c.requiredPatcherVersion = QStringLiteral("2.1.0");
});

INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryUSBSummaryNextStepTest,
    ::testing::Values(
        NextStepCase{"installer_for_another_release", drive([](RecoveryUSBReport &r) {
                         withKit(kVerified)(r);
                         // The verified kit added just before would lead to the installation-guide
                         // line; an installer for another macOS takes precedence over it.
                         r.installerName = QStringLiteral("Sonoma");
                     }),
                     plan(),
                     "This USB has macOS Sonoma, but you’re preparing macOS Sequoia. Use another USB, or deliberately "
                     "replace this installer. Replacing erases the drive, and Tessary only does that when you ask."},
        NextStepCase{"installer_unreadable",
                     drive([](RecoveryUSBReport &r) { r.installerFiles = USBEvidence::Unknown; }), plan(),
                     "Reconnect the USB and check it again."},
        NextStepCase{"opencore_for_another_mac", drive([](RecoveryUSBReport &r) {
                         // OpenCore's files stay Found, so it is the recorded model, iMac14,2
                         // against the plan's MacBookPro11,3, that asks for a rebuild.
                         r.openCoreBuild = OpenCoreBuildInfo{QStringLiteral("iMac14,2"), QStringLiteral("2.1.0")};
                     }),
                     kOpenCorePlan,
                     "Rebuild OpenCore in OCLP for the destination Mac (it’s built for iMac14,2), then check again."},
        NextStepCase{"opencore_missing", drive([](RecoveryUSBReport &r) { r.openCoreFiles = USBEvidence::Missing; }),
                     kOpenCorePlan, "Add OpenCore to this USB with OCLP, then check it again."},
        // A file system on the whole disk: the installer is made only once the drive is erased
        // with a partition map; a drive with another map is made into an installer as it is, and
        // told that this gives it the GUID layout.
        NextStepCase{"no_partition_map", drive([](RecoveryUSBReport &r) {
                         outsideGUID(r);
                         // gptLayout is Missing both here and in the next case, so partitionMap is
                         // the field that chooses between the two texts.
                         r.partitionMap = USBEvidence::Missing;
                         r.installerFiles = USBEvidence::Missing;
                     }),
                     plan(),
                     "This USB has no partition map. Erase it with the GUID partition layout, then make the installer "
                     "USB on it and check it again."},
        NextStepCase{"mbr_partition_map", drive([](RecoveryUSBReport &r) {
                         outsideGUID(r);
                         r.partitionMap = USBEvidence::Found;
                         r.installerFiles = USBEvidence::Missing;
                     }),
                     plan(),
                     "This USB doesn’t use the GUID partition layout yet; making the installer USB erases it with that "
                     "layout. Make the installer USB first, then check it again."},
        NextStepCase{"guid_map_without_installer",
                     drive([](RecoveryUSBReport &r) { r.installerFiles = USBEvidence::Missing; }), plan(),
                     "Make the installer USB first, then check it again."},
        NextStepCase{"opencore_missing_but_not_needed",
                     drive([](RecoveryUSBReport &r) { r.openCoreFiles = USBEvidence::Missing; }), plan(),
                     "Add your recovery kit."}),
    CaseName());

// One type serves the three tables below, which are split by row kind. kind says which row of the
// summary is compared; the other rows are left unchecked.
struct RowCase
{
    const char *name;
    RecoveryUSBReport report;
    Context context;
    USBSummaryRow::Kind kind;
    const char *title;
    const char *value;
    const char *detail;
    Tone tone;
};

class RecoveryUSBSummaryRowTest : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(RecoveryUSBSummaryRowTest, ReadsExactly)
{
    const RecoveryUSBSummary summary = RecoveryUSBSummary::make(GetParam().report, GetParam().context);
    // Finds the row by kind and not by index, so a case does not depend on row order or on whether
    // the plan adds an OpenCore row.
    const auto row = std::find_if(summary.rows.cbegin(), summary.rows.cend(),
                                  [](const USBSummaryRow &candidate) { return candidate.kind == GetParam().kind; });
    // ASSERT and not EXPECT, because it leaves the test at once; going on would dereference the
    // end iterator.
    ASSERT_NE(row, summary.rows.cend());
    // The extra parentheses keep the preprocessor from reading the commas inside the braces as
    // separators between macro arguments.
    EXPECT_EQ(*row,
              (USBSummaryRow{GetParam().kind, QString::fromUtf8(GetParam().title), QString::fromUtf8(GetParam().value),
                             QString::fromUtf8(GetParam().detail), GetParam().tone}));
}

using Kind = USBSummaryRow::Kind;
// With no macOS chosen there is nothing for an installer to mismatch, and the texts use a wording
// that names no target.
const Context kNoTarget = plan([](Context &c) { c.targetName.reset(); });

// The release name matches without regard to case, but the title keeps the drive's own spelling,
// hence "macOS sequoia installer". For a missing installer the title names the macOS of the plan,
// if there is one. An installer without a known version is Caution with or without a target, while
// a missing one is Neutral: the drive is just not prepared yet.
INSTANTIATE_TEST_SUITE_P(
    Installer, RecoveryUSBSummaryRowTest,
    ::testing::Values(
        RowCase{"matching_ignores_case",
                drive([](RecoveryUSBReport &r) { r.installerName = QStringLiteral("sequoia"); }), plan(),
                Kind::Installer, "macOS sequoia installer", "Found",
                "Matches the macOS you selected. Finding it doesn’t prove the USB starts up.", Tone::Positive},
        RowCase{"found_without_target", drive(), kNoTarget, Kind::Installer, "macOS Sequoia installer", "Found",
                "Finding it doesn’t prove the USB starts up.", Tone::Positive},
        RowCase{"mismatch", drive([](RecoveryUSBReport &r) { r.installerName = QStringLiteral("Sonoma"); }), plan(),
                Kind::Installer, "macOS Sonoma installer", "Doesn’t match",
                "You’re preparing for macOS Sequoia. Use an installer for that version.", Tone::Caution},
        RowCase{"version_unknown", drive([](RecoveryUSBReport &r) { r.installerName.reset(); }), plan(),
                Kind::Installer, "macOS installer", "Version unknown",
                "Confirm it installs macOS Sequoia before you use it.", Tone::Caution},
        RowCase{"version_unknown_without_target", drive([](RecoveryUSBReport &r) { r.installerName.reset(); }),
                kNoTarget, Kind::Installer, "macOS installer", "Version unknown",
                "Confirm which macOS it installs before you use it.", Tone::Caution},
        RowCase{"missing", drive([](RecoveryUSBReport &r) { r.installerFiles = USBEvidence::Missing; }), plan(),
                Kind::Installer, "macOS Sequoia installer", "Not found", "This USB doesn’t have a macOS installer yet.",
                Tone::Neutral},
        RowCase{"missing_without_target", drive([](RecoveryUSBReport &r) { r.installerFiles = USBEvidence::Missing; }),
                kNoTarget, Kind::Installer, "macOS installer", "Not found",
                "This USB doesn’t have a macOS installer yet.", Tone::Neutral},
        RowCase{"unreadable", drive([](RecoveryUSBReport &r) { r.installerFiles = USBEvidence::Unknown; }), plan(),
                Kind::Installer, "macOS installer", "Couldn’t be read",
                "Its volume isn’t mounted. Reconnect the USB and check again.", Tone::Caution}),
    CaseName());

// Overrides the count of 4 from kitNamed, to reach the singular text for 1 file and the plural for
// 0.
RecoveryKitFolderReport checked(RecoveryKitFolderReport kit, int files)
{
    kit.checkedFiles = files;
    return kit;
}

// Passing false for tessary takes Tessary out of the listed contents. If the package is absent
// too, the row names no contents and goes straight from the file count to "This checks the copy,
// not startup."
RecoveryKitFolderReport lacking(RecoveryKitFolderReport kit, QStringList missing, bool tessary = true)
{
    kit.missing = std::move(missing);
    kit.includesTessary = tessary;
    return kit;
}

// gtest needs a distinct prefix for each table on the same fixture. The tone follows what is
// known: Positive for verified files, Info for a kit not yet checked, Caution for one that is
// incomplete or unreadable, Critical for a mismatch and Neutral for no kit. Verified files do not
// suffice when the plan needs a package the kit lacks: the row then says incomplete, although its
// detail begins with "Files verified".
INSTANTIATE_TEST_SUITE_P(
    Kit, RecoveryUSBSummaryRowTest,
    ::testing::Values(
        RowCase{"unverified", drive(withKit(kUnverified)), plan(), Kind::Kit, "Recovery kit",
                "Present · not verified yet",
                "Checking reads every file against its checksum (Tessary, the verified OCLP installer).", Tone::Info},
        RowCase{"verified_one_file", drive(withKit(checked(kVerified, 1))), plan(), Kind::Kit, "Recovery kit",
                "Files verified",
                "1 file matches its checksum · Tessary, the verified OCLP installer. This checks the copy, not "
                "startup.",
                Tone::Positive},
        RowCase{"verified_no_file_for_another_mac", drive(withKit(checked(kOtherMac, 0))), kNoDestination, Kind::Kit,
                "Recovery kit", "Files verified",
                "0 files match their checksums · Tessary, the verified OCLP installer · made for iMac14,2 → macOS "
                "Sonoma. This checks the copy, not startup.",
                Tone::Positive},
        RowCase{"verified_unnamed_is_no_mismatch",
                drive(withKit(lacking(kitNamed(kUnnamedKit, RecoveryKitState::Verified, false), {}, false))), plan(),
                Kind::Kit, "Recovery kit", "Files verified",
                "4 files match their checksums. This checks the copy, not startup.", Tone::Positive},
        // A plan that needs OpenCore names the installer a kit lacks; a plan without OpenCore does not.
        RowCase{"unverified_without_patcher",
                drive(withKit(kitNamed(kUnnamedKit, RecoveryKitState::Unverified, false))), plan(), Kind::Kit,
                "Recovery kit", "Present · not verified yet",
                "Checking reads every file against its checksum (Tessary).", Tone::Info},
        RowCase{"unverified_without_patcher_for_opencore",
                drive(withKit(kitNamed(kUnnamedKit, RecoveryKitState::Unverified, false))), kOpenCorePlan, Kind::Kit,
                "Recovery kit", "Present · not verified yet",
                "Checking reads every file against its checksum (Tessary, no OCLP installer).", Tone::Info},
        RowCase{"verified_without_patcher_for_opencore", drive(withKit(kWithoutPatcher)), kOfferedPlan, Kind::Kit,
                "Recovery kit", "Offline kit incomplete",
                "Files verified · OCLP package missing or not verified for this target. Download it, then add a "
                "fresh kit.",
                Tone::Caution},
        // No package reviewed in this version: nothing to download; the screen says where OCLP comes from.
        RowCase{"without_patcher_none_reviewed", drive(withKit(kWithoutPatcher)), kOpenCorePlan, Kind::Kit,
                "Recovery kit", "Offline kit incomplete",
                "Files verified · OCLP package missing or not verified for this target.", Tone::Caution},
        // A drive without a GUID layout takes no kit: the row offers a folder instead.
        RowCase{"without_patcher_outside_guid", drive(withKit(kWithoutPatcher), outsideGUID), kOfferedPlan, Kind::Kit,
                "Recovery kit", "Offline kit incomplete",
                "Files verified · OCLP package missing or not verified for this target. Download it, then save a "
                "fresh kit to a folder.",
                Tone::Caution},
        RowCase{"verified_with_older_patcher", drive(withKit(kVerified)), plan([](Context &c) {
                    c.needsOpenCore = true;
                    // The kit carries 2.1.0. A package older than the required version counts as
                    // lacking, so the row equals that of a kit with no package.
                    c.requiredPatcherVersion = QStringLiteral("2.2.0");
                }),
                Kind::Kit, "Recovery kit", "Offline kit incomplete",
                "Files verified · OCLP package missing or not verified for this target. Download it, then add a "
                "fresh kit.",
                Tone::Caution},
        RowCase{"incomplete_lists_missing",
                drive(withKit(lacking(kitNamed(kThisKit, RecoveryKitState::Incomplete),
                                      {QStringLiteral("checksum list"), QStringLiteral("offline plan")}))),
                kOpenCorePlan, Kind::Kit, "Recovery kit", "Offline kit incomplete",
                "Missing: checksum list, offline plan.", Tone::Caution},
        RowCase{"incomplete_nothing_named", drive(withKit(kitNamed(kThisKit, RecoveryKitState::Incomplete))), plan(),
                Kind::Kit, "Recovery kit", "Offline kit incomplete", "Some of its parts are missing. Add a fresh kit.",
                Tone::Caution},
        RowCase{"incomplete_nothing_named_outside_guid",
                drive(withKit(kitNamed(kThisKit, RecoveryKitState::Incomplete)), outsideGUID), plan(), Kind::Kit,
                "Recovery kit", "Offline kit incomplete",
                "Some of its parts are missing. Save a fresh kit to a folder.", Tone::Caution},
        RowCase{"failed", drive(withKit(kFailed)), plan(), Kind::Kit, "Recovery kit", "Failed verification",
                "One or more files no longer match their checksums.", Tone::Critical},
        RowCase{"unreadable", drive(withKit(kUnreadable)), plan(), Kind::Kit, "Recovery kit", "Couldn’t be checked",
                "The kit folder or its checksum list couldn’t be read.", Tone::Caution},
        RowCase{"not_present", drive(), plan(), Kind::Kit, "Recovery kit", "Not on this USB",
                "Add your plan and Tessary in their own folder. Nothing else changes.", Tone::Neutral},
        // The layout refuses a kit, whatever volumes the drive lists: the row invites none.
        RowCase{"not_present_outside_guid", drive(outsideGUID), plan(), Kind::Kit, "Recovery kit", "Not on this USB",
                "Tessary adds a kit only to a USB with the GUID partition layout, so none can be added to this one.",
                Tone::Neutral},
        RowCase{"not_present_layout_unread", drive([](RecoveryUSBReport &r) { r.gptLayout = USBEvidence::Unknown; }),
                kNoDestination, Kind::Kit, "Recovery kit", "Not on this USB",
                "Tessary adds a kit only to a USB with the GUID partition layout, and this USB’s layout couldn’t be "
                "read.",
                Tone::Neutral}),
    CaseName());

// The row exists only for plans that need OpenCore, so each case uses kOpenCorePlan. Where the
// files are Unknown the detail tells how far the check came: no EFI partition confirmed, partition
// found but inaccessible, or partition found but unmounted. Critical is kept for an OpenCore built
// for another Mac, which is present but unfit.
INSTANTIATE_TEST_SUITE_P(
    OpenCore, RecoveryUSBSummaryRowTest,
    ::testing::Values(
        RowCase{"built_for_another_mac", drive([](RecoveryUSBReport &r) {
                    r.openCoreBuild = OpenCoreBuildInfo{"iMac14,2", std::nullopt};
                }),
                kOpenCorePlan, Kind::OpenCore, "OpenCore on the USB’s EFI", "Built for iMac14,2",
                "This OpenCore was built for a different Mac. In OCLP Settings, choose the destination model, then "
                "Build and Install OpenCore to this USB again.",
                Tone::Critical},
        RowCase{"no_efi_partition", drive([](RecoveryUSBReport &r) {
                    r.openCoreFiles = USBEvidence::Missing;
                    // Decides the detail: with the partition Missing the text blames the
                    // partition, and with it Found, as in the next case, the text says that the
                    // files are not on it.
                    r.efiPartition = USBEvidence::Missing;
                }),
                kOpenCorePlan, Kind::OpenCore, "OpenCore on the USB’s EFI", "Not found",
                "This USB has no EFI partition for OpenCore.", Tone::Caution},
        RowCase{"efi_without_opencore", drive([](RecoveryUSBReport &r) { r.openCoreFiles = USBEvidence::Missing; }),
                kOpenCorePlan, Kind::OpenCore, "OpenCore on the USB’s EFI", "Not found",
                "The EFI was readable and OpenCore’s files aren’t on it.", Tone::Caution},
        RowCase{"efi_unconfirmed", drive([](RecoveryUSBReport &r) {
                    r.openCoreFiles = USBEvidence::Unknown;
                    r.efiPartition = USBEvidence::Unknown;
                    // An unread layout leaves the EFI question open, so the row says "Not checked"
                    // and is Neutral. outsideGUID sets the layout to Missing with the same Unknown
                    // EFI and OpenCore values, and the row becomes "Not found" with Caution.
                    r.gptLayout = USBEvidence::Unknown;
                }),
                kOpenCorePlan, Kind::OpenCore, "OpenCore on the USB’s EFI", "Not checked",
                "No EFI partition confirmed; the USB’s layout could not be inspected.", Tone::Neutral},
        // The layout was read and is not GUID: no EFI partition OpenCore could use, said as found,
        // not as something left unchecked.
        RowCase{"layout_not_guid", drive(outsideGUID), kOpenCorePlan, Kind::OpenCore, "OpenCore on the USB’s EFI",
                "Not found", "This USB doesn’t use the GUID partition layout and has no EFI partition for OpenCore.",
                Tone::Caution},
        RowCase{"efi_inaccessible", drive([](RecoveryUSBReport &r) { r.openCoreFiles = USBEvidence::Unknown; }),
                kOpenCorePlan, Kind::OpenCore, "OpenCore on the USB’s EFI", "Not checked",
                "EFI partition found · inaccessible. OpenCore files were not checked.", Tone::Neutral},
        RowCase{"efi_unmounted", drive([](RecoveryUSBReport &r) {
                    r.openCoreFiles = USBEvidence::Unknown;
                    // drive() sets this to true, and with true the same evidence reads as
                    // inaccessible. An absent value reads as unmounted, just as the false in the
                    // next case does.
                    r.efiMounted.reset();
                }),
                kOpenCorePlan, Kind::OpenCore, "OpenCore on the USB’s EFI", "Not checked",
                "EFI partition found · unmounted. OpenCore files were not checked; this does not mean they are "
                "missing. Follow the boot guide on the destination Mac: Option → EFI Boot → Install macOS. Tessary "
                "never mounts EFI.",
                Tone::Neutral},
        // Without an installer on the drive there is no boot guide to follow from it.
        RowCase{"efi_unmounted_without_installer", drive([](RecoveryUSBReport &r) {
                    r.openCoreFiles = USBEvidence::Unknown;
                    r.efiMounted = false;
                    r.installerFiles = USBEvidence::Missing;
                    r.installerName.reset();
                }),
                kOpenCorePlan, Kind::OpenCore, "OpenCore on the USB’s EFI", "Not checked",
                "EFI partition found · unmounted. OpenCore files were not checked; this does not mean they are "
                "missing. Tessary never mounts EFI.",
                Tone::Neutral},
        RowCase{"found_for_this_mac", drive([](RecoveryUSBReport &r) {
                    // No version is recorded for this build; a model equal to the plan's is enough
                    // to name the Mac in the detail.
                    r.openCoreBuild = OpenCoreBuildInfo{"MacBookPro11,3", std::nullopt};
                }),
                kOpenCorePlan, Kind::OpenCore, "OpenCore on the USB’s EFI", "Found",
                "OCLP built it for MacBookPro11,3. That doesn’t show the USB starts up.", Tone::Positive},
        RowCase{"found_without_build", drive(), kOpenCorePlan, Kind::OpenCore, "OpenCore on the USB’s EFI", "Found",
                "OpenCore’s files were read on the EFI. That doesn’t show they’re built for the destination Mac.",
                Tone::Positive}),
    CaseName());

TEST(RecoveryUSBSummaryTest, ProtectedDriveOffersNothing)
{
    const RecoveryUSBReport report = drive([](RecoveryUSBReport &r) {
        // The kit, and the destination in the default plan, give the summary something it could
        // offer, so the empty results below come from the protection alone.
        withKit(kVerified)(r);
        r.protectedReason = QStringLiteral("Time Machine destination · protect this disk");
    });
    const RecoveryUSBSummary summary = RecoveryUSBSummary::make(report, plan());
    EXPECT_TRUE(summary.isProtected);
    EXPECT_EQ(summary.primary, std::nullopt);
    EXPECT_TRUE(summary.secondary.isEmpty());
    EXPECT_EQ(summary.destination, std::nullopt);
    // The reason is quoted and then followed by a full stop and a fixed sentence, so a reason
    // should not bring its own final stop.
    EXPECT_EQ(summary.note, QStringLiteral("Time Machine destination · protect this disk. Tessary won’t change it."));
    EXPECT_EQ(summary.nextStep, QStringLiteral("Use a different USB drive. Tessary leaves this one alone."));
    // Index 1 is the kit row, which follows the installer row. Protection takes away the actions
    // but not the findings, so rows and contents still describe the drive.
    EXPECT_EQ(summary.rows.at(1).value, QStringLiteral("Files verified"));
    EXPECT_EQ(summary.contents, QStringLiteral("macOS Sequoia installer · recovery kit (verified copy)"));
}

TEST(RecoveryUSBSummaryTest, ChoosesAToolsVolumeOfThisDriveFirst)
{
    const RecoveryToolsVolumeSelection data = volumeOn(QStringLiteral("disk4"), QStringLiteral("Data"));
    const RecoveryToolsVolumeSelection tools = volumeOn(QStringLiteral("disk4"), QStringLiteral("Tessary Tools"));
    // Counts as a tools label in spite of the capitals and the outer spaces.
    const RecoveryToolsVolumeSelection second = volumeOn(QStringLiteral("disk4"), QStringLiteral(" TESSARY "));
    // disk40 begins with disk4, so ids must be compared whole; a prefix comparison would take this
    // foreign volume for one of the drive's own.
    const RecoveryToolsVolumeSelection foreign = volumeOn(QStringLiteral("disk40"), QStringLiteral("Tessary"));
    // The inner lambda refers to volumes by reference, which holds because plan calls it at once,
    // before volumes goes out of scope.
    const auto destination = [](QList<RecoveryToolsVolumeSelection> volumes) {
        return RecoveryUSBSummary::make(drive(), plan([&](Context &c) { c.destinations = volumes; })).destination;
    };
    // A tools label wins over an own volume that stands earlier in the list.
    EXPECT_EQ(destination({data, tools}), tools);
    // Of two tools volumes the earlier one is taken; the foreign volume at the front is passed
    // over although its label would fit.
    EXPECT_EQ(destination({foreign, data, second, tools}), second);
    // Without a tools volume the drive's other listed volume serves, whatever its label: "Data" is
    // accepted here.
    EXPECT_EQ(destination({foreign, data}), data);
    EXPECT_EQ(destination({foreign}), std::nullopt);
    // With no destination of its own the drive cannot take a new kit, so the primary action
    // changes from addKit to saveToFolder.
    EXPECT_EQ(RecoveryUSBSummary::make(drive(), plan([&](Context &c) { c.destinations = {foreign}; })).primary,
              USBKitAction::saveToFolder());
    // The copy writes only to a GUID disk, so a volume of any other drive is no destination.
    EXPECT_EQ(RecoveryUSBSummary::make(drive([](RecoveryUSBReport &r) { r.gptLayout = USBEvidence::Missing; }),
                                       plan([&](Context &c) { c.destinations = {tools}; }))
                  .destination,
              std::nullopt);
}

// The parts come in the order installer, kit, OpenCore. OpenCore is named only if the plan needs
// it: the first two checks use equal drives and differ in the plan.
TEST(RecoveryUSBSummaryTest, ContentsLineNamesWhatTheDriveHolds)
{
    const auto contents = [](const RecoveryUSBReport &report, const Context &context) {
        return RecoveryUSBSummary::make(report, context).contents;
    };
    EXPECT_EQ(contents(drive(withKit(kVerified)), kOpenCorePlan),
              QStringLiteral("macOS Sequoia installer · recovery kit (verified copy) · OpenCore"));
    EXPECT_EQ(contents(drive(withKit(kVerified)), plan()),
              QStringLiteral("macOS Sequoia installer · recovery kit (verified copy)"));
    EXPECT_EQ(contents(drive([](RecoveryUSBReport &r) {
                           // Without a name the installer is still listed, as "a macOS installer",
                           // because its files are Found.
                           r.installerName.reset();
                           withKit(kFailed)(r);
                       }),
                       plan()),
              QStringLiteral("a macOS installer · recovery kit (failed verification)"));
    EXPECT_EQ(contents(drive([](RecoveryUSBReport &r) {
                           r.installerFiles = USBEvidence::Missing;
                           // An absent list with Unknown evidence is still worth a mention as a
                           // folder that could not be read. An Unknown installer, in the next
                           // check, is left out of the line.
                           r.kits.reset();
                           r.offlineKit = USBEvidence::Unknown;
                       }),
                       plan()),
              QStringLiteral("a recovery kit folder that couldn’t be read"));
    EXPECT_EQ(contents(drive([](RecoveryUSBReport &r) { r.installerFiles = USBEvidence::Unknown; }), kOpenCorePlan),
              QStringLiteral("OpenCore"));
    // drive() reports OpenCore as Found, but this plan does not need it, so the line speaks of the
    // installer and the kit and names nothing.
    EXPECT_EQ(contents(drive([](RecoveryUSBReport &r) { r.installerFiles = USBEvidence::Missing; }), plan()),
              QStringLiteral("No macOS installer or recovery kit found"));
}

TEST(RecoveryUSBSummaryTest, FindingsFollowTheReport)
{
    // Two rows without OpenCore; an empty kit list is no kit whatever the evidence says.
    const RecoveryUSBSummary plain =
        RecoveryUSBSummary::make(drive([](RecoveryUSBReport &r) { r.offlineKit = USBEvidence::Found; }), plan());
    EXPECT_EQ(plain.driveID, QStringLiteral("disk4"));
    EXPECT_EQ(plain.rows.size(), 2);
    EXPECT_EQ(plain.openCore, USBOpenCoreFinding::notNeeded());
    EXPECT_EQ(plain.kit, USBKitFinding::notPresent());
    EXPECT_EQ(plain.installer, USBInstallerFinding::matching(QStringLiteral("Sequoia")));

    // The preferred kit is the one for this Mac and target, even when another is verified.
    const RecoveryUSBReport twoKits = drive([](RecoveryUSBReport &r) {
        r.kits = QList<RecoveryKitFolderReport>{kUnverified, kOtherMac};
    });
    EXPECT_EQ(RecoveryUSBSummary::make(twoKits, plan()).kit, USBKitFinding::unverified(kUnverified));

    const RecoveryUSBSummary withOpenCore = RecoveryUSBSummary::make(drive(withKit(kWithoutPatcher)), kOpenCorePlan);
    // The third row is the OpenCore row, which the plain plan above does not get.
    EXPECT_EQ(withOpenCore.rows.size(), 3);
    EXPECT_EQ(withOpenCore.kit, USBKitFinding::incomplete(kWithoutPatcher));
    // The finding is incomplete because the plan needs a package that this kit lacks, while the
    // folder keeps the state of its files. Code that wants the state on disk has to read it from
    // folder().
    EXPECT_EQ(withOpenCore.kit.folder()->state, RecoveryKitState::Verified);
}

TEST(RecoveryUSBSummaryTest, ModelValuesCompareWhole)
{
    // These findings are made without a kit, so there is no folder to return; a failed finding
    // carries its kit along.
    EXPECT_EQ(USBKitFinding::unreadable().folder(), std::nullopt);
    EXPECT_EQ(USBKitFinding::notPresent().folder(), std::nullopt);
    EXPECT_EQ(USBKitFinding::failed(kFailed).folder(), kFailed);
    EXPECT_EQ(usbSummaryRowKindTable().fromRaw(QStringLiteral("openCore")), USBSummaryRow::Kind::OpenCore);
    // Row kinds are looked up by a raw name that begins in lower case, and the match is exact.
    EXPECT_EQ(usbSummaryRowKindTable().fromRaw(QStringLiteral("OpenCore")), std::nullopt);
    // Setting patcherAvailable gives this kit two secondary actions, verifyKit and copyFreshKit;
    // the swap below needs both entries to exist.
    RecoveryUSBSummary first =
        RecoveryUSBSummary::make(drive(withKit(kWithoutPatcher)), plan([](Context &c) { c.patcherAvailable = true; }));
    RecoveryUSBSummary swapped = first;
    // Equality takes order into account: the same actions in another order make a different
    // summary, so a reordering counts as a change.
    std::swap(swapped.secondary[0], swapped.secondary[1]);
    EXPECT_NE(first, swapped);
}

} // namespace
