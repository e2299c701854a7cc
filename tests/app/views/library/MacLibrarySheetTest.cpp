#include "views/library/MacLibrarySheet.h"

#include "app/design/DesignTesting.h"
#include "app/models/ModelTesting.h"
#include "app/views/overview/OverviewTesting.h"
#include "design/DisclosureButton.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "design/ThemedLabel.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceJournal.h"
#include "models/HealthModel.h"
#include "models/SavedMacsModel.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/common/ScreenBinding.h"
#include "views/health/HealthView.h"
#include "views/library/MacLibraryPresenter.h"
#include "views/overview/OverviewPage.h"

#include "SavedMacProgram.h"
#include "app/AppTesting.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

QString textOf(const QWidget &root, const char *name)
{
    const auto *label = named<ThemedLabel>(root, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

class MacLibrarySheetTest : public ::testing::Test
{
protected:
    void startOn(const char *model = "Macmini7,1", const char *osVersion = "12.7")
    {
        harness.hardware->setProfile(macProfile(model, osVersion));
        harness.start();
        harness.settle();
    }

    void open()
    {
        sheet = std::make_unique<MacLibrarySheet>(*harness.model);
        sheet->show();
        deliver();
    }

    SavedMac save(const QString &model, double target, const QString &label)
    {
        SavedMac mac;
        mac.id = QUuid::createUuid();
        mac.label = label;
        mac.modelIdentifier = model;
        mac.installedOS = QStringLiteral("11.7");
        mac.targetMajor = target;
        mac.savedAt = harness.now;
        return MacLibraryStore(harness.libraryFile()).save(mac);
    }

    AppModelHarness harness;
    std::unique_ptr<MacLibrarySheet> sheet;
};

TEST_F(MacLibrarySheetTest, AnEmptyLibraryOffersNoExport)
{
    startOn();
    open();
    EXPECT_EQ(sheet->size(), QSize(560, 440));
    EXPECT_EQ(textOf(*sheet, "library-capacity"), "0 of 50");
    EXPECT_EQ(textOf(*sheet, "library-empty"), "No saved Macs yet");
    EXPECT_EQ(named(*sheet, "library-manual-note"), nullptr);
    EXPECT_FALSE(named<NativeButton>(*sheet, "library-export-guides")->isEnabled());
    EXPECT_FALSE(named<NativeButton>(*sheet, "library-export")->isEnabled());
    EXPECT_TRUE(named<NativeButton>(*sheet, "library-record-health")->isEnabled());
    EXPECT_EQ(named<NativeButton>(*sheet, "library-save-current")->title(), "Save This Mac");
}

TEST_F(MacLibrarySheetTest, AHandEnteredScenarioCannotCheckInButCanBeSaved)
{
    startOn();
    harness.model->navigation().setDraftModel(QStringLiteral("Macmini8,1"));
    harness.model->navigation().setDraftOS(QStringLiteral("11.7"));
    harness.model->applyManual();
    open();

    EXPECT_FALSE(named<NativeButton>(*sheet, "library-record-health")->isEnabled());
    const QList<ThemedLabel *> labels = sheet->findChildren<ThemedLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const ThemedLabel *label) {
        return label->text() == "Use This Mac first. Saved Macs can’t be checked remotely.";
    }));
    auto *saveButton = named<NativeButton>(*sheet, "library-save-current");
    ASSERT_NE(saveButton, nullptr);
    EXPECT_EQ(saveButton->title(), "Save This Scenario");

    saveButton->activate();
    deliver();
    EXPECT_EQ(textOf(*sheet, "library-message"), "Saved.");
    EXPECT_EQ(named(*sheet, "library-current-saved"), nullptr);
    EXPECT_EQ(textOf(*sheet, "library-capacity"), "1 of 50");
    EXPECT_TRUE(harness.model->library().savedMacs().first().wasManuallyEntered);
}

TEST_F(MacLibrarySheetTest, SavedMacsShowTheirVerdictAndTargetAndRemoveOnlyWhenConfirmed)
{
    (void)save(QStringLiteral("Macmini7,1"), 12, QStringLiteral("Den"));
    (void)save(QStringLiteral("Macmini8,1"), 16, QStringLiteral("Lab"));
    startOn();
    harness.model->library().saveCurrentMacToLibrary();
    // As the overview's My Macs button opens it: without the last action's message.
    harness.model->library().showLibrary();
    open();

    EXPECT_EQ(textOf(*sheet, "library-capacity"), "3 of 50");
    EXPECT_EQ(textOf(*sheet, "library-verdict-Macmini8,1"), "Supported by Apple");
    const QList<ThemedLabel *> labels = sheet->findChildren<ThemedLabel *>();
    const auto shows = [&labels](const QString &text) {
        return std::any_of(labels.begin(), labels.end(),
                           [&text](const ThemedLabel *label) { return label->text() == text; });
    };
    EXPECT_TRUE(shows("Macmini8,1 · macOS Big Sur 11.7 → macOS 16"));
    EXPECT_TRUE(shows("Macmini7,1 · macOS Big Sur 11.7 → macOS Monterey"));
    EXPECT_TRUE(textOf(*sheet, "library-current-saved").endsWith(" are saved."));
    EXPECT_EQ(named(*sheet, "library-save-current"), nullptr);
    EXPECT_TRUE(named<NativeButton>(*sheet, "library-export")->isEnabled());

    QStringList asked;
    sheet->setRemoveConfirmation([&asked](const QString &message, const QString &) {
        asked << message;
        return false;
    });
    named<QuietButton>(*sheet, "library-remove-Macmini8,1")->activate();
    deliver();
    EXPECT_EQ(asked, QStringList{"Remove Lab from My Macs?"});
    EXPECT_EQ(harness.model->library().savedMacs().size(), 3);

    sheet->setRemoveConfirmation([](const QString &, const QString &) { return true; });
    named<QuietButton>(*sheet, "library-remove-Macmini8,1")->activate();
    deliver();
    EXPECT_EQ(textOf(*sheet, "library-message"), "Removed Lab from your saved Macs.");
    EXPECT_EQ(textOf(*sheet, "library-capacity"), "2 of 50");
}

TEST_F(MacLibrarySheetTest, TheHistoryCountsEveryCheckAndListsTheNewestTwelve)
{
    startOn();
    MacMaintenanceJournal journal(harness.journalFile());
    for (int index = 0; index < 13; ++index) {
        MacMaintenanceCheckin check;
        check.id = QUuid::createUuid();
        check.checkedAt = harness.now.addSecs(qint64(-60) * index);
        check.modelIdentifier = QStringLiteral("Macmini7,1");
        check.macOSVersion = QStringLiteral("12.7");
        check.macOSBuild = QStringLiteral("21H%1").arg(index);
        ASSERT_TRUE(journal.record(check));
    }
    open();

    auto *disclosure = named<DisclosureButton>(*sheet, "library-history-disclosure");
    ASSERT_NE(disclosure, nullptr);
    EXPECT_EQ(disclosure->title(), "Saved checks (13)");
    EXPECT_EQ(sheet->findChildren<QWidget *>("library-history-entry").size(), 0);

    disclosure->activate();
    deliver();
    const QList<QWidget *> entries = sheet->findChildren<QWidget *>("library-history-entry");
    ASSERT_EQ(entries.size(), 12);
    const QList<ThemedLabel *> lines = entries.first()->findChildren<ThemedLabel *>();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1)->text(), "Macmini7,1 · macOS 12.7 (21H0)");
    EXPECT_EQ(lines.at(2)->text(), "OpenCore not confirmed · root patches not confirmed");
}

// The check-in the sheet records for this Mac asks after OpenCore only where the Mac could start
// through it: never on Apple silicon, which the patcher does not support.
TEST_F(MacLibrarySheetTest, ACheckInAsksAfterOpenCoreOnlyWhereAMacCanUseIt)
{
    const struct
    {
        const char *model;
        const char *osVersion;
        const char *system;
        std::optional<QString> openCore;
    } macs[] = {
        {"Mac14,2", "14.7", "Mac14,2 · macOS 14.7", std::nullopt},
        {"MacBookPro11,3", "11.7.10", "MacBookPro11,3 · macOS 11.7.10",
         QStringLiteral("OpenCore not confirmed · root patches not confirmed")},
    };
    for (const auto &mac : macs) {
        SCOPED_TRACE(mac.model);
        AppModelHarness fresh;
        fresh.hardware->setProfile(macProfile(mac.model, mac.osVersion));
        fresh.checkinReading = MaintenanceReading{macProfile(mac.model, mac.osVersion), std::nullopt, std::nullopt};
        // The shipped catalog, which knows which Macs are Apple silicon.
        fresh.makeEngine = [] { return std::make_unique<CompatibilityService>(); };
        fresh.start();
        fresh.settle();
        MacLibrarySheet shown(*fresh.model);
        shown.show();
        deliver();
        auto *record = named<NativeButton>(shown, "library-record-health");
        ASSERT_NE(record, nullptr);
        record->activate();
        fresh.settle();
        deliver();
        auto *disclosure = named<DisclosureButton>(shown, "library-history-disclosure");
        ASSERT_NE(disclosure, nullptr) << "no check-in was recorded";
        disclosure->activate();
        deliver();
        const QList<QWidget *> entries = shown.findChildren<QWidget *>("library-history-entry");
        ASSERT_EQ(entries.size(), 1);
        QStringList lines;
        for (const ThemedLabel *line : entries.first()->findChildren<ThemedLabel *>())
            lines << line->text();
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.at(1), QString::fromUtf8(mac.system));
        EXPECT_EQ(lines.size() == 3 ? std::optional<QString>(lines.at(2)) : std::nullopt, mac.openCore);
        EXPECT_FALSE(lines.size() == 2 && lines.join(u'\n').contains(QStringLiteral("OpenCore")));
    }
}

TEST_F(MacLibrarySheetTest, DoneAndEscapeCloseTheSheet)
{
    startOn();
    harness.model->navigation().setShowingMacLibrary(true);
    open();
    named<NativeButton>(*sheet, "library-done")->activate();
    EXPECT_FALSE(harness.model->navigation().showingMacLibrary());

    harness.model->navigation().setShowingMacLibrary(true);
    sheet->reject();
    EXPECT_FALSE(harness.model->navigation().showingMacLibrary());
}

TEST_F(MacLibrarySheetTest, TheOverviewsButtonCountsTheSavedMacsAndOpensTheSheetWithoutOldMessages)
{
    startOn();
    OverviewPage page(*harness.model, *harness.preferences);
    deliver();
    auto *button = named<NativeButton>(page, QStringLiteral("overview-my-macs"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title(), "My Macs");
    EXPECT_TRUE(button->isEnabled());

    for (const char *model : {"Macmini7,1", "Macmini8,1", "MacBookPro11,4"})
        (void)save(QString::fromLatin1(model), 12, QStringLiteral("Office"));
    harness.model->library().removeSavedMac(SavedMac{});
    deliver();
    button = named<NativeButton>(page, QStringLiteral("overview-my-macs"));
    EXPECT_EQ(button->title(), "My Macs (3)");
    EXPECT_TRUE(harness.model->library().libraryMessage().has_value());

    button->activate();
    EXPECT_TRUE(harness.model->navigation().showingMacLibrary());
    EXPECT_EQ(harness.model->library().libraryMessage(), std::nullopt);
}

// The sheet as the program shows it: the delegate's app model with its own saved-Macs model and
// the window's presenter. A change of the library redraws the list once, on the next turn of the
// event loop, and the control the user had focused keeps the focus; a reload that changed
// nothing draws nothing.
TEST(MacLibrarySheetRedraw, ALibraryChangeRedrawsTheListOnceAndKeepsTheFocus)
{
    LaunchedApp app;
    app.setup.runJobs();
    app.model().library().saveCurrentMacToLibrary();
    MainWindow *window = app.delegate.mainWindow()->window();
    window->show();
    app.model().library().showLibrary();
    QCoreApplication::processEvents();
    auto *presenter = window->findChild<MacLibraryPresenter *>(QStringLiteral("library-presenter"));
    ASSERT_NE(presenter, nullptr);
    auto *sheet = qobject_cast<MacLibrarySheet *>(presenter->sheet());
    ASSERT_NE(sheet, nullptr);
    QApplication::setActiveWindow(sheet);
    auto *binding = sheet->findChild<ScreenBinding *>();
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(textOf(*sheet, "library-capacity"), "1 of 50");

    auto *openPlan = named<NativeButton>(*sheet, QStringLiteral("library-open-MacBookPro11,3"));
    ASSERT_NE(openPlan, nullptr);
    openPlan->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), openPlan);
    const int draws = binding->drawCount();

    // A Mac saved by another copy of the program arrives with the next reload.
    SavedMac other;
    other.id = QUuid::createUuid();
    other.label = QStringLiteral("Den");
    other.modelIdentifier = QStringLiteral("Macmini7,1");
    other.installedOS = QStringLiteral("11.7");
    other.targetMajor = 12;
    other.savedAt = AppSetup::clock()();
    (void)MacLibraryStore(app.setup.folder.filePath(QStringLiteral("Library/TessarySavedMacs.json"))).save(other);
    app.model().library().refreshMacLibrary();
    app.model().library().reviewSavedMacs();
    EXPECT_EQ(binding->drawCount(), draws) << "the redraw waits for the event loop";
    QCoreApplication::processEvents();

    EXPECT_EQ(binding->drawCount(), draws + 1);
    EXPECT_EQ(textOf(*sheet, "library-capacity"), "2 of 50");
    EXPECT_NE(named(*sheet, QStringLiteral("library-open-Macmini7,1")), nullptr);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("library-open-MacBookPro11,3"));
    EXPECT_TRUE(focused->isVisibleTo(sheet));

    app.model().library().refreshMacLibrary();
    app.model().library().loadMaintenanceHistory();
    QCoreApplication::processEvents();
    EXPECT_EQ(binding->drawCount(), draws + 1);

    // The check-in block above the list is drawn anew too, and keeps the focus as well.
    auto *checkIn = named<NativeButton>(*sheet, QStringLiteral("library-record-health"));
    ASSERT_NE(checkIn, nullptr);
    checkIn->setFocus();
    MacMaintenanceCheckin check;
    check.id = QUuid::createUuid();
    check.checkedAt = AppSetup::clock()();
    check.modelIdentifier = QStringLiteral("MacBookPro11,3");
    check.macOSVersion = QStringLiteral("11.7.10");
    ASSERT_TRUE(MacMaintenanceJournal(app.setup.folder.filePath(QStringLiteral("Commercial/MacUpdateHistory.json")))
                    .record(check));
    app.model().library().loadMaintenanceHistory();
    QCoreApplication::processEvents();
    EXPECT_EQ(binding->drawCount(), draws + 2);
    auto *history = named<DisclosureButton>(*sheet, QStringLiteral("library-history-disclosure"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->title(), QStringLiteral("Saved checks (1)"));
    focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, checkIn);
    EXPECT_EQ(focused->objectName(), QStringLiteral("library-record-health"));
}

// The sheet over the main window, as the overview's My Macs button opens it, in both
// appearances: the window's presenter shows it.
TEST(MacLibrarySheetShown, OverTheMainWindow)
{
    for (const bool dark : {false, true}) {
        SavedMacProgram program(dark);
        program.showLibrary();
        auto *presenter = program.window()->findChild<MacLibraryPresenter *>(QStringLiteral("library-presenter"));
        ASSERT_NE(presenter, nullptr);
        ASSERT_NE(presenter->sheet(), nullptr);
        EXPECT_TRUE(presenter->sheet()->isVisible());
        EXPECT_EQ(textOf(*presenter->sheet(), "library-capacity"), "1 of 50");
    }
}

// Over the Health section the frame presents the sheet itself and the window's presenter stays
// back, so exactly one sheet shows; each showing is a new sheet.
TEST(MacLibrarySheetShown, OverHealth)
{
    for (const bool dark : {false, true}) {
        SavedMacProgram program(dark);
        HealthView *health = program.showHealth();
        ASSERT_NE(health, nullptr);
        program.showLibrary();

        MainWindow *window = program.window();
        auto *presenter = window->findChild<MacLibraryPresenter *>(QStringLiteral("library-presenter"));
        ASSERT_NE(presenter, nullptr);
        EXPECT_EQ(presenter->sheet(), nullptr);
        auto *sheet = qobject_cast<MacLibrarySheet *>(health->macLibrarySheet());
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->parentWidget(), health);
        EXPECT_EQ(textOf(*sheet, "library-capacity"), "1 of 50");
        int shown = 0;
        for (const MacLibrarySheet *each : window->findChildren<MacLibrarySheet *>())
            shown += each->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1);

        // Done closes it; the next request gets a new sheet, again from the frame alone.
        const QPointer<MacLibrarySheet> first(sheet);
        named<NativeButton>(*sheet, QStringLiteral("library-done"))->activate();
        EXPECT_FALSE(program.app.model().navigation().showingMacLibrary());
        EXPECT_EQ(health->macLibrarySheet(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());
        program.showLibrary();
        ASSERT_NE(health->macLibrarySheet(), nullptr);
        EXPECT_TRUE(health->macLibrarySheet()->isVisible());
        EXPECT_EQ(presenter->sheet(), nullptr);
    }
}

} // namespace
} // namespace corbelan::testing
