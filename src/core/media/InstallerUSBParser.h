#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace corbelan {

// The stages of one installer-USB run, in order. The parser never reports Authorizing; callers
// use it while the administrator prompt is up.
enum class InstallerUSBPhase {
    Preparing = 0,
    Authorizing = 1,
    Formatting = 2,
    Erasing = 3,
    Copying = 4,
    Finishing = 5,
    Done = 6,
};

[[nodiscard]] std::optional<InstallerUSBPhase> installerUSBPhaseFromRaw(int raw);

inline size_t qHash(InstallerUSBPhase phase, size_t seed = 0)
{
    return ::qHash(int(phase), seed);
}

// What the log of a run says so far.
struct InstallerUSBProgress
{
    InstallerUSBPhase phase = InstallerUSBPhase::Preparing;
    std::optional<int> percent; // 0 to 100
    bool finished = false;      // Apple's tool said the install media is available
    std::optional<QString> mountedAt;
    QSet<InstallerUSBPhase> reportedPhases; // every phase a log line announced

    bool operator==(const InstallerUSBProgress &) const = default;
};

// Reads the log of the script and of Apple's createinstallmedia.
class InstallerUSBParser final
{
public:
    InstallerUSBParser() = delete;

    [[nodiscard]] static InstallerUSBProgress progress(const QString &log);

private:
    // The last run of digits directly followed by "%" that reads as 0 to 100.
    [[nodiscard]] static std::optional<int> lastPercent(const QString &line);
};

} // namespace corbelan
