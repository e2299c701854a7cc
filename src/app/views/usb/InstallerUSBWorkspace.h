#pragma once

#include "kit/RecoveryUSBReport.h"
#include "media/AppleFullInstaller.h"
#include "media/LocalInstaller.h"
#include "views/common/KeptWidgets.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corbelan {

// The page of the Installer USB section: is there already an installer USB for the chosen
// target, and if not, which installer is written (one in Applications, else the newest of
// Apple's list, which can be fetched). The target picker, the Apple installer progress and the
// connected-USB card are handed in by whoever builds the page with the models; the page keeps
// only its "Recreate installer instead…" flag. A redraw keeps the focused control.
class InstallerUSBWorkspace final : public QWidget
{
    Q_OBJECT

public:
    struct Readings
    {
        // The assessment's target name; none without an assessment.
        std::optional<QString> targetName;
        bool requiresOpenCore = false;
        std::optional<double> target;
        std::optional<RecoveryUSBReport> matchingInstallerUSB;
        bool verifyingRecoveryUSB = false;
        QList<LocalInstaller> installers;
        std::optional<QList<AppleFullInstaller>> appleInstallers;
        std::optional<QString> appleInstallerError;
        bool checkingAppleInstallers = false;
        bool fetchingAppleInstaller = false;
        // The local readings (installers in Applications among them) are being taken.
        bool scanningLocal = false;
        // Why no installer USB can be made on this system; nothing where one can.
        std::optional<QString> creationUnavailable;

        bool operator==(const Readings &) const = default;
    };
    struct Actions
    {
        // Hands the installer to the controller with a configuration built at the press.
        std::function<void(const LocalInstaller &)> chooseUSB;
        std::function<void(const AppleFullInstaller &)> fetchAppleInstaller;
        std::function<void()> checkAppleInstallers;
        std::function<void()> rescanLocalInstallers;
        // Opens the installation area and checks the USB again.
        std::function<void()> continueWithUSB;
        std::function<void(const QString &address)> openLink;
    };
    // The pieces of other screens the page shows; any may be null.
    struct Embedded
    {
        QWidget *targetPicker = nullptr;
        QWidget *appleInstallerProgress = nullptr;
        QWidget *connectedUSB = nullptr;
    };

    static constexpr const char *kAppleOptions = "https://support.apple.com/en-us/102662";
    static constexpr const char *kPatcherInstaller =
        "https://dortania.github.io/OpenCore-Legacy-Patcher/INSTALLER.html";

    InstallerUSBWorkspace(Readings readings, Actions actions, Embedded embedded, QWidget *parent = nullptr);

    [[nodiscard]] const Readings &readings() const { return m_readings; }
    void setReadings(Readings readings);
    [[nodiscard]] bool recreateExpanded() const { return m_recreateExpanded; }

private:
    void rebuild();
    void addExistingUSB(const RecoveryUSBReport &report);
    void addInstallerChoice();

    Readings m_readings;
    Actions m_actions;
    bool m_recreateExpanded = false;
    QVBoxLayout *m_dynamic = nullptr;
    QVBoxLayout *m_links = nullptr;
    KeptWidgets m_kept;
};

} // namespace corbelan
