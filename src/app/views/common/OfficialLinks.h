#pragma once

namespace corbelan::OfficialLinks {

// Apple's support article on updating macOS.
inline constexpr const char *appleUpdate = "https://support.apple.com/en-us/108382";
// The patcher project's notes on what to do after macOS updates itself.
inline constexpr const char *oclpPostInstall = "https://dortania.github.io/OpenCore-Legacy-Patcher/POST-INSTALL.html";

} // namespace corbelan::OfficialLinks
