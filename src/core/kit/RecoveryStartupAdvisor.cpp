/*
 * Turns a Mac's processor architecture and two plan flags into fixed sentences on startup keys,
 * Recovery and what Recovery can't do. The architecture picks the two key-press texts, while the
 * flags pick the limitation separately, so an unknown architecture still gets a complete
 * limitation. Nothing is read from the machine and nothing is kept between calls.
 */
#include "RecoveryStartupAdvisor.h"

namespace corbelan {

namespace {

QString limitationFor(bool unsupported, bool downgrade)
{
    // Tested first, so a plan that is both unsupported and a downgrade gets only this sentence.
    if (unsupported) {
        return QStringLiteral("Apple Recovery may reinstall a supported macOS, not your OCLP-patched installation. "
                              "Keep your own backup and a recovery kit.");
    }
    if (downgrade) {
        return QStringLiteral(u"Recovery doesn’t guarantee your older target version. Confirm Apple offers the "
                              u"installer and that your files can be restored.");
    }
    return QStringLiteral("Reinstalling macOS is not a substitute for a backup you can restore.");
}

} // namespace

RecoveryStartupAdvice RecoveryStartupAdvisor::advice(const std::optional<QString> &architecture, bool unsupported,
                                                     bool downgrade)
{
    RecoveryStartupAdvice advice;
    // An empty optional equals neither string, so a missing architecture falls through to the last
    // branch, and so does "X86_64", because case counts. The `unsupported` flag changes only the
    // Intel picker text.
    if (architecture == QLatin1String("x86_64")) {
        advice.startupPicker =
            unsupported ? QStringLiteral(u"Hold Option (⌥) while turning on the destination Intel Mac. Choose the "
                                         u"USB’s EFI Boot entry, then the macOS installer in OpenCore’s picker.")
                        : QStringLiteral(u"Hold Option (⌥) while turning on your Intel Mac to choose an external "
                                         u"startup drive.");
        advice.recovery = QStringLiteral(u"Hold Command (⌘)-R for built-in Recovery. Internet Recovery uses "
                                         u"Option-Command-R and needs a working connection.");
    } else if (architecture == QLatin1String("arm64")) {
        advice.startupPicker = QStringLiteral("Shut down, then hold the power button until Startup Options appear. "
                                              "Choose a startup disk or Options.");
        advice.recovery = QStringLiteral("Select Options from Startup Options to open macOS Recovery.");
    } else {
        advice.startupPicker =
            QStringLiteral("Confirm whether this Mac is Intel or Apple silicon before choosing startup keys.");
        advice.recovery =
            QStringLiteral("Apple documents different recovery and external-startup steps for each type of Mac.");
    }
    // Set outside the branches, because the limitation and the help link apply to whichever
    // architecture was given.
    advice.limitation = limitationFor(unsupported, downgrade);
    advice.helpURL = QStringLiteral("https://support.apple.com/en-us/102603");
    return advice;
}

} // namespace corbelan
