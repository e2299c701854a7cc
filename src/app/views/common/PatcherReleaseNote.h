#pragma once

#include "views/common/PreflightWidgets.h"

#include <QString>

#include <functional>

class QWidget;

namespace corbelan {

// What a screen says where it would ask for the patcher package while this version reviewed none,
// so none can be downloaded and verified here: the line `fact` (which ends with
// OfficialLinks::noReviewedPatcherPackage) and, under it, the link "OCLP Releases on GitHub" to
// the patcher project's official release page, named `linkId`. `open` is handed that address.
[[nodiscard]] QWidget *patcherReleaseNote(const Fact &fact, const QString &linkId,
                                          std::function<void(const QString &)> open, QWidget *parent = nullptr);

} // namespace corbelan
