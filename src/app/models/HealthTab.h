#pragma once

#include "foundation/EnumTable.h"

#include <QList>
#include <QString>

namespace corbelan {

// The three tabs of the Health section, in the order the tab picker shows them. Raw values
// "vitals", "workbench" and "startup".
enum class HealthTab { Vitals, Workbench, Startup };

[[nodiscard]] const EnumTable<HealthTab> &healthTabTable();
[[nodiscard]] const QList<HealthTab> &allHealthTabs();
// "Vitals", "Workbench", "Startup Items".
[[nodiscard]] QString title(HealthTab tab);

} // namespace corbelan
