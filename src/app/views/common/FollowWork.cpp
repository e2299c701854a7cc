#include "views/common/FollowWork.h"

#include "models/PreflightModel.h"
#include "views/common/ScreenBinding.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace corbelan {

void followTransfer(QWidget &owner, PreflightModel &live, const QString &version,
                    std::function<void(const PatcherDownloader::State &download)> show)
{
    auto *binding = new ScreenBinding(&owner);
    binding->follow(live, &PreflightModel::patcherDownloadChanged);
    binding->draw<std::optional<PatcherDownloader::State>>(
        [model = QPointer<PreflightModel>(&live), version]() -> std::optional<PatcherDownloader::State> {
            if (!model || model->download().phase != PatcherDownloader::State::Phase::Downloading
                || model->downloadVersion() != version)
                return std::nullopt;
            return model->download();
        },
        [show = std::move(show)](const std::optional<PatcherDownloader::State> &download) {
            if (download)
                show(*download);
        });
    binding->redraw();
}

void followKitJob(QWidget &owner, PreflightModel &live, const QUuid &job,
                  std::function<void(const RecoveryKitOperationProgress &progress)> show)
{
    auto *binding = new ScreenBinding(&owner);
    binding->follow(live, &PreflightModel::kitJobsChanged);
    binding->draw<std::optional<RecoveryKitOperationProgress>>(
        [model = QPointer<PreflightModel>(&live), job]() -> std::optional<RecoveryKitOperationProgress> {
            if (!model)
                return std::nullopt;
            const std::optional<KitOperation> &current = model->kitOperation();
            if (!current || current->id != job || !current->isRunning())
                return std::nullopt;
            return current->progress;
        },
        [show = std::move(show)](const std::optional<RecoveryKitOperationProgress> &progress) {
            if (progress)
                show(*progress);
        });
    binding->redraw();
}

} // namespace corbelan
