#pragma once

#include <array>

namespace corbelan {

template <typename E> class EnumTable;

// The five areas of the Preparation pane, in the order of its area rail. The app model keeps
// the selected one.
enum class PreparationArea { Backup, Storage, Recovery, Apps, Installation };

// Every area, in the rail's order.
inline constexpr std::array kPreparationAreas{PreparationArea::Backup, PreparationArea::Storage,
                                              PreparationArea::Recovery, PreparationArea::Apps,
                                              PreparationArea::Installation};

// Raw values "backup", "storage", "recovery", "apps", "installation", compared exactly.
[[nodiscard]] const EnumTable<PreparationArea> &preparationAreaTable();

} // namespace corbelan
