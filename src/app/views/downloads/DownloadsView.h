#pragma once

#include "compat/engine/Release.h"
#include "compat/engine/ReviewedPatcherRelease.h"
#include "media/AppleFullInstaller.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRecord.h"
#include "media/PatcherDownloader.h"
#include "media/PatcherStatus.h"
#include "system/OfficialReleaseSnapshot.h"
#include "views/common/KeptWidgets.h"
#include "views/common/PaneScrollArea.h"
#include "views/downloads/AppleInstallerProgressView.h"
#include "views/downloads/DownloadsStyles.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace corbelan {

class AppModel;
class DeterminateProgress;
class PreflightModel;
class ScreenBinding;

// The Downloads section: the reviewed OpenCore Legacy Patcher packages with their download and
// the check of the patcher project's newest releases, then Apple's full installers, the
// installer apps already in Applications and the live progress of an Apple download. It owns no
// operation: it is drawn from a `State` read off the app model and the preparation controller,
// and every control calls one action. A control whose action is not available is disabled.
//
// The page draws through one ScreenBinding: the program's page follows the models' state
// families and draws once per event-loop turn, skipping a state equal to the last one drawn. A
// drawing keeps the scroll position, the focused control and the Apple download block with its
// open diagnostics. The state carries downloads by their controls: their bars and labels follow
// the controller and move in place.
class DownloadsView final : public PaneScrollArea
{
    Q_OBJECT

public:
    struct State
    {
        // The app model.
        bool manual = false;
        bool hasAssessment = false;
        std::optional<QString> modelId;
        bool requiresOpenCore = false;
        QList<PatcherDownloadOffer> offers;
        QList<ReviewedPatcherRelease> reviewed;
        QList<Release> releases;
        // The preparation controller.
        std::optional<PatcherStatus> patcher;
        QList<LocalInstaller> installers;
        std::optional<QList<AppleFullInstaller>> appleInstallers;
        std::optional<QDateTime> appleCheckedAt;
        std::optional<QDateTime> appleTriedAt;
        std::optional<QString> appleError;
        bool checkingApple = false;
        bool fetchingApple = false;
        PatcherDownloader::State download;
        std::optional<QString> downloadVersion;
        // The saved verified package of each offer that has one, by the offer's version.
        QHash<QString, PatcherDownloadRecord> saved;
        std::optional<OfficialReleaseSnapshot> snapshot;
        bool checkingReleases = false;
        std::optional<QString> releaseError;
        AppleInstallerProgressView::State fetch;
        // To the minute: the dates the page writes name no seconds.
        QDateTime now;

        bool operator==(const State &) const = default;
    };
    struct Actions
    {
        // On every appearance: Apple's list when the controller's throttle allows it, then,
        // for this Mac without a patcher reading, the preparation reading.
        std::function<void()> ensureAppleInstallers;
        std::function<void()> refreshPreparation;
        std::function<void()> checkAppleInstallers;
        std::function<void(const AppleFullInstaller &installer)> fetchAppleInstaller;
        std::function<void()> stopAppleDownload;
        std::function<void(const QString &path)> revealInstaller;
        std::function<void(const PatcherDownloadOffer &offer)> startDownload;
        std::function<void()> cancelDownload;
        std::function<void(const PatcherDownloadRecord &record)> revealPackage;
        std::function<void()> checkOfficialReleases;
        // Opens a web page; only https addresses may be handed to it.
        std::function<void(const QString &address)> openLink;
    };
    // `source` is the binding's snapshot, read on every redraw; it carries downloads by their
    // controls, and the bars and lines of a running download follow `live` in place.
    DownloadsView(PreflightModel &live, std::function<State()> source, Actions actions, QWidget *parent = nullptr,
                  const DownloadsStyle &style = DownloadsStyle::standard());

    // The page over the two models, following the families it draws from; its controls call the
    // controller. `now` is the clock of the dates it writes (the system's when empty).
    [[nodiscard]] static DownloadsView *forModels(AppModel &model, PreflightModel &preflight, QWidget *parent = nullptr,
                                                  std::function<QDateTime()> now = {});
    [[nodiscard]] static State stateOf(const AppModel &model, const PreflightModel &preflight,
                                       const std::function<QDateTime()> &now = {});

    // Draws the source's state at once unless it equals the last one drawn.
    void refresh();
    [[nodiscard]] ScreenBinding &binding() const { return *m_binding; }
    [[nodiscard]] AppleInstallerProgressView *progressView() const { return m_progress; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void draw(const State &state);
    [[nodiscard]] QWidget *page(const State &state);
    [[nodiscard]] QWidget *patcherSection(const State &state);
    [[nodiscard]] QWidget *releaseRow(const State &state, const PatcherDownloadOffer &offer, QWidget *parent);
    [[nodiscard]] QWidget *actionRow(const State &state, const PatcherDownloadOffer &offer, QWidget *parent);
    [[nodiscard]] QWidget *releaseCheck(const State &state, QWidget *parent);
    [[nodiscard]] QWidget *installersSection(const State &state);
    [[nodiscard]] QWidget *appleList(const State &state, QWidget *parent);
    [[nodiscard]] QWidget *localInstallers(const State &state, QWidget *parent);

    PreflightModel &m_live;
    std::function<State()> m_source;
    Actions m_actions;
    const DownloadsStyle &m_style;
    ScreenBinding *m_binding = nullptr;
    KeptWidgets m_kept;
    bool m_drawn = false;
    // Kept across drawings, so its diagnostics stay open.
    QPointer<AppleInstallerProgressView> m_progress;
};

} // namespace corbelan
