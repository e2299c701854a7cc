/*
 * Gives the Health tabs their raw names, their order and their titles; the table and the list are
 * built on first use and shared by reference afterwards.
 */
#include "models/HealthTab.h"

namespace corbelan {

const EnumTable<HealthTab> &healthTabTable()
{
    static const EnumTable<HealthTab> table{
        {HealthTab::Vitals, "vitals"},
        {HealthTab::Workbench, "workbench"},
        {HealthTab::Startup, "startup"},
    };
    return table;
}

const QList<HealthTab> &allHealthTabs()
{
    static const QList<HealthTab> tabs{HealthTab::Vitals, HealthTab::Workbench, HealthTab::Startup};
    return tabs;
}

QString title(HealthTab tab)
{
    switch (tab) {
    case HealthTab::Vitals:
        return QStringLiteral("Vitals");
    case HealthTab::Workbench:
        return QStringLiteral("Workbench");
    case HealthTab::Startup:
        return QStringLiteral("Startup Items");
    }
    // Reached only by a value outside the enum, which gets an empty title.
    return {};
}

} // namespace corbelan
