#pragma once

#include "kit/RecoveryUSBReport.h"
#include "kit/RecoveryUSBSummary.h"
#include "media/PatcherDownloadOffer.h"
#include "system/StorageInventory.h"
#include "views/common/KeptWidgets.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corbelan {

class DisclosureButton;
class LinkButton;
class ScreenBinding;

// What the last scan of connected external USB drives found, read-only, and the controls that
// keep it current. The overview shows the compact form (one line per drive with an installer
// chip); every other page the full card (a block per drive, optional details, and optionally
// the button that leads to the Installer USB page). The card holds only its details flag; its
// readings come from the preparation controller and the app model through setReadings(), drawn
// by its binding (see makeConnectedUSBCard). A redraw keeps the details and the focused control.
class ConnectedUSBCard final : public QWidget
{
    Q_OBJECT

public:
    struct Readings
    {
        bool compact = false; // the overview's form
        // The last scan; none before the first and while a scan runs.
        std::optional<RecoveryUSBScan> recoveryUSB;
        bool verifyingRecoveryUSB = false;
        std::optional<QList<ExternalDisk>> externalDisks;
        // What each drive is summed up against; the card never judges the installer's release.
        RecoveryUSBSummary::Context context;
        // The plan's patcher offer, passed on to every rescan.
        std::optional<PatcherDownloadOffer> offer;
        // An installer USB is being made: the card asks for no rescan then.
        bool installerUSBWorking = false;
        // A recovery-kit job runs, said as it reads ("Adding the recovery kit to “TESSARY”…"): drives
        // are checked again only once it ends.
        std::optional<QString> kitWork;

        bool operator==(const Readings &) const = default;
    };
    struct Actions
    {
        std::function<void(const std::optional<PatcherDownloadOffer> &offer)> verifyRecoveryUSB;
        // Opens the Installer USB page; without it the full card offers no Create button.
        std::function<void()> createInstaller;
    };

    ConnectedUSBCard(Readings readings, Actions actions, QWidget *parent = nullptr);

    [[nodiscard]] const Readings &readings() const { return m_readings; }
    // Draws `readings`; nothing when they equal the readings shown.
    void setReadings(Readings readings);
    [[nodiscard]] ScreenBinding &binding() const { return *m_binding; }
    [[nodiscard]] bool detailsExpanded() const { return m_details; }

    // Asks for a rescan with the plan's offer, unless an installer USB is being made.
    void refresh();
    // The preparation scan's flag as last drawn: its fall (a scan's end) is followed by a USB
    // rescan; the same flag again does nothing.
    void preparationScanningChanged(bool scanning);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void buildCompact();
    void buildFull();
    void addDriveBlock(const RecoveryUSBReport &report);
    // The lines "USB details" opens, below it; with several drives each set under its drive's name.
    void addDetailsBlock(const RecoveryUSBReport &report, bool named);

    Readings m_readings;
    Actions m_actions;
    bool m_details = false;
    bool m_preparationScanning = false;
    QVBoxLayout *m_layout = nullptr;
    ScreenBinding *m_binding = nullptr;
    KeptWidgets m_kept;
};

} // namespace corbelan
