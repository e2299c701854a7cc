#pragma once

#include <QString>

namespace corbelan {

// A byte count in the file style: decimal units, whole kilobytes, one decimal for megabytes and
// two for larger units, decimals that are all zero dropped ("912.5 MB", "1.07 GB", "1 GB").
[[nodiscard]] QString fileStyleByteCount(qint64 bytes);

} // namespace corbelan
