#pragma once

#include "views/common/KeptWidgets.h"
#include "views/usb/InstallerUSBSheetInputs.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class QHBoxLayout;
class QVBoxLayout;

namespace corbelan {

class PaneScrollArea;
class PreflightModel;
class ThemedLabel;

// The window-modal sheet through which an installer USB is made: a header with the title and
// subtitle of the stage, the drive toolbar, the stage's content (chooser, progress, result or
// Terminal steps) and the footer buttons. It draws the controller's guide and calls the
// controller for everything, closing included: Escape and the window's close go through the
// controller's cancel and are refused while the guide is working. The hosting page closes the
// sheet with dismiss() once the guide is gone. A redraw keeps the scroll position, the focused
// control and the open stop confirmation. It is given a creation by its controls (controlsOf);
// the percent, bar, status line and log it reads off the controller itself and moves in place.
class InstallerUSBSheet final : public QDialog
{
    Q_OBJECT

public:
    // `live` is the controller whose creation the live values follow; it must outlive the sheet.
    InstallerUSBSheet(PreflightModel &live, InstallerUSBSheetReadings readings, InstallerUSBSheetActions actions,
                      QWidget *parent = nullptr);

    [[nodiscard]] const InstallerUSBSheetReadings &readings() const { return m_readings; }
    // Redraws for the controller's new state, keeping the scroll position; nothing for readings
    // of the same controls, whose live values (readings of a guide not the controller's) move in
    // place.
    void setReadings(InstallerUSBSheetReadings readings);
    [[nodiscard]] bool contentsExpanded() const { return m_contentsExpanded; }
    // The stop confirmation while it is open.
    [[nodiscard]] QMessageBox *stopConfirmation() const { return m_stopConfirmation; }

    // Closes the sheet for good; the page calls it once the guide is gone.
    void dismiss();

    // Escape: the controller's cancel, refused while working.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild(bool keepPosition);
    // Sizes the content to what it needs, up to the style's most, and shorter still where the
    // sheet would otherwise run past its window's bottom edge, so the footer stays reachable.
    void fitToWindow();
    void updateHeader();
    // The controller's live values of the creation shown: its progress and the tail of its log.
    struct LiveCreation
    {
        InstallerUSBProgress progress;
        std::optional<QString> log;

        bool operator==(const LiveCreation &) const = default;
    };

    void updateProgress();
    // The controller's live values while the guide shown is its own; read once per change.
    [[nodiscard]] std::optional<LiveCreation> liveCreation() const;
    // Takes `creation`'s values when the controls shown show them; whether anything moved.
    [[nodiscard]] bool takeLiveValues(const std::optional<LiveCreation> &creation);
    [[nodiscard]] QWidget *makeToolbar();
    [[nodiscard]] QWidget *makeContent();
    void fillFooter();
    void askToStop();

    PreflightModel &m_live;
    InstallerUSBSheetReadings m_readings;
    InstallerUSBSheetActions m_actions;
    bool m_contentsExpanded = false;
    int m_contentNeeded = 0; // the content's height at the sheet's width
    bool m_dismissed = false;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_subtitle = nullptr;
    QVBoxLayout *m_toolbarSlot = nullptr;
    PaneScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_footer = nullptr;
    QPointer<QMessageBox> m_stopConfirmation;
    KeptWidgets m_kept;
};

// `readings` with a creation's progress and log, and a package download, by their controls only.
[[nodiscard]] InstallerUSBSheetReadings controlsOf(InstallerUSBSheetReadings readings);

} // namespace corbelan
