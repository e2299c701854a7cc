#pragma once

#include "design/InteractiveControl.h"
#include "media/AppleInstallerUSBCommand.h"
#include "views/usb/InstallerUSBSheetInputs.h"

#include <functional>
#include <optional>

namespace corbelan {

// One eligible volume of the chooser: a radio mark, the drive icon and its lines, the whole row
// one button that picks it.
class InstallerUSBDriveRow final : public InteractiveControl
{
    Q_OBJECT

public:
    InstallerUSBDriveRow(const AppleInstallerUSBCommand::Choice &choice, const std::optional<RecoveryUSBReport> &report,
                         bool selected, QWidget *parent = nullptr);

    [[nodiscard]] QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_radio = nullptr;
};

// The content of the sheet while a drive is being chosen or checked: the drive list, what the
// picked drive holds, the erase warning with its acknowledgement, the reuse offer and the
// recovery-kit options. `setContentsExpanded` opens and closes the sheet's "Show Contents".
[[nodiscard]] QWidget *makeInstallerUSBChooser(const InstallerUSBSheetReadings &readings,
                                               const InstallerUSBSheetActions &actions, bool contentsExpanded,
                                               const std::function<void(bool)> &setContentsExpanded,
                                               QWidget *parent = nullptr);

} // namespace corbelan
