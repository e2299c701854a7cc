#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Intel's rated maximum junction temperatures for the processors Intel Macs shipped with, and
// the search for a processor number inside a brand string.
namespace corbelan::IntelThermalSpecs {

// Processor number ("i7-8850H") to its rated junction limit in °C: 100 or 105. Built once on
// first use; keys compare exactly. There are no Xeon W or Core m rows.
[[nodiscard]] const QHash<QString, double> &junctionCelsius();

// The first Core i3/i5/i7/i9 number in `brand`, else the first Xeon W number, else the first
// Core m number; nullopt when there is none. The brand is searched as it is, before cleaning.
[[nodiscard]] std::optional<QString> processorNumber(const QString &brand);

} // namespace corbelan::IntelThermalSpecs
