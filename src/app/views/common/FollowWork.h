#pragma once

#include "kit/RecoveryKitOperationProgress.h"
#include "media/PatcherDownloader.h"

#include <QString>
#include <QUuid>

#include <functional>

class QWidget;

namespace corbelan {

class PreflightModel;

// Work in progress drawn in place: the widgets that show it follow the controller through a binding
// of their own, while the screen around them draws the work by its controls only.

// Hands `show` each step of the controller's transfer of the package of `version`, while it runs,
// through a binding that goes with `owner`: the bar and byte line of a screen move in place, and
// the screen itself is drawn again only when the download's phase changes. Shows the step running
// now at once; shows nothing while no such transfer runs (a screen drawn from a reading keeps its
// own values then).
void followTransfer(QWidget &owner, PreflightModel &live, const QString &version,
                    std::function<void(const PatcherDownloader::State &download)> show);
// Hands `show` each report of the controller's kit job `job` while it runs, the same way.
void followKitJob(QWidget &owner, PreflightModel &live, const QUuid &job,
                  std::function<void(const RecoveryKitOperationProgress &progress)> show);

} // namespace corbelan
