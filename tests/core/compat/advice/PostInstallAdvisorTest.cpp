#include "compat/advice/PostInstallAdvisor.h"

#include "media/PatcherStatus.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// The patcher installed from its package, booted through OpenCore, root patches applied to 23E214.
PatcherStatus bootedPatcher()
{
    PatcherStatus status;
    status.installedVersion = QStringLiteral("2.0.1");
    status.bootedVersion = QStringLiteral("2.0.1");
    status.rootPatchOS = QStringLiteral("23.4 (23E214)");
    return status;
}

struct PostInstallCase
{
    const char *name;
    bool unsupportedRoute;
    std::optional<double> currentMajor;
    std::optional<double> targetMajor;
    std::optional<QString> runningBuild;
    void (*change)(std::optional<PatcherStatus> &);
    PostInstallNextAction action;
    const char16_t *headline;
    const char16_t *explanation;
};

class PostInstallTest : public ::testing::TestWithParam<PostInstallCase>
{
};

TEST_P(PostInstallTest, FirstMatchingRowDecides)
{
    const PostInstallCase &c = GetParam();
    std::optional<PatcherStatus> patcher = bootedPatcher();
    c.change(patcher);
    const PostInstallAssessment expected{c.action, QString::fromUtf16(c.headline), QString::fromUtf16(c.explanation)};
    EXPECT_EQ(PostInstallAdvisor::evaluate(c.unsupportedRoute, c.currentMajor, c.targetMajor, c.runningBuild, patcher),
              expected);
}

using A = PostInstallNextAction;
const std::optional<QString> kBuild = QStringLiteral("23E214");
const char16_t *const kNotApplicable = u"This check appears once the selected unsupported macOS is already running.";
const char16_t *const kGetPatcher = u"Get the reviewed installer from your recovery kit if Wi-Fi is unavailable, or "
                                    u"download it while connected.";

void unchanged(std::optional<PatcherStatus> &) {}

INSTANTIATE_TEST_SUITE_P(
    Rows, PostInstallTest,
    ::testing::Values(
        PostInstallCase{"supported_route", false, 14, 14, kBuild, unchanged, A::NotApplicable,
                        u"Not a post-install recovery check", kNotApplicable},
        PostInstallCase{"current_major_missing", true, std::nullopt, 14, kBuild, unchanged, A::NotApplicable,
                        u"Not a post-install recovery check", kNotApplicable},
        PostInstallCase{"target_not_running_yet", true, 13, 14, kBuild, unchanged, A::NotApplicable,
                        u"Not a post-install recovery check", kNotApplicable},
        PostInstallCase{"no_patcher_reading", true, 14, 14.0, kBuild,
                        [](std::optional<PatcherStatus> &p) { p.reset(); }, A::GetPatcher,
                        u"Get OpenCore Legacy Patcher", kGetPatcher},
        PostInstallCase{"patcher_not_installed", true, 14, 14, kBuild,
                        [](std::optional<PatcherStatus> &p) { p->installedVersion.reset(); }, A::GetPatcher,
                        u"Get OpenCore Legacy Patcher", kGetPatcher},
        PostInstallCase{"app_only_counts_as_installed", true, 14, 14, kBuild,
                        [](std::optional<PatcherStatus> &p) {
                            p->installedVersion.reset();
                            p->appVersion = QStringLiteral("2.0.1");
                        },
                        A::CheckHardwareFeatures, u"Root patches match this build",
                        u"Tessary found matching patch records. Check Wi-Fi, graphics and other hardware before "
                        u"considering this upgrade finished."},
        PostInstallCase{"not_booted_through_opencore", true, 14, 14, kBuild,
                        [](std::optional<PatcherStatus> &p) { p->bootedVersion.reset(); }, A::CheckBootConfiguration,
                        u"Check how this Mac started",
                        u"OCLP is installed, but Tessary hasn’t verified an OpenCore boot. Open OCLP to review the "
                        u"configuration for this Mac."},
        PostInstallCase{"running_build_empty", true, 14, 14, QString(), unchanged, A::CheckSystemBuild,
                        u"Check the exact macOS build",
                        u"The installed build isn’t available. OCLP may need matching resources before root patches "
                        u"can be checked."},
        PostInstallCase{"running_build_missing", true, 14, 14, std::nullopt, unchanged, A::CheckSystemBuild,
                        u"Check the exact macOS build",
                        u"The installed build isn’t available. OCLP may need matching resources before root patches "
                        u"can be checked."},
        PostInstallCase{"no_root_patch_record", true, 14, 14, kBuild,
                        [](std::optional<PatcherStatus> &p) { p->rootPatchOS.reset(); }, A::OpenPatcher,
                        u"Check post-install patches",
                        u"No matching root-patch record was found. OCLP can identify which features on this Mac need "
                        u"patches."},
        PostInstallCase{"patches_of_another_build", true, 14, 14, QStringLiteral("23F79"), unchanged, A::OpenPatcher,
                        u"Root patches need attention",
                        u"The recorded patches belong to another macOS build. Open OCLP to review its post-install "
                        u"patch recommendations."}),
    CaseName());

} // namespace
