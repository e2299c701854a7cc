#pragma once

#include <QString>

namespace corbelan {

// One macOS release on a Mac's map of options, identified by `major`.
struct MacOSOption
{
    double major = 0;
    // The screens write "macOS" before it.
    QString name;
    // "apple", "oclp-stable", "oclp-prerelease", "none" or a word no reader knows.
    QString route;
    // The engine's status word; not interpreted.
    QString status;
    QString label;
    // This release is the one installed on the Mac.
    bool installed = false;
    // This release is earlier than the installed one.
    bool earlier = false;

    bool operator==(const MacOSOption &) const = default;
};

} // namespace corbelan
