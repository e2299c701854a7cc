#pragma once

#include "views/common/InstallerUSBSheetRoutes.h"
#include "views/usb/InstallerUSBSheetInputs.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace corbelan {

class AppModel;
class InstallerUSBSheet;
class PreflightModel;
class ScreenBinding;

// Shows the installer-USB sheet over `host` while the controller holds a guide and the host is on
// screen, and closes it once the guide is gone. The sheet calls the controller for everything;
// `routes` say where its patcher and recovery buttons take the user from this host. It follows
// the controller's families through one binding, once per event-loop turn; an open sheet
// redraws from the new readings. Owned by `host`; `model` and `preflight` must outlive it.
class InstallerUSBSheetPresenter final : public QObject
{
    Q_OBJECT

public:
    InstallerUSBSheetPresenter(AppModel &model, PreflightModel &preflight, QWidget *host,
                               InstallerUSBSheetRoutes routes);

    [[nodiscard]] InstallerUSBSheet *sheet() const { return m_sheet; }
    [[nodiscard]] ScreenBinding &binding() const { return *m_binding; }
    // The readings of the sheet for the controller's guide now; none without a guide.
    [[nodiscard]] std::optional<InstallerUSBSheetReadings> readings() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] InstallerUSBSheetActions actions();
    void draw(const std::optional<InstallerUSBSheetReadings> &readings);

    AppModel &m_model;
    PreflightModel &m_preflight;
    QPointer<QWidget> m_host;
    InstallerUSBSheetRoutes m_routes;
    QPointer<InstallerUSBSheet> m_sheet;
    ScreenBinding *m_binding = nullptr;
};

} // namespace corbelan
