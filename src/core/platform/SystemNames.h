#pragma once

#include <QString>

namespace corbelan {

// How texts name what the system the program runs on offers where the design names a Mac's own:
// the system itself (macOS), the app that shows files (the Finder), the source of the live
// readings (macOS and the system management controller) and where the apps that open at login
// are listed (System Settings). Constant for the run; chosen with the system's readers.
struct SystemNames
{
    // The running system inside a sentence: "which … doesn’t let apps measure".
    QString system;
    // The file manager in a control's title: "Show in …", "Open in …".
    QString fileManagerTitle;
    // The file manager inside a sentence: "remove it in …".
    QString fileManager;
    // Where the live readings come from, after "Read directly from ".
    QString readingsSource;
    // Where the apps that open at login are listed, after "are listed in ".
    QString loginItemsSettings;
    // The app that lists processes by their CPU use, after "Open ".
    QString processViewerByCPU;

    bool operator==(const SystemNames &) const = default;

    // The names of the system the program runs on.
    [[nodiscard]] static const SystemNames &current();
};

} // namespace corbelan
