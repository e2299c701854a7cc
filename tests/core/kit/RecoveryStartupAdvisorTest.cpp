/*
 * Pins the startup, Recovery and limitation texts that RecoveryStartupAdvisor::advice returns for
 * a Mac's architecture and two route flags. Each table row supplies the three inputs and the three
 * texts, and one parameterised test adds the support link and compares the complete result. The
 * architecture selects the first two texts, while the flags select the limitation on their own.
 */
#include "kit/RecoveryStartupAdvisor.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

const char16_t *const kIntelRecovery = u"Hold Command (⌘)-R for built-in Recovery. Internet Recovery uses "
                                       u"Option-Command-R and needs a working connection.";
// Takes precedence over kDowngradeLimit: the row with both flags set expects this text.
const char16_t *const kUnsupportedLimit = u"Apple Recovery may reinstall a supported macOS, not your OCLP-patched "
                                          u"installation. Keep your own backup and a recovery kit.";
const char16_t *const kDowngradeLimit = u"Recovery doesn’t guarantee your older target version. Confirm Apple "
                                        u"offers the installer and that your files can be restored.";
// Expected when neither flag is set, whether the architecture is known or not.
const char16_t *const kPlainLimit = u"Reinstalling macOS is not a substitute for a backup you can restore.";

struct StartupCase
{
    const char *name;
    // Matched exactly, including case. "ARM64" must give the same confirm-first advice as no
    // value, rather than the steps for "arm64".
    std::optional<QString> architecture;
    bool unsupported;
    bool downgrade;
    const char16_t *startupPicker;
    const char16_t *recovery;
    const char16_t *limitation;
};

class StartupAdviceTest : public ::testing::TestWithParam<StartupCase>
{
};

TEST_P(StartupAdviceTest, ByArchitectureAndRoute)
{
    const StartupCase &c = GetParam();
    // The link is the same for every row, so it is written here instead of in the table. The
    // initialisers follow the member order of RecoveryStartupAdvice, and swapping two of these
    // strings would still compile.
    const RecoveryStartupAdvice expected{QString::fromUtf16(c.startupPicker), QString::fromUtf16(c.recovery),
                                         QString::fromUtf16(c.limitation),
                                         QStringLiteral("https://support.apple.com/en-us/102603")};
    EXPECT_EQ(RecoveryStartupAdvisor::advice(c.architecture, c.unsupported, c.downgrade), expected);
}

// The flags are varied along with the architecture to show they act separately. In
// architecture_in_other_case, "ARM64" falls back to the unknown-Mac texts, yet unsupported = true
// still yields kUnsupportedLimit.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupAdviceTest,
    ::testing::Values(
        StartupCase{"intel_unsupported_and_downgrade", QStringLiteral("x86_64"), true, true,
                    u"Hold Option (⌥) while turning on the destination Intel Mac. Choose the USB’s EFI Boot entry, "
                    u"then the macOS installer in OpenCore’s picker.",
                    kIntelRecovery, kUnsupportedLimit},
        StartupCase{"intel_supported_downgrade", QStringLiteral("x86_64"), false, true,
                    u"Hold Option (⌥) while turning on your Intel Mac to choose an external startup drive.",
                    kIntelRecovery, kDowngradeLimit},
        StartupCase{"apple_silicon", QStringLiteral("arm64"), false, false,
                    u"Shut down, then hold the power button until Startup Options appear. Choose a startup disk or "
                    u"Options.",
                    u"Select Options from Startup Options to open macOS Recovery.", kPlainLimit},
        StartupCase{"architecture_unknown", std::nullopt, false, false,
                    u"Confirm whether this Mac is Intel or Apple silicon before choosing startup keys.",
                    u"Apple documents different recovery and external-startup steps for each type of Mac.",
                    kPlainLimit},
        StartupCase{"architecture_in_other_case", QStringLiteral("ARM64"), true, false,
                    u"Confirm whether this Mac is Intel or Apple silicon before choosing startup keys.",
                    u"Apple documents different recovery and external-startup steps for each type of Mac.",
                    kUnsupportedLimit}),
    CaseName());

} // namespace
