#pragma once

#include <QString>

namespace corbelan {

// Compares two version texts with runs of ASCII digits taken as numbers, so 14.10 comes after
// 14.9 and 13.6.6 before 14.4.1; other characters compare by code unit, and a text that is a
// prefix of the other comes first. Negative, zero or positive like strcmp.
[[nodiscard]] int compareVersionsNumerically(const QString &left, const QString &right);

} // namespace corbelan
