#include "views/usb/ConnectedUSBBinding.h"
#include "app/models/ModelTesting.h"
#include "app/views/usb/UsbTesting.h"
#include "design/NativeButton.h"
#include "models/AppModel.h"

#include <memory>

namespace corbelan::testing {
namespace {

// The card over the real controller: its rescans run the controller's scan, whose result and
// the section it is shown in decide what it draws.
TEST(ConnectedUSBBinding, TheControllersScanReachesTheCard)
{
    AppModelHarness app;
    app.preflightFixtures.usbAnswer = usbScan({usbDrive()});
    app.start();
    app.settle();
    PreflightModel *preflight = &app.preflight();
    app.model->setSection(AppSection::Troubleshooting);

    std::unique_ptr<ConnectedUSBCard> card(makeConnectedUSBCard(*app.model, *preflight, {}, true));
    // Shown without a result, the card asks the controller for a scan.
    card->show();
    EXPECT_TRUE(preflight->verifyingRecoveryUSB());
    const auto *link = shown<LinkButton>(*card, QStringLiteral("connected-usb-refresh"));
    ASSERT_NE(link, nullptr) << shownTexts(*card).join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(link->title(), QStringLiteral("Checking…"));
    // A scan asked for while one runs follows it.
    app.settle();
    EXPECT_GE(app.preflightFixtures.usbScanOffers.size(), 1u);
    EXPECT_EQ(labelText(*card, QStringLiteral("connected-usb-installer-disk4")),
              QStringLiteral("macOS Sequoia installer · Found"));

    // On the overview the same scan is drawn compact, without the Create button.
    app.model->setSection(AppSection::Overview);
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->readings().compact);
    EXPECT_FALSE(has(*card, QStringLiteral("overview-create-usb")));
    app.model->setSection(AppSection::Troubleshooting);
    shown<NativeButton>(*card, QStringLiteral("overview-create-usb"))->activate();
    EXPECT_EQ(app.model->navigation().section(), AppSection::InstallerUSB);
}

} // namespace
} // namespace corbelan::testing
