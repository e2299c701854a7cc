#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// Compares two version texts with runs of ASCII digits taken as numbers, so 14.10 comes after
// 14.9 and 13.6.6 before 14.4.1; other characters compare by code unit, and a text that is a
// prefix of the other comes first. Negative, zero or positive like strcmp.
[[nodiscard]] int compareVersionsNumerically(const QString &left, const QString &right);

// The one rule for a macOS version's major, the number by which releases are identified: 14.4.1
// gives 14, 10.15.7 gives 10.15. The text is split at "."; only pieces made wholly of ASCII digits
// count as numbers ("nan", "inf", " 14" and "1e3" do not). The first number is the major, except
// that a leading 10 takes the second number as its fraction ("10." and that number, read back, so
// 10.10 gives 10.1). Nothing when no piece is a number, or when the second number of a 10.x
// version is beyond the 64-bit range. Never non-finite.
[[nodiscard]] std::optional<double> majorVersionOf(const std::optional<QString> &version);

} // namespace corbelan
