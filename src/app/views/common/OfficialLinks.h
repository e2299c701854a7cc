#pragma once

#include "media/PatcherDownloadOffer.h"

#include <QString>

#include <optional>

namespace corbelan::OfficialLinks {

// The patcher project's documentation: how to boot from OpenCore.
inline constexpr const char *oclpBoot = "https://dortania.github.io/OpenCore-Legacy-Patcher/BOOT.html";
// The patcher project's documentation: building and installing OpenCore.
inline constexpr const char *oclpBuild = "https://dortania.github.io/OpenCore-Legacy-Patcher/BUILD.html";
// The patcher project's notes on what to do after macOS updates itself.
inline constexpr const char *oclpPostInstall = "https://dortania.github.io/OpenCore-Legacy-Patcher/POST-INSTALL.html";
// The patcher project's guide to getting Apple's installer through the patcher.
inline constexpr const char *oclpInstaller = "https://dortania.github.io/OpenCore-Legacy-Patcher/INSTALLER.html";
// The patcher project's releases.
inline constexpr const char *oclpReleases = kPatcherReleasesPage;
// What the screens say, beside a link to the releases, when this version reviewed no package.
inline constexpr const char *noReviewedPatcherPackage = kNoReviewedPatcherPackage;
// Apple's support article on downloading macOS.
inline constexpr const char *appleDownload = "https://support.apple.com/en-us/102662";
// Apple's support article on making a bootable installer.
inline constexpr const char *appleBootableInstaller = "https://support.apple.com/en-us/101578";
// Apple's support article on updating macOS.
inline constexpr const char *appleUpdate = "https://support.apple.com/en-us/108382";

// The address of the Files and Folders pane of macOS's Privacy & Security settings.
inline constexpr const char *filesAndFoldersPrivacy =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders";

// Opens the Files and Folders privacy pane. That pane exists only on macOS; elsewhere nothing
// is opened, the attempt is logged and the sentence saying so comes back for the screen. None
// when the pane opened.
[[nodiscard]] std::optional<QString> openFilesAndFoldersPrivacy();

} // namespace corbelan::OfficialLinks
