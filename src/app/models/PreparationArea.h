#pragma once

namespace corbelan {

template <typename E> class EnumTable;

// The five areas of the Preparation pane, in the order of its area rail. The app model keeps
// the selected one.
enum class PreparationArea { Backup, Storage, Recovery, Apps, Installation };

// Raw values "backup", "storage", "recovery", "apps", "installation", compared exactly.
[[nodiscard]] const EnumTable<PreparationArea> &preparationAreaTable();

} // namespace corbelan
