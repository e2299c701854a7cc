#include "shell/AppDelegate.h"

#include "CaseName.h"
#include "app/AppTesting.h"
#include "app/design/DesignTesting.h"
#include "app/views/ProgramTesting.h"
#include "app/views/library/SavedMacProgram.h"
#include "design/Announcer.h"
#include "design/ApplicationStyle.h"
#include "design/DesktopAppearance.h"
#include "design/FixedDesktopAppearance.h"
#include "models/AppBrand.h"
#include "models/PreflightModel.h"
#include "shell/AboutPanel.h"
#include "shell/AppUpdater.h"
#include "shell/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

TEST(AppDelegate, DrawsTheProgramInTheChosenAppearanceFromLaunchOn)
{
    AppearanceScope system(AppearancePreference::System);
    AppSetup setup;
    std::unique_ptr<Preferences> preferences = setup.makePreferences();
    preferences->setAppearance(Preferences::Appearance::Dark);
    EXPECT_EQ(Appearance::shared().preference(), AppearancePreference::System);

    AppDelegate delegate(
        std::move(preferences), [&setup] { return setup.services(); }, [] {});
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(Appearance::shared().preference(), AppearancePreference::Dark);

    const QList<AppearancePreference> drawn{AppearancePreference::System, AppearancePreference::Light,
                                            AppearancePreference::Dark};
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        delegate.preferences().setAppearance(Preferences::allAppearances().at(i));
        EXPECT_EQ(Appearance::shared().preference(), drawn.at(i)) << i;
    }
}

// What the toolkit draws by itself (menus, file dialogs) takes the application palette: it follows
// the chosen appearance, "system" still follows the desktop, and the desktop's palette comes
// back when the program ends.
TEST(AppDelegate, MenusAndDialogsFollowTheAppearance)
{
    Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>());
    const QPalette previous = QApplication::palette();
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(light);
    AppearanceScope system(AppearancePreference::System);
    {
        AppSetup setup;
        std::unique_ptr<Preferences> preferences = setup.makePreferences();
        preferences->setAppearance(Preferences::Appearance::Dark);
        AppDelegate delegate(
            std::move(preferences), [&setup] { return setup.services(); }, [] {});
        delegate.applicationDidFinishLaunching();

        const auto windowColor = [] {
            QFileDialog dialog;
            QMenu menu;
            EXPECT_EQ(menu.palette().color(QPalette::Window), dialog.palette().color(QPalette::Window));
            return dialog.palette().color(QPalette::Window);
        };
        EXPECT_EQ(windowColor(), QColor(0x0D1422)) << "the dark canvas";
        EXPECT_EQ(QApplication::palette().color(QPalette::Text), QColor(0xEDF3FF));

        delegate.preferences().setAppearance(Preferences::Appearance::Light);
        EXPECT_EQ(windowColor(), QColor(0xEAF0F8)) << "the light canvas";

        // The program's own dark palette must not make "system" dark on a light desktop.
        delegate.preferences().setAppearance(Preferences::Appearance::Dark);
        delegate.preferences().setAppearance(Preferences::Appearance::System);
        EXPECT_FALSE(Appearance::shared().isDark());
        EXPECT_EQ(windowColor(), QColor(0xEAF0F8));
        delegate.preferences().setAppearance(Preferences::Appearance::Dark);
    }
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
    QApplication::setPalette(previous);
    Appearance::shared().setDesktop(makeDesktopAppearance());
}

// A vertical scroll bar with its handle at the top, drawn by the application style in a state
// of the handle: resting, under the pointer or held.
class ProbedScrollBar final : public QScrollBar
{
public:
    enum class Handle { Resting, Hovered, Pressed };

    ProbedScrollBar()
        : QScrollBar(Qt::Vertical)
    {
        setRange(0, 100);
        setPageStep(25);
        resize(sizeHint().width(), 240);
    }

    [[nodiscard]] QImage drawn(Handle handle)
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // As the bar's own painting asks for them.
        option.subControls = QStyle::SC_All;
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken);
        option.activeSubControls = QStyle::SC_None;
        if (handle != Handle::Resting) {
            option.activeSubControls = QStyle::SC_ScrollBarSlider;
            option.state |= handle == Handle::Hovered ? QStyle::State_MouseOver : QStyle::State_Sunken;
        }
        QImage image(size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        return image;
    }

    [[nodiscard]] QRect part(QStyle::SubControl control) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    }
};

// WCAG's contrast ratio of two opaque colours, from 1 (equal) to 21 (black on white).
double contrast(QRgb first, QRgb second)
{
    const auto luminance = [](QRgb color) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(color)) + 0.7152 * channel(qGreen(color)) + 0.0722 * channel(qBlue(color));
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The scroll bars the toolkit draws, with the style and palette the delegate puts in place: in
// both appearances the handle stands out from its track (3:1, the contrast asked of a control's
// parts) and still answers the pointer and a press. When the program ends the desktop's style is
// back.
TEST(AppDelegate, ScrollBarHandlesStandOutFromTheirTracks)
{
    AppearanceScope system(AppearancePreference::System);
    {
        LaunchedApp app;
        for (const auto appearance : {Preferences::Appearance::Light, Preferences::Appearance::Dark}) {
            SCOPED_TRACE(appearance == Preferences::Appearance::Dark ? "dark" : "light");
            app.delegate.preferences().setAppearance(appearance);
            ProbedScrollBar bar;
            bar.show();
            const QImage resting = rendered(bar);
            const QPoint handle = bar.part(QStyle::SC_ScrollBarSlider).center();
            const QRect groove = bar.part(QStyle::SC_ScrollBarGroove);
            const QPoint track(groove.center().x(), groove.bottom() - groove.width());
            ASSERT_FALSE(bar.part(QStyle::SC_ScrollBarSlider).contains(track));
            EXPECT_GE(contrast(resting.pixel(handle), resting.pixel(track)), 3.0)
                << QColor(resting.pixel(handle)).name().toStdString() << " on "
                << QColor(resting.pixel(track)).name().toStdString();

            const QRgb rest = bar.drawn(ProbedScrollBar::Handle::Resting).pixel(handle);
            const QRgb hovered = bar.drawn(ProbedScrollBar::Handle::Hovered).pixel(handle);
            const QRgb pressed = bar.drawn(ProbedScrollBar::Handle::Pressed).pixel(handle);
            EXPECT_EQ(rest, resting.pixel(handle)) << "the probe draws as the bar does";
            EXPECT_GE(contrast(hovered, rest), 1.15) << "hover";
            EXPECT_GE(contrast(pressed, hovered), 1.15) << "press";
        }
    }
    EXPECT_EQ(dynamic_cast<ApplicationStyle *>(QApplication::style()), nullptr);
}

TEST(AppDelegate, HandsTheModelsAnnouncementsToTheAnnouncer)
{
    LaunchedApp app;
    Announcer::clearRecent();

    app.setup.runJobs();

    ASSERT_FALSE(Announcer::recent().isEmpty());
    EXPECT_EQ(Announcer::recent().last().message, QStringLiteral("Finished reading this Mac."));
    Announcer::clearRecent();
}

// Asked for twice, About shows one window, brought forward with credits that say what is true
// then: the second request comes after the first reading finished.
TEST(AppDelegate, AboutAskedForTwiceShowsOneWindow)
{
    LaunchedApp app;
    const auto panels = [] {
        qsizetype shown = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            shown += qobject_cast<AboutPanel *>(window) && window->isVisible() ? 1 : 0;
        return shown;
    };
    const auto reviewedLine = [&app] {
        for (const QLabel *label : app.delegate.aboutPanel()->findChildren<QLabel *>(QStringLiteral("about-credit"))) {
            if (label->text().startsWith(QLatin1String("Compatibility data reviewed")))
                return true;
        }
        return false;
    };
    app.delegate.perform(MenuCommand::ShowAbout, std::nullopt);
    ASSERT_NE(app.delegate.aboutPanel(), nullptr);
    EXPECT_FALSE(reviewedLine());
    AboutPanel *first = app.delegate.aboutPanel();

    app.setup.runJobs();
    app.delegate.perform(MenuCommand::ShowAbout, std::nullopt);
    EXPECT_EQ(app.delegate.aboutPanel(), first);
    EXPECT_EQ(panels(), 1);
    EXPECT_TRUE(reviewedLine());

    // Closed, the next request opens it again.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panels(), 0);
    app.delegate.perform(MenuCommand::ShowAbout, std::nullopt);
    EXPECT_EQ(panels(), 1);
}

// Key equivalents work with the menus closed, so the enable rules redraw, like a screen, when a
// family they read changes: each row changes one family only, and after one turn of the event
// loop the item shows it.
TEST(AppDelegate, TheMenusFollowEveryFamilyTheirRulesRead)
{
    struct Row
    {
        const char *name;
        MenuCommand command;
        std::optional<QString> represented;
        std::function<void(ProgramUnderTest &)> change;
        bool enabled;
        std::optional<bool> checked;
    };
    LocalInstaller sequoia;
    sequoia.name = QStringLiteral("Install macOS Sequoia");
    sequoia.path = QStringLiteral("/Applications/Install macOS Sequoia.app");
    sequoia.version = QStringLiteral("15.7");
    // A USB stick the preparation scan lists, so an installer USB can be started on it.
    const auto withAStick = [](PreflightServices &services) {
        services.storage = [](const std::optional<TimeMachineStatus> &) {
            ExternalDisk stick;
            stick.id = QStringLiteral("disk4");
            stick.name = QStringLiteral("Flash");
            stick.sizeBytes = 32'000'000'000;
            stick.volumes = {
                {QStringLiteral("Stick"), QStringLiteral("/Volumes/Stick"), 1'000'000'000, QStringLiteral("ExFAT")}};
            StorageInventory inventory;
            inventory.externalDisks = QList<ExternalDisk>{stick};
            return inventory;
        };
    };
    const Row rows[] = {
        {"an installer USB being made (connected USB)", MenuCommand::ReadThisMacAgain, std::nullopt,
         [&sequoia](ProgramUnderTest &program) {
             program.preflight().prepareAppleInstallerUSB(sequoia, InstallerUSBConfig{});
             program.preflight().selectInstallerUSB(0);
             program.preflight().acknowledgeInstallerUSB(true);
             ProgramUnderTest::turn();
             // Confirmed, the drive is checked first: a creation that must not be cut short.
             program.preflight().confirmInstallerUSB();
             ASSERT_FALSE(program.model().canChangeScenario());
         },
         false, std::nullopt},
        {"the manual-entry sheet open (navigation)", MenuCommand::SavePhonePlan, std::nullopt,
         [](ProgramUnderTest &program) { program.model().beginManualEntry(); }, false, std::nullopt},
        {"another section (navigation)", MenuCommand::ShowSection, QStringLiteral("downloads"),
         [](ProgramUnderTest &program) { program.model().setSection(AppSection::Downloads); }, true, true},
        {"this Mac being read (Mac and assessment)", MenuCommand::SharePhonePlan, std::nullopt,
         [](ProgramUnderTest &program) { program.model().scan(); }, false, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ProgramUnderTest program(withAStick);
        QAction *item = program.app.delegate.menu()->action(row.command, row.represented);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->isEnabled() == row.enabled && (!row.checked || item->isChecked() == *row.checked), true)
            << "the row changes nothing the item shows";
        row.change(program);
        ProgramUnderTest::turn();
        EXPECT_EQ(item->isEnabled(), row.enabled);
        if (row.checked) {
            EXPECT_EQ(item->isChecked(), *row.checked);
        }
    }
}

TEST(AppDelegate, StartsTheUpdaterOffOnThisSystem)
{
    LaunchedApp app;
    ASSERT_NE(app.delegate.updater(), nullptr);
    EXPECT_FALSE(app.delegate.updater()->isAvailable());
    EXPECT_EQ(app.delegate.updater()->unavailableReason(),
              QStringLiteral("This copy of Tessary isn’t the released app."));
    // "Check for Updates…" opens the download page, so it is enabled exactly when the build has one.
    const MenuState state = app.delegate.menuState();
    EXPECT_TRUE(state.updaterExists);
    EXPECT_EQ(state.updaterCanCheck, AppBrand::newerVersion().has_value());
}

// A second start of the program on its data folder.
struct SecondStartCase
{
    const char *name;
    const char *sheet; // what comes forward with the keyboard: a sheet's name, or none for the window
    std::function<void(SavedMacProgram &)> open;
};

void PrintTo(const SecondStartCase &entry, std::ostream *out)
{
    *out << entry.name;
}

class SecondStartBringsForward : public ::testing::TestWithParam<SecondStartCase>
{
};

// The person works in another window and has minimized Tessary's; a second start brings the
// window back and in front, and a sheet open over it takes the keyboard, not the window it
// blocks.
TEST_P(SecondStartBringsForward, TheWindowOrItsSheet)
{
    const SecondStartCase &entry = GetParam();
    SavedMacProgram program(false);
    entry.open(program);
    MainWindow *window = program.window();
    QWidget *expected = entry.sheet ? window->findChild<QWidget *>(QLatin1String(entry.sheet)) : window;
    ASSERT_NE(expected, nullptr);
    ASSERT_TRUE(expected->isVisible());
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &elsewhere);
    window->showMinimized();
    QCoreApplication::processEvents();

    program.app.delegate.bringForward();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(QApplication::activeWindow(), expected);
    ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::focusWindow(), expected->windowHandle());
    if (entry.sheet) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(expected->isAncestorOf(QApplication::focusWidget()))
            << QApplication::focusWidget()->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SecondStartBringsForward,
                         ::testing::Values(SecondStartCase{"no_sheet", nullptr, [](SavedMacProgram &) {}},
                                           SecondStartCase{"manual_entry", "manual-entry-sheet",
                                                           [](SavedMacProgram &program) {
                                                               program.app.model().beginManualEntry();
                                                               QCoreApplication::processEvents();
                                                           }},
                                           SecondStartCase{"my_macs", "library-sheet",
                                                           [](SavedMacProgram &program) { program.showLibrary(); }},
                                           SecondStartCase{"my_macs_over_health", "library-sheet",
                                                           [](SavedMacProgram &program) {
                                                               ASSERT_NE(program.showHealth(), nullptr);
                                                               program.showLibrary();
                                                           }}),
                         CaseName());

// What the person types after the second start goes into the sheet's field, not nowhere.
TEST(SecondStartBringsForward, TypingReachesTheManualEntrySheet)
{
    SavedMacProgram program(false);
    program.app.model().beginManualEntry();
    QCoreApplication::processEvents();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QCoreApplication::processEvents();

    program.app.delegate.bringForward();
    QCoreApplication::processEvents();
    program.app.model().navigation().setDraftModel(QString());
    QCoreApplication::processEvents();
    // Typed as a person types: at the window that has the keyboard.
    QWindow *focused = QGuiApplication::focusWindow();
    ASSERT_NE(focused, nullptr);
    for (const char key : std::string_view("iMac14,2"))
        QTest::keyClick(focused, key);
    EXPECT_EQ(program.app.model().navigation().draftModel(), QStringLiteral("iMac14,2"));
}

} // namespace
} // namespace corbelan::testing
