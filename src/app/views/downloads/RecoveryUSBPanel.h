#pragma once

#include "kit/OfflineKit.h"
#include "kit/RecoveryToolsVolumeSelection.h"
#include "kit/RecoveryUSBReport.h"
#include "kit/RecoveryUSBSummary.h"
#include "models/KitOperation.h"
#include "models/PendingKitCopy.h"
#include "views/common/ControlAnswer.h"
#include "views/common/KeptWidgets.h"
#include "views/common/USBPanelConfig.h"
#include "views/downloads/DownloadsStyles.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace corbelan {

class PreflightModel;
class ScreenBinding;

// The recovery-kit card: one connected USB drive at a time with what the last read-only scan
// found on it, the next step, the kit actions its summary offers, a running kit job's progress,
// the job's outcome and the drive's technical details. It changes no drive itself: every
// control calls one action. Actions the controller cannot take now (a kit job or a USB check
// runs) are drawn disabled, with a line that says why. It keeps only the picked drive, the
// "Technical Details" flag and the last privacy-settings and kit-folder answers, each shown
// beside the control that asked; everything else is redrawn
// from the state it is given. A redraw keeps the focused control; while the drive picker's list
// is open the redraw waits for it to close, so the list stays open. The state carries a kit job
// by its controls only: the progress block follows the job in the controller and moves in place,
// so the panel draws again only when the job starts or ends. A job's outcome is brought into view
// when it first shows, and again when the drive view returns around it after the rescan.
class RecoveryUSBPanel final : public QWidget
{
    Q_OBJECT

public:
    // What the panel reads of the preparation controller.
    struct State
    {
        std::optional<RecoveryUSBScan> scan;
        bool verifying = false;
        std::optional<KitOperation> operation;
        QList<RecoveryToolsVolumeSelection> destinations;
        // The scan before, while the next one is owed or runs.
        std::optional<RecoveryUSBScan> rechecked;

        [[nodiscard]] static State from(const PreflightModel &preflight);
        // A kit job of any kind runs.
        [[nodiscard]] bool busy() const { return operation && operation->isRunning(); }
        // The drives shown: the scan's, else those of the scan before while the drives are checked
        // again, so the panel keeps what it showed until the answer comes.
        [[nodiscard]] const std::optional<RecoveryUSBScan> &shownScan() const { return scan ? scan : rechecked; }
        // The drives are being checked: what is shown may be out of date, and nothing is done to it.
        [[nodiscard]] bool checking() const { return verifying || (!scan && rechecked); }
        bool operator==(const State &) const = default;
    };
    struct Actions
    {
        std::function<void(const std::optional<PatcherDownloadOffer> &offer)> checkUSB;
        std::function<void(const RecoveryKitFolderReport &kit, const std::optional<QString> &driveID,
                           const QString &volumeName)>
            verifyKit;
        // Shows a kit folder in the file manager; answers why not when none could be asked.
        std::function<std::optional<QString>(const QString &folder)> openKitFolder;
        std::function<void(const PendingKitCopy &request)> requestKitCopy;
        std::function<void()> cancelKitOperation;
        std::function<void()> dismissKitResult;
        // The plan's kit inputs; none when the plan cannot have a kit (its supplier says why).
        std::function<std::optional<OfflineKit::Context>()> kitContext;
        std::function<void()> saveToFolder;
        // Opens the Files and Folders privacy settings; answers why not when they cannot open.
        std::function<std::optional<QString>()> openPrivacySettings;
        // Opens a web page; only https addresses may be handed to it.
        std::function<void(const QString &address)> openLink;
    };

    // `live` is the controller whose kit job the progress block follows.
    RecoveryUSBPanel(PreflightModel &live, USBPanelConfig config, Actions actions, QWidget *parent = nullptr,
                     const DownloadsStyle &style = DownloadsStyle::standard());

    // The panel over the controller: its binding follows the families State::from reads.
    [[nodiscard]] static RecoveryUSBPanel *forModel(PreflightModel &preflight, USBPanelConfig config,
                                                    std::function<std::optional<OfflineKit::Context>()> kitContext,
                                                    std::function<void()> saveToFolder, QWidget *parent = nullptr);

    // Draws `state`; nothing when it equals the state shown.
    void setState(const State &state);
    void setConfig(USBPanelConfig config);
    [[nodiscard]] const State &state() const { return m_state; }
    [[nodiscard]] ScreenBinding &binding() const { return *m_binding; }
    [[nodiscard]] const std::optional<QString> &selectedDrive() const { return m_selectedDrive; }
    // The drive shown now, if any.
    [[nodiscard]] std::optional<RecoveryUSBReport> shownDrive() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    // Brings a job's outcome into view when it first shows and when the drive view returns around it.
    void revealResult(bool inDriveView);
    [[nodiscard]] RecoveryUSBSummary::Context summaryContext() const;
    [[nodiscard]] QWidget *emptyState();
    [[nodiscard]] QWidget *driveView(const RecoveryUSBReport &drive);
    [[nodiscard]] QWidget *header(const RecoveryUSBReport &drive, bool busy);
    [[nodiscard]] QWidget *overview(const RecoveryUSBSummary &summary, const RecoveryUSBReport &drive);
    [[nodiscard]] QWidget *statusRow(const USBSummaryRow &row, const RecoveryUSBSummary &summary,
                                     const RecoveryUSBReport &drive);
    [[nodiscard]] QWidget *actions(const RecoveryUSBSummary &summary, const RecoveryUSBReport &drive, bool busy);
    [[nodiscard]] QWidget *progressView(const KitOperation &operation);
    [[nodiscard]] QWidget *resultView(const KitOperation::Result &result, const KitOperation &operation,
                                      const std::optional<RecoveryUSBSummary> &summary);
    [[nodiscard]] QWidget *failureView(const RecoveryKitFailure &failure, const KitOperation &operation);
    [[nodiscard]] QWidget *completion(const KitCopySuccess &success, const KitOperation &operation,
                                      const std::optional<RecoveryUSBSummary> &summary);
    [[nodiscard]] QWidget *technicalDetails(const RecoveryUSBReport &drive, const RecoveryUSBSummary &summary);
    [[nodiscard]] QWidget *checkButton(const QString &title);
    void perform(const USBKitAction &action, const RecoveryUSBReport &drive, const RecoveryUSBSummary &summary);
    void requestCopy(const RecoveryToolsVolumeSelection &selection, const RecoveryUSBReport &drive,
                     const RecoveryUSBSummary &summary, bool fresh);
    [[nodiscard]] bool completedHere(const RecoveryUSBReport &drive) const;
    // The job's drive, the same volume, is among the drives shown.
    [[nodiscard]] bool driveListed(const KitOperation &operation) const;
    // The outcome of a finished USB job whose drive is not shown; none otherwise.
    [[nodiscard]] QWidget *outcomeOfAnotherDrive();
    // The job's drive is missing from a finished scan that could read the drives: it was unplugged.
    [[nodiscard]] bool driveGone(const KitOperation &operation) const;
    // Opens a kit folder for the control drawn at `where`, which then shows what it answered.
    void openFolder(const QString &folder, const QString &where);
    [[nodiscard]] std::function<void()> opening(const QString &folder, const QString &where);

    PreflightModel &m_live;
    USBPanelConfig m_config;
    Actions m_actions;
    const DownloadsStyle &m_style;
    State m_state;
    std::optional<QString> m_selectedDrive;
    bool m_detailsExpanded = false;
    std::optional<QString> m_privacyProblem;
    // Where the control that last could not open a kit folder is drawn, and what it answered.
    std::optional<ControlAnswer> m_folderAnswer;
    QVBoxLayout *m_layout = nullptr;
    ScreenBinding *m_binding = nullptr;
    KeptWidgets m_kept;
    // The drive picker shown, and whether a redraw waits for its open list to close.
    QPointer<QComboBox> m_picker;
    bool m_redrawWaiting = false;
    // The outcome block shown, the job it was last brought into view for, and whether the drive
    // view was around it at the last drawing.
    QPointer<QWidget> m_resultBlock;
    std::optional<QUuid> m_revealedJob;
    bool m_resultInDriveView = false;
};

} // namespace corbelan
