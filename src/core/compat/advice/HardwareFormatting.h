#pragma once

#include "compat/engine/Release.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan::HardwareFormatting {

// A tidy processor name: trademark marks and the word "CPU" dropped, the clock speed moved to
// the end after " · ". Nothing for a missing or blank name; a name that cleans up to nothing
// comes back exactly as given.
[[nodiscard]] std::optional<QString> processor(const std::optional<QString> &name);

// Whole gibibytes, rounded down, as "16 GB memory"; nothing for a missing or zero count.
[[nodiscard]] std::optional<QString> memory(std::optional<quint64> bytes);
// The same amount alone, "16 GB", where a label already says it is the memory.
[[nodiscard]] std::optional<QString> memorySize(std::optional<quint64> bytes);

// "macOS Sonoma 14.5" when a release of the version's major is in `releases`, else
// "macOS 14.5"; nothing for a missing or blank version.
[[nodiscard]] std::optional<QString> macOS(const std::optional<QString> &version, const QList<Release> &releases);

} // namespace corbelan::HardwareFormatting
