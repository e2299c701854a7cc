#pragma once

#include <QString>

namespace corbelan {

// The running system's version as three numbers, as the process information gives it on a Mac.
// On Linux it is read from os-release's VERSION_ID; what cannot be read stays 0.
struct OperatingSystemVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;

    // "major.minor.patch" in decimal, always three parts.
    [[nodiscard]] QString text() const;

    // The version in an os-release text: its VERSION_ID value (quotes removed), split at "." into
    // up to three leading whole numbers. Pure.
    [[nodiscard]] static OperatingSystemVersion fromOsRelease(const QString &osRelease);
    // The version of the system the program runs on, from the os-release file at `path`.
    [[nodiscard]] static OperatingSystemVersion current(const QString &path = QStringLiteral("/etc/os-release"));

    bool operator==(const OperatingSystemVersion &) const = default;
};

} // namespace corbelan
