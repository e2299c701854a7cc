#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// How to reach the startup picker and Recovery on this kind of Mac, and what Recovery can't do.
struct RecoveryStartupAdvice
{
    QString startupPicker;
    QString recovery;
    QString limitation;
    // Apple's article on starting up from Recovery and other disks.
    QString helpURL;

    bool operator==(const RecoveryStartupAdvice &) const = default;
};

namespace RecoveryStartupAdvisor {

// `architecture` is "x86_64" or "arm64"; anything else asks which kind of Mac this is.
[[nodiscard]] RecoveryStartupAdvice advice(const std::optional<QString> &architecture, bool unsupported,
                                           bool downgrade);

} // namespace RecoveryStartupAdvisor

} // namespace corbelan
