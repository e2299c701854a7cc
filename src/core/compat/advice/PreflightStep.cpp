/*
 * Turns a PreflightStep into what the user sees: a title, a reason and the effect on the Mac. Each
 * of the three methods visits the variant in `value` with a set of lambdas, and the payload of the
 * active case fills the variable parts of the wording. title() and reason() name every case, so a
 * new case doesn't compile until both handle it, whereas effect() has a catch-all that accepts it
 * silently. Confirmations and guides take their wording from helper functions, which have to keep
 * pace with the task ids and guide kinds.
 */
#include "PreflightStep.h"

namespace corbelan {

namespace {

// Merges several lambdas into one callable, so that std::visit picks one by the type of the active
// case. The using-declaration is needed because call operators inherited from different bases
// would otherwise be ambiguous.
template <class... Handlers> struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas, whose types have no name to write out.
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

using Step = PreflightStep;

// There is no default label, so a compiler that checks switches can point out a kind without a
// title. The return after the switch serves only values outside the enumerators.
QString guideTitle(Step::Guide kind)
{
    switch (kind) {
    case Step::Guide::AppleInstall:
        return QStringLiteral(u"Open Apple’s Installation Guide");
    case Step::Guide::AppleUpdate:
        return QStringLiteral(u"Apple’s Software Update Steps");
    case Step::Guide::Dortania:
        return QStringLiteral(u"Open Dortania’s Guide");
    case Step::Guide::AppleReinstall:
        return QStringLiteral(u"Open Apple’s Reinstall Guide");
    case Step::Guide::DortaniaPostInstall:
        return QStringLiteral(u"Open Dortania’s Post-Install Guide");
    }
    return {};
}

// A new guide kind needs an entry here as well as in guideTitle(), or its button appears with an
// empty reason.
QString guideReason(Step::Guide kind)
{
    switch (kind) {
    case Step::Guide::AppleInstall:
        return QStringLiteral(u"Everything you’ve confirmed is in place.");
    case Step::Guide::AppleUpdate:
        // PreflightAdvisor picks this guide only for a Mac entered by hand, which is why the text
        // sets the destination Mac apart from this one.
        return QStringLiteral("Update macOS on the destination Mac. Software Update on this Mac would update the "
                              "wrong computer.");
    case Step::Guide::Dortania:
        return QStringLiteral(u"Follow Dortania’s steps for this model, with your backup at hand.");
    case Step::Guide::AppleReinstall:
        return QStringLiteral(u"Apple’s steps cover erasing and reinstalling an earlier version.");
    case Step::Guide::DortaniaPostInstall:
        return QStringLiteral(u"Check that Wi-Fi, graphics, sleep and other features work. Tessary can’t test them "
                              u"for you.");
    }
    return {};
}

// Ids are compared as text, and whatever isn't tested here falls through to the known-issues
// title. That is how "limitations" gets its wording, but a misspelt id would get it too, without
// any error.
QString confirmTitle(const QString &task)
{
    if (task == QLatin1String("backup"))
        return QStringLiteral("Confirm You Can Restore");
    if (task == QLatin1String("storage"))
        return QStringLiteral("Confirm Storage");
    if (task == QLatin1String("apps"))
        return QStringLiteral("Confirm Apps and Devices");
    if (task == QLatin1String("recovery"))
        return QStringLiteral("Confirm a Recovery Method");
    return QStringLiteral("Review Known Issues");
}

// Tests the same ids as confirmTitle() and falls back the same way, so title and reason describe
// the same task. Keep the two in step.
QString confirmReason(const QString &task)
{
    if (task == QLatin1String("backup"))
        return QStringLiteral("A backup only helps if you know how to restore it.");
    if (task == QLatin1String("storage"))
        return QStringLiteral(u"Check the free space against the installer you’ll use.");
    if (task == QLatin1String("apps"))
        return QStringLiteral("Make sure the apps and devices you rely on work with this version.");
    if (task == QLatin1String("recovery"))
        return QStringLiteral(u"Know how you’ll start up and reinstall if the upgrade fails.");
    return QStringLiteral("Read the requirements and known issues for this Mac and version.");
}

} // namespace

QString text(PreflightEffect effect)
{
    switch (effect) {
    case PreflightEffect::ChangesNothing:
        return QStringLiteral("Changes nothing on your Mac");
    case PreflightEffect::OpensApp:
        return QStringLiteral("Opens an app that asks before changing anything");
    case PreflightEffect::Downloads:
        return QStringLiteral("Downloads and verifies a file. Nothing is installed");
    case PreflightEffect::StartsBackup:
        return QStringLiteral("Starts a backup to your Time Machine disk");
    case PreflightEffect::InstallsAfterConfirmation:
        return QStringLiteral(u"Asks first, then opens Apple’s Installer");
    }
    return {};
}

// Downloading doesn't count, since nothing is installed, and neither does opening an app that asks
// first. A new effect yields false until it is added here.
bool changesMac(PreflightEffect effect)
{
    return effect == PreflightEffect::StartsBackup || effect == PreflightEffect::InstallsAfterConfirmation;
}

QString PreflightStep::title() const
{
    return std::visit(
        Overloaded{
            [](const BackUpNow &) { return QStringLiteral("Back Up Now"); },
            [](const Confirm &step) { return confirmTitle(step.task); },
            [](const DownloadPatcher &step) {
                return QStringLiteral("Download OCLP ") + step.version + QStringLiteral(u"…");
            },
            [](const FindInstaller &) { return QStringLiteral(u"Check Apple’s Installers"); },
            [](const InstallSavedPatcher &step) {
                return QStringLiteral("Install OCLP ") + step.version + QStringLiteral(u"…");
            },
            [](const OpenGuide &step) { return guideTitle(step.kind); },
            [](const UpgradeWithSoftwareUpdate &) { return QStringLiteral("Upgrade with Software Update"); },
            [](const ContinuePath &step) {
                // The "usb" item is named by its task, the others by their position: number 3
                // gives "Go to Step 3".
                if (step.item.id == QLatin1String("usb"))
                    return QStringLiteral("Check the USB");
                return QStringLiteral("Go to Step ") + QString::number(step.item.number);
            },
            [](const ReviewCompatibility &) { return QStringLiteral("See Why"); },
            [](const SetUpTimeMachine &) { return QStringLiteral(u"Set Up Time Machine…"); },
            [](const ChooseUse &) { return QStringLiteral("Say How You Use This Mac"); },
            [](const OpenPatcher &) { return QStringLiteral("Open OCLP"); },
            [](const OpenSoftwareUpdate &) { return QStringLiteral("Open Software Update"); },
        },
        value);
}

// Carries the payload that title() leaves out, such as the target's name or a path item's hint.
QString PreflightStep::reason() const
{
    return std::visit(
        Overloaded{
            [](const BackUpNow &step) {
                // Only the presence of the date matters here; the date itself isn't shown.
                return step.staleSince ? QStringLiteral(u"Your last backup isn’t recent.")
                                       : QStringLiteral("Time Machine has no completed backup on record.");
            },
            [](const Confirm &step) { return confirmReason(step.task); },
            [](const DownloadPatcher &step) {
                // The first sentence states that no other release covers the version, so
                // `prerelease` must be set only when that is true.
                return step.prerelease ? QStringLiteral(u"This prerelease is the only release that covers this "
                                                        u"version. Download it while you’re online.")
                                       : QStringLiteral(u"Get Dortania’s official installer while you’re online.");
            },
            [](const FindInstaller &step) {
                // Expects the bare release name, because "macOS " is put in front: "Ventura" gives
                // "Going back to macOS Ventura needs its full installer."
                return QStringLiteral("Going back to macOS ") + step.target
                       + QStringLiteral(" needs its full installer.");
            },
            [](const InstallSavedPatcher &) {
                return QStringLiteral("Your verified OCLP package is saved. Install it, then run Post-Install Root "
                                      "Patch.");
            },
            [](const OpenGuide &step) { return guideReason(step.kind); },
            [](const UpgradeWithSoftwareUpdate &step) {
                // The opening sentence holds because PreflightAdvisor returns this step only after
                // each confirmation is given and no path step is left.
                return QStringLiteral(u"Everything you’ve confirmed is in place. Software Update downloads and "
                                      u"installs macOS ")
                       + step.target + QLatin1Char('.');
            },
            [](const ContinuePath &step) {
                // The full stop after the title is added here, so item titles should come without
                // one. Number 2, title "Prepare the USB" and hint "Use an empty drive." read "Step
                // 2: Prepare the USB. Use an empty drive."
                return QStringLiteral("Step ") + QString::number(step.item.number) + QStringLiteral(": ")
                       + step.item.title + QStringLiteral(". ") + step.item.hint;
            },
            [](const ReviewCompatibility &) {
                return QStringLiteral(u"There’s no supported route to this version, so preparation can’t help "
                                      u"yet.");
            },
            [](const SetUpTimeMachine &) { return QStringLiteral("No Time Machine backup is set up on this Mac."); },
            [](const ChooseUse &) {
                return QStringLiteral("It decides whether Tessary suggests waiting for this unsupported upgrade.");
            },
            [](const OpenPatcher &) {
                return QStringLiteral("In OCLP, choose Post-Install Root Patch. It may restore Wi-Fi, graphics and "
                                      "other features, and asks before changing anything.");
            },
            [](const OpenSoftwareUpdate &) {
                // True because PreflightAdvisor offers this step only once "backup", "recovery",
                // "apps" and "limitations" are all confirmed.
                return QStringLiteral("Your recovery safeguards are confirmed. Software Update keeps this macOS "
                                      "current.");
            },
        },
        value);
}

// A lambda for a named case wins over the generic one, since overload resolution prefers a
// non-template when both match equally well. Confirm, FindInstaller, OpenGuide, ContinuePath,
// ReviewCompatibility and ChooseUse end up in the generic one. A new case would too, so one that
// opens, downloads or changes something needs its own line. The two effects that changesMac()
// reports come only from BackUpNow and InstallSavedPatcher.
PreflightEffect PreflightStep::effect() const
{
    return std::visit(Overloaded{
                          [](const BackUpNow &) { return PreflightEffect::StartsBackup; },
                          [](const DownloadPatcher &) { return PreflightEffect::Downloads; },
                          [](const InstallSavedPatcher &) { return PreflightEffect::InstallsAfterConfirmation; },
                          [](const UpgradeWithSoftwareUpdate &) { return PreflightEffect::OpensApp; },
                          [](const SetUpTimeMachine &) { return PreflightEffect::OpensApp; },
                          [](const OpenPatcher &) { return PreflightEffect::OpensApp; },
                          [](const OpenSoftwareUpdate &) { return PreflightEffect::OpensApp; },
                          [](const auto &) { return PreflightEffect::ChangesNothing; },
                      },
                      value);
}

} // namespace corbelan
