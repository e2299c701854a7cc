#pragma once

#include "compat/engine/CompatibilityAssessment.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRecord.h"
#include "media/PatcherDownloader.h"
#include "views/common/PreflightWidgets.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace corbelan {

class PreflightModel;

// The status lines of the patcher package of one offer: what it is before it is downloaded,
// the running download, the checks after it, a failure or cancellation, and the verified copy.
// The state counts only for the offer whose version it belongs to; the lines start nothing.
namespace PatcherCard {

struct Progress
{
    double value = 0;
    double total = 1;
    // What assistive technology reads: the whole percent, "50 percent".
    QString spoken;

    bool operator==(const Progress &) const = default;
};

struct Lines
{
    std::optional<Progress> progress;
    QList<Fact> facts;
    // The failed state offers the official release page.
    bool releasePageLink = false;

    bool operator==(const Lines &) const = default;
};

[[nodiscard]] Lines downloadLines(const PatcherDownloadOffer &offer, const std::optional<PatcherDownloadRecord> &saved,
                                  const PatcherDownloader::State &download,
                                  const std::optional<QString> &downloadVersion,
                                  const QDateTime &now = QDateTime::currentDateTime());

// The lines as widgets: the bar ("patcher-progress", at most 360 wide), the "patcher-status"
// facts and the "patcher-release-page" link, which opens the offer's release page. A running
// transfer's bar and line follow `live`'s download and move in place.
[[nodiscard]] QWidget *downloadState(const PatcherDownloadOffer &offer,
                                     const std::optional<PatcherDownloadRecord> &saved,
                                     const PatcherDownloader::State &download,
                                     const std::optional<QString> &downloadVersion, PreflightModel &live,
                                     QWidget *parent);

// Why a plan that needs the patcher is offered no reviewed package: this version reviewed none of
// the release that covers it, or no reviewed release covers the destination.
[[nodiscard]] QString noPackageReason(const CompatibilityAssessment &assessment);
// `line`, whose text ends with that reason, and under it, where this version reviewed no package,
// the link to the official releases (`linkId`), handed to `open`.
[[nodiscard]] QWidget *noPackageNote(const CompatibilityAssessment &assessment, const Fact &line, const QString &linkId,
                                     std::function<void(const QString &)> open, QWidget *parent = nullptr);

} // namespace PatcherCard

} // namespace corbelan
