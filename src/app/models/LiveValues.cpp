#include "models/LiveValues.h"

namespace corbelan {

KitOperation controlsOf(KitOperation job)
{
    job.progress = {};
    return job;
}

PatcherDownloader::State controlsOf(PatcherDownloader::State download)
{
    download.received = 0;
    download.expected = 0;
    return download;
}

AppleInstallerDownloadStatus controlsOf(const AppleInstallerDownloadStatus &status)
{
    using Phase = AppleInstallerDownloadStatus::Phase;
    const bool bar = status.percent && status.phase == Phase::Downloading;
    AppleInstallerDownloadStatus controls;
    controls.phase = bar ? Phase::Downloading : Phase::Connecting;
    controls.percent = bar ? std::optional<int>(0) : std::nullopt;
    controls.waiting = status.waiting;
    return controls;
}

InstallerUSBProgress controlsOf(InstallerUSBProgress progress)
{
    if (progress.percent && *progress.percent != 100)
        progress.percent = 0;
    return progress;
}

} // namespace corbelan
