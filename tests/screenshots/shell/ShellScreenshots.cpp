#include "app/LaunchedInAppearance.h"
#include "app/design/DesignTesting.h"
#include "app/views/overview/OverviewWiring.h"
#include "design/Backdrop.h"
#include "design/InteractiveControl.h"
#include "design/NativeButton.h"
#include "models/Preferences.h"
#include "screenshots/Screenshots.h"
#include "shell/AppDelegate.h"
#include "views/common/TargetPicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The overview of an Intel MacBook Pro (Big Sur) planning Sequoia through OpenCore Legacy
// Patcher, with the patcher installed and a USB holding Sequoia's installer connected: the main
// window, then the page at its full length.
TEST(Shell, OverviewOnThePatcherRouteWithAUSB)
{
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        WiredOverview wired(&WiredOverview::patcherInstalled);
        wired.program.app.delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark
                                                                    : Preferences::Appearance::Light);
        wired.program.model().setTarget(15);
        wired.program.settle();
        wired.connectInstallerDrive(wired.program.model().assessment()->targetName);
        OverviewPage &page = wired.show(15);
        // The drive was connected after the overview's first check: the card's Refresh finds it.
        shown<InteractiveControl>(page, QStringLiteral("connected-usb-refresh"))->activate();
        wired.program.settle();
        EXPECT_EQ(wired.nextAction(), QStringLiteral("Continue with Installer USB"));
        QWidget *window = page.window();
        window->resize(1180, 860);
        layOut(*window);
        keepScreenshot(*window, inAppearance(QStringLiteral("shell-overview-patcher-usb"), dark));

        // The whole page, as tall as its content.
        window->resize(1180, 760);
        layOut(*window);
        for (int pass = 0; pass < 2; ++pass) {
            const int extra =
                page.scrollArea()->widget()->sizeHint().height() - page.scrollArea()->viewport()->height();
            window->resize(1180, window->height() + std::max(0, extra));
            layOut(*window);
        }
        keepScreenshot(*window, inAppearance(QStringLiteral("shell-overview-patcher-usb-full"), dark));
    }
}

// The target picker of the Installer USB page, closed and with its list open.
TEST(Shell, TargetPicker)
{
    for (const bool dark : {false, true}) {
        LaunchedInAppearance launched(dark);
        deliver();
        Backdrop frame;
        auto *layout = new QHBoxLayout(&frame);
        auto *picker = new TargetPicker(launched.app.model(), TargetPicker::Context::Installer, &frame);
        layout->addWidget(picker);
        frame.resize(360, 64);
        frame.show();
        deliver();
        keepScreenshot(frame, inAppearance(QStringLiteral("shell-target-picker"), dark));
        picker->menu()->showPopup();
        deliver();
        QWidget *list = picker->menu()->view()->window();
        ASSERT_NE(list, nullptr);
        keepScreenshot(*list, inAppearance(QStringLiteral("shell-target-picker-open"), dark));
        picker->menu()->hidePopup();
    }
}

// A primary button with the keyboard focus beside an unfocused one, and a file dialog, in dark.
TEST(Shell, FocusAndFileDialogInDark)
{
    AppearanceScope scope(AppearancePreference::Dark);
    LaunchedApp app;
    app.delegate.preferences().setAppearance(Preferences::Appearance::Dark);

    Backdrop frame;
    auto *layout = new QHBoxLayout(&frame);
    auto *focused = new NativeButton(
        QStringLiteral("Continue with Installer USB"), NativeButton::Role::Primary, QStringLiteral("focused"), [] {},
        &frame);
    auto *plain = new NativeButton(
        QStringLiteral("Plan an Upgrade"), NativeButton::Role::Primary, QStringLiteral("plain"), [] {}, &frame);
    auto *secondary = new NativeButton(
        QStringLiteral("Installer USB…"), NativeButton::Role::Secondary, QStringLiteral("secondary"), [] {}, &frame);
    layout->addWidget(focused);
    layout->addWidget(plain);
    layout->addWidget(secondary);
    frame.resize(frame.sizeHint() + QSize(24, 24));
    frame.show();
    QApplication::setActiveWindow(&frame);
    focused->setFocus(Qt::TabFocusReason);
    deliver();
    ASSERT_TRUE(focused->hasFocus());
    keepScreenshot(frame, QStringLiteral("shell-focused-primary-dark"));

    QFileDialog dialog(nullptr, QStringLiteral("Save Phone Plan"), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.resize(720, 460);
    dialog.show();
    deliver();
    keepScreenshot(dialog, QStringLiteral("shell-file-dialog-dark"));
}

} // namespace
} // namespace corbelan::testing
