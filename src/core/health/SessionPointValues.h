#pragma once

#include "health/PerformanceSession.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace corbelan::SessionAnalyzer {

// The values `field` gives for `points`, skipping the points that lack one.
template <typename Field> QList<double> valuesOf(const QList<const SessionPoint *> &points, Field field)
{
    QList<double> values;
    for (const SessionPoint *point : points) {
        if (const auto value = field(*point))
            values.append(static_cast<double>(*value));
    }
    return values;
}

inline std::optional<double> largest(const QList<double> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    return *std::max_element(values.cbegin(), values.cend());
}

} // namespace corbelan::SessionAnalyzer
