#include "PostInstallAdvisor.h"

#include "media/PatcherStatus.h"

namespace corbelan {

PostInstallAssessment PostInstallAdvisor::evaluate(bool unsupportedRoute, std::optional<double> currentMajor,
                                                   std::optional<double> targetMajor,
                                                   const std::optional<QString> &runningBuild,
                                                   const std::optional<PatcherStatus> &patcher)
{
    using Action = PostInstallNextAction;
    if (!unsupportedRoute || !currentMajor || !targetMajor || *currentMajor != *targetMajor) {
        return {Action::NotApplicable, QStringLiteral("Not a post-install recovery check"),
                QStringLiteral("This check appears once the selected unsupported macOS is already running.")};
    }
    if (!patcher || (!patcher->installedVersion && !patcher->appVersion)) {
        return {Action::GetPatcher, QStringLiteral("Get OpenCore Legacy Patcher"),
                QStringLiteral("Get the reviewed installer from your recovery kit if Wi-Fi is unavailable, or "
                               "download it while connected.")};
    }
    if (!patcher->bootedVersion) {
        return {Action::CheckBootConfiguration, QStringLiteral("Check how this Mac started"),
                QStringLiteral(u"OCLP is installed, but Tessary hasn’t verified an OpenCore boot. Open OCLP to "
                               u"review the configuration for this Mac.")};
    }
    if (!runningBuild || runningBuild->isEmpty()) {
        return {Action::CheckSystemBuild, QStringLiteral("Check the exact macOS build"),
                QStringLiteral(u"The installed build isn’t available. OCLP may need matching resources before root "
                               u"patches can be checked.")};
    }
    const std::optional<bool> match = patcher->rootPatchesMatch(runningBuild);
    if (!match) {
        return {Action::OpenPatcher, QStringLiteral("Check post-install patches"),
                QStringLiteral("No matching root-patch record was found. OCLP can identify which features on this "
                               "Mac need patches.")};
    }
    if (!*match) {
        return {Action::OpenPatcher, QStringLiteral("Root patches need attention"),
                QStringLiteral("The recorded patches belong to another macOS build. Open OCLP to review its "
                               "post-install patch recommendations.")};
    }
    return {Action::CheckHardwareFeatures, QStringLiteral("Root patches match this build"),
            QStringLiteral("Tessary found matching patch records. Check Wi-Fi, graphics and other hardware before "
                           "considering this upgrade finished.")};
}

} // namespace corbelan
