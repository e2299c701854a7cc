#pragma once

#include "media/AppleInstallerDownloadStatus.h"
#include "views/common/KeptWidgets.h"
#include "views/downloads/DownloadsStyles.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace corbelan {

class DeterminateProgress;
class PreflightModel;

// The status block of Apple's full installer: the list loading, one download's live progress
// and its verification, and the outcome of the last download with its stop, reload and guide
// controls. It shows what it is given and keeps only whether the diagnostics are expanded. It is
// given a download by its controls (controlsOf); the live values (title, percent, elapsed time)
// it reads off the controller itself and moves in place, so only a change of what the block holds
// builds its controls anew, keeping the focused one.
class AppleInstallerProgressView final : public QWidget
{
    Q_OBJECT

public:
    // What the block reads of the preparation controller.
    struct State
    {
        bool fetching = false;
        AppleInstallerDownloadStatus status;
        std::optional<QString> message;
        bool failed = false;
        QString diagnostic;
        std::optional<QString> fetchedVersion;
        std::optional<QString> catalogError;
        bool checkingList = false;

        [[nodiscard]] static State from(const PreflightModel &preflight);
        bool operator==(const State &) const = default;
    };
    struct Actions
    {
        std::function<void()> stopDownload;
        std::function<void()> checkAgain;
        // Opens a web page; only https addresses may be handed to it.
        std::function<void(const QString &address)> openLink;
    };

    // `showsCatalogError`: the block itself shows the last list load's error (screens whose
    // own list shows it pass false). `live` is the controller whose download the live values
    // follow; it must outlive the block.
    AppleInstallerProgressView(PreflightModel &live, Actions actions, bool showsCatalogError, QWidget *parent = nullptr,
                               const DownloadsStyle &style = DownloadsStyle::standard());
    // The block over the controller, drawn through a binding of its own that follows Apple's
    // installer family: stop cancels the fetch, "Check Again" reloads the list and links open in
    // the browser. `preflight` must outlive the block.
    [[nodiscard]] static AppleInstallerProgressView *forModel(PreflightModel &preflight, bool showsCatalogError,
                                                              QWidget *parent = nullptr);

    // Redraws from `state`, keeping the diagnostics disclosure as it is; nothing for an equal
    // state. A running download's live values come from the controller.
    void setState(const State &state);
    [[nodiscard]] const State &state() const { return m_state; }
    [[nodiscard]] bool detailsExpanded() const { return m_details; }

private:
    // The controller's status of the download shown, when the block's controls show it.
    [[nodiscard]] std::optional<AppleInstallerDownloadStatus> liveStatus() const;
    void rebuild();
    void updateLive();
    void addDownloading();
    void addOutcome();

    PreflightModel &m_live;
    Actions m_actions;
    bool m_showsCatalogError = false;
    const DownloadsStyle &m_style;
    State m_state;
    bool m_details = false;
    QVBoxLayout *m_layout = nullptr;
    KeptWidgets m_kept;
    // The live parts of a running download; null while none shows.
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_percent;
    QPointer<DeterminateProgress> m_bar;
    QPointer<QWidget> m_activeBar;
    QPointer<QLabel> m_elapsed;
};

// `state` with its download by its controls only.
[[nodiscard]] AppleInstallerProgressView::State controlsOf(AppleInstallerProgressView::State state);

} // namespace corbelan
