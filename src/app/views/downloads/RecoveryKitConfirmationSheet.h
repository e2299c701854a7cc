#pragma once

#include "media/PatcherDownloadOffer.h"
#include "models/PendingKitCopy.h"
#include "views/common/KeptWidgets.h"
#include "views/downloads/DownloadsStyles.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corbelan {

class NativeButton;
class PreflightModel;
class ScreenBinding;

// The window-modal question asked before a recovery kit is copied to a USB drive: which volume,
// which new folder, what stays untouched, whether the verified patcher package goes with it,
// and on request the details of the checks. It copies nothing itself: its buttons hand the
// decision to `confirm` and `cancel`; Escape and closing the window cancel too. Where the volume's
// known free space is below what the copy asks, it says so and offers no confirmation, since the
// copy would be refused. A redraw keeps the details as they are and the focused control.
class RecoveryKitConfirmationSheet final : public QDialog
{
    Q_OBJECT

public:
    // `now` dates the kit folder's name; it is read each time the sheet is drawn.
    RecoveryKitConfirmationSheet(
        PendingKitCopy request, std::function<void()> confirm, std::function<void()> cancel, QWidget *parent = nullptr,
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); },
        const DownloadsStyle &style = DownloadsStyle::standard());

    [[nodiscard]] const PendingKitCopy &request() const { return m_request; }
    // Draws the same request with newer figures (the space it needs, worked out later); keeps the
    // details and the focused control.
    void setRequest(const PendingKitCopy &request);
    // While the controller cannot start the copy (a USB check or another kit job runs), the
    // confirm button is disabled and the reason is shown above the buttons.
    void setBlockedReason(const std::optional<QString> &reason);
    [[nodiscard]] bool detailsExpanded() const { return m_details; }

    void reject() override;

private:
    void rebuild();
    void addHeader(QWidget *content);
    void addButtons(QWidget *content, bool canAdd);

    PendingKitCopy m_request;
    std::function<void()> m_confirm;
    std::function<void()> m_cancel;
    std::function<QDateTime()> m_now;
    const DownloadsStyle &m_style;
    std::optional<QString> m_blocked;
    bool m_details = false;
    bool m_answered = false;
    // The confirm button was given the focus when the sheet opened.
    bool m_focusPlaced = false;
    QVBoxLayout *m_layout = nullptr;
    KeptWidgets m_kept;
};

// Shows the confirmation sheet over `window` while the controller holds a pending kit copy, and
// hands its answer back: confirm copies with the offer `offer` gives at that moment, cancel
// drops the request. The sheet follows the controller through one binding, once per event-loop
// turn: a request replaced or cleared elsewhere closes or replaces it, and a USB check or kit
// job that starts or ends blocks or frees its confirm button, the sheet staying open.
class KitConfirmationPresenter final : public QObject
{
    Q_OBJECT

public:
    KitConfirmationPresenter(PreflightModel &preflight, QWidget *window,
                             std::function<std::optional<PatcherDownloadOffer>()> offer, QObject *parent = nullptr);
    ~KitConfirmationPresenter() override;

    [[nodiscard]] RecoveryKitConfirmationSheet *sheet() const { return m_sheet; }
    [[nodiscard]] ScreenBinding &binding() const { return *m_binding; }
    // Why a copy cannot start right now; none when it can.
    [[nodiscard]] static std::optional<QString> blockedReason(bool verifyingUSB, bool savingKit);

private:
    // What the sheet shows: the request waiting for an answer and why it cannot start yet.
    struct Snapshot
    {
        std::optional<PendingKitCopy> pending;
        std::optional<QString> blocked;

        bool operator==(const Snapshot &) const = default;
    };

    [[nodiscard]] Snapshot snapshot() const;
    void draw(const Snapshot &snapshot);

    PreflightModel &m_preflight;
    QPointer<QWidget> m_window;
    std::function<std::optional<PatcherDownloadOffer>()> m_offer;
    QPointer<RecoveryKitConfirmationSheet> m_sheet;
    ScreenBinding *m_binding = nullptr;
};

} // namespace corbelan
