#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The number, size and list wording every health sentence uses, so a figure reads the same in a
// warning, an alert, a finding and on screen. The session analysis joins this namespace later.
// All functions are pure and may be called from any thread.
namespace corbelan::SessionAnalyzer {

// The arithmetic mean, summed first to last; nullopt for an empty list.
[[nodiscard]] std::optional<double> mean(const QList<double> &values);
// A fraction as a whole percentage: 0.4251 reads "43%". Values above 1 are not clamped.
[[nodiscard]] QString percent(double fraction);
// Whole degrees: 72.5 reads "73 °C".
[[nodiscard]] QString celsius(double degrees);
// "59 seconds", "1 min 30 s", "2 min", "1 h 0 min"; seconds past the hour's minutes are dropped.
[[nodiscard]] QString duration(double seconds);
// "a", "a and b", "a, b and c"; the items are neither sorted nor de-duplicated.
[[nodiscard]] QString list(const QStringList &items);
// The same with "or": "a", "a or b", "a, b or c".
[[nodiscard]] QString alternatives(const QStringList &items);
// A byte count in the memory style (binary multiples) of the user's locale.
[[nodiscard]] QString bytes(quint64 count);
// The names of the contributor rows that stand for several processes: the measured apps too
// small for a row of their own, and the work no measured process accounts for.
[[nodiscard]] QString otherAppsName();
[[nodiscard]] QString unmeasuredName();

} // namespace corbelan::SessionAnalyzer
