#include "shell/ManualEntrySheet.h"
#include "CaseName.h"
#include "app/AppTesting.h"
#include "app/LayoutChecks.h"
#include "design/Backdrop.h"
#include "design/NativeButton.h"
#include "design/TextField.h"
#include "shell/DetailRootView.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/ManualScenarioBanner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

struct AssessCase
{
    const char *name;
    const char *model;
    const char *version;
    bool enabled;
    bool modelProblem;
    bool versionProblem;
};

class AssessModelButton : public ::testing::TestWithParam<AssessCase>
{
};

TEST_P(AssessModelButton, NeedsAModelOfSaneLengthAndAVersionNumberOrNone)
{
    const AssessCase &entry = GetParam();
    const QString model = QString::fromUtf8(entry.model);
    const QString version = QString::fromUtf8(entry.version);
    EXPECT_EQ(canAssessManualEntry(model, version), entry.enabled);
    EXPECT_EQ(manualModelProblem(model).has_value(), entry.modelProblem);
    EXPECT_EQ(manualVersionProblem(version).has_value(), entry.versionProblem);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AssessModelButton,
    ::testing::Values(
        AssessCase{"empty", "", "", false, true, false}, AssessCase{"spaces", "   ", "15.7", false, true, false},
        AssessCase{"tabs_and_spaces", "\t \t", "", false, true, false},
        AssessCase{"identifier", "MacBookPro11,3", "", true, false, false},
        AssessCase{"padded_identifier", "  iMac14,2\t", " 10.15.7 ", true, false, false},
        AssessCase{"unknown_text", "x", "26", true, false, false},
        AssessCase{"forty_characters", "MacBookPro11,3MacBookPro11,3MacBookPro11", "", true, false, false},
        AssessCase{"forty_one_characters", "MacBookPro11,3MacBookPro11,3MacBookPro11,", "", false, true, false},
        AssessCase{"version_letters", "iMac14,2", "abc", false, false, true},
        AssessCase{"version_five_parts", "iMac14,2", "10.15.7.8.9", false, false, true},
        AssessCase{"version_trailing_dot", "iMac14,2", "15.", false, false, true},
        AssessCase{"version_three_digit_major", "iMac14,2", "100.1", false, false, true}),
    CaseName());

const QList<MacModel> kCatalog{
    {QStringLiteral("iMac14,2"), QStringLiteral("iMac (27-inch, Late 2013)"), QStringLiteral("iMac"), std::nullopt},
    {QStringLiteral("MacBookPro11,3"), QStringLiteral("MacBook Pro (15-inch, Mid 2014)"), QStringLiteral("MacBook Pro"),
     std::nullopt}};

TEST(CatalogEntries, OfferTheTypedTextOnlyWhenTheCatalogLacksItExactly)
{
    const QList<CatalogEntry> empty = catalogEntries(QString(), kCatalog);
    ASSERT_EQ(empty.size(), 3);
    EXPECT_EQ(empty.at(0), (CatalogEntry{QStringLiteral("Choose from Tessary’s catalog…"), QString()}));
    EXPECT_EQ(empty.at(1),
              (CatalogEntry{QStringLiteral("iMac (27-inch, Late 2013) — iMac14,2"), QStringLiteral("iMac14,2")}));

    EXPECT_EQ(catalogEntries(QStringLiteral("iMac14,2"), kCatalog).size(), 3);
    const QList<CatalogEntry> otherCase = catalogEntries(QStringLiteral("imac14,2"), kCatalog);
    ASSERT_EQ(otherCase.size(), 4);
    EXPECT_EQ(otherCase.at(1), (CatalogEntry{QStringLiteral("imac14,2 (not in catalog)"), QStringLiteral("imac14,2")}));
}

TEST(ManualEntrySheet, BindsToTheDraftsAndEnablesAssessOnlyWithAModel)
{
    LaunchedApp app;
    app.setup.runJobs();
    app.delegate.mainWindow()->showWindow();
    app.model().beginManualEntry();
    auto *detail = app.delegate.mainWindow()->window()->findChild<DetailRootView *>();
    ManualEntrySheet *sheet = detail->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->modelField()->text(), QStringLiteral("MacBookPro11,3"));
    EXPECT_TRUE(sheet->assessButton()->isEnabled());

    sheet->modelField()->setFocus();
    sheet->modelField()->selectAll();
    QTest::keyClicks(sheet->modelField(), QStringLiteral("   "));
    EXPECT_EQ(app.model().navigation().draftModel(), QStringLiteral("   "));
    EXPECT_FALSE(sheet->assessButton()->isEnabled());

    // Choosing a catalog entry replaces the typed text with the entry's identifier.
    const int index = sheet->catalogPicker()->findData(QStringLiteral("iMac14,2"));
    ASSERT_GE(index, 0);
    emit sheet->catalogPicker()->activated(index);
    EXPECT_EQ(app.model().navigation().draftModel(), QStringLiteral("iMac14,2"));
    EXPECT_EQ(sheet->modelField()->text(), QStringLiteral("iMac14,2"));
    EXPECT_EQ(sheet->catalogPicker()->currentData().toString(), QStringLiteral("iMac14,2"));
    EXPECT_TRUE(sheet->assessButton()->isEnabled());

    QTest::mouseClick(sheet->assessButton(), Qt::LeftButton);
    EXPECT_FALSE(app.model().navigation().showingManualEntry());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(app.model().manual());
    EXPECT_EQ(app.model().profile()->modelIdentifier, QStringLiteral("iMac14,2"));
}

TEST(ManualEntrySheet, CancelClosesTheSheetAndKeepsTheTexts)
{
    LaunchedApp app;
    app.setup.runJobs();
    app.delegate.mainWindow()->showWindow();
    app.model().beginManualEntry();
    ManualEntrySheet *sheet = app.delegate.mainWindow()->window()->findChild<DetailRootView *>()->sheet();
    app.model().navigation().setDraftOS(QStringLiteral("12.7"));
    sheet->cancelButton()->activate();
    EXPECT_FALSE(app.model().navigation().showingManualEntry());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(app.model().manual());
    EXPECT_EQ(app.model().navigation().draftOS(), QStringLiteral("12.7"));
}

ManualEntrySheet *openSheet(LaunchedApp &app)
{
    app.setup.runJobs();
    app.delegate.mainWindow()->showWindow();
    app.model().beginManualEntry();
    return app.delegate.mainWindow()->window()->findChild<DetailRootView *>()->sheet();
}

TEST(ManualEntrySheet, SaysBesideTheFieldWhatIsWrongBeforeAssessing)
{
    LaunchedApp app;
    ManualEntrySheet *sheet = openSheet(app);
    ASSERT_NE(sheet, nullptr);
    auto *versionProblem = sheet->findChild<QLabel *>(QStringLiteral("manual-version-problem"));
    auto *modelProblem = sheet->findChild<QLabel *>(QStringLiteral("manual-model-problem"));
    ASSERT_TRUE(versionProblem && modelProblem);
    EXPECT_FALSE(versionProblem->isVisible());
    EXPECT_FALSE(modelProblem->isVisible());

    sheet->versionField()->setFocus();
    sheet->versionField()->selectAll();
    QTest::keyClicks(sheet->versionField(), QStringLiteral("abc"));
    EXPECT_TRUE(versionProblem->isVisible());
    EXPECT_EQ(versionProblem->text(),
              QStringLiteral("Enter a version number such as 15.7 or 10.15.7, or leave the field empty."));
    EXPECT_FALSE(sheet->assessButton()->isEnabled());
    // Return does not get past the disabled button: the typed text never reaches the header.
    QTest::keyClick(sheet->versionField(), Qt::Key_Return);
    EXPECT_TRUE(app.model().navigation().showingManualEntry());
    EXPECT_FALSE(app.model().manual());

    sheet->versionField()->selectAll();
    QTest::keyClicks(sheet->versionField(), QStringLiteral("12.7"));
    EXPECT_FALSE(versionProblem->isVisible());
    EXPECT_TRUE(sheet->assessButton()->isEnabled());

    // A draft set elsewhere is drawn on the next turn of the event loop.
    app.model().navigation().setDraftModel(QString(500, QLatin1Char('M')));
    QCoreApplication::processEvents();
    EXPECT_TRUE(modelProblem->isVisible());
    EXPECT_FALSE(sheet->assessButton()->isEnabled());
    // An empty model only keeps the button disabled; it is where every entry starts.
    app.model().navigation().setDraftModel(QString());
    QCoreApplication::processEvents();
    EXPECT_FALSE(modelProblem->isVisible());
    EXPECT_FALSE(sheet->assessButton()->isEnabled());
}

// A message that comes and goes takes its room with it: the sheet returns to its height and its
// backdrop still covers all of it, leaving no band of bare window behind.
TEST(ManualEntrySheet, NoBandStaysWhereAMessageWas)
{
    LaunchedApp app;
    ManualEntrySheet *sheet = openSheet(app);
    ASSERT_NE(sheet, nullptr);
    const auto settled = [] {
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    const auto *backdrop = sheet->findChild<Backdrop *>();
    ASSERT_NE(backdrop, nullptr);
    settled();
    const int height = sheet->height();

    for (const char *version : {"abc", "12.7"}) {
        SCOPED_TRACE(version);
        sheet->versionField()->setFocus();
        sheet->versionField()->selectAll();
        QTest::keyClicks(sheet->versionField(), QString::fromLatin1(version));
        app.model().navigation().setDraftModel(QString(version) == QLatin1String("abc") ? QString(500, QLatin1Char('M'))
                                                                                        : QString());
        settled();
        EXPECT_EQ(backdrop->geometry(), sheet->rect()) << "the backdrop covers the sheet";
    }
    EXPECT_EQ(sheet->height(), height);
}

// Keys pressed as a person presses them: at the window that has the keyboard focus, through the
// toolkit's shortcut handling, so the sheet's Cancel key equivalent sees them too.
void pressEscape()
{
    // The window system reports the focus window's change as an event of its own.
    QCoreApplication::processEvents();
    QWindow *focused = QGuiApplication::focusWindow();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Escape);
}

TEST(ManualEntrySheet, EscapeWithTheModelListOpenClosesOnlyTheList)
{
    LaunchedApp app;
    ManualEntrySheet *sheet = openSheet(app);
    ASSERT_NE(sheet, nullptr);
    QApplication::setActiveWindow(sheet);
    const std::pair<TextField *, QString> typed[] = {{sheet->modelField(), QStringLiteral("Foo Bar 12")},
                                                     {sheet->versionField(), QStringLiteral("12.7")}};
    for (const auto &[field, text] : typed) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    sheet->catalogPicker()->setFocus();
    QTest::keyClick(sheet->catalogPicker(), Qt::Key_Space);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);

    pressEscape();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(app.model().navigation().showingManualEntry());
    EXPECT_EQ(sheet->modelField()->text(), QStringLiteral("Foo Bar 12"));
    EXPECT_EQ(sheet->versionField()->text(), QStringLiteral("12.7"));

    // Delivered to the sheet itself while the list is open (as some window systems do), Escape
    // still closes the list only.
    sheet->catalogPicker()->showPopup();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->catalogPicker()->view()->isVisible());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(app.model().navigation().showingManualEntry());

    // With no list open, the next Escape cancels the sheet; the texts stay with the model. (This
    // platform hands the keyboard back to the sheet under a closed list only when asked.)
    sheet->activateWindow();
    pressEscape();
    EXPECT_FALSE(app.model().navigation().showingManualEntry());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(app.model().navigation().draftModel(), QStringLiteral("Foo Bar 12"));
}

// A model typed by hand that the catalog lacks, even one that is no model identifier, is named
// as a Mac outside the catalog; "unknown" is kept for a Mac whose identifier could not be read.
TEST(ManualEntrySheet, AnEnteredModelTheCatalogLacksIsNamedAsOutsideTheCatalog)
{
    LaunchedApp app;
    ManualEntrySheet *sheet = openSheet(app);
    ASSERT_NE(sheet, nullptr);
    sheet->modelField()->setFocus();
    sheet->modelField()->selectAll();
    QTest::keyClicks(sheet->modelField(), QStringLiteral("Foo Bar 12"));
    EXPECT_EQ(sheet->catalogPicker()->currentText(), QStringLiteral("Foo Bar 12 (not in catalog)"));
    QTest::mouseClick(sheet->assessButton(), Qt::LeftButton);
    app.setup.runJobs();
    layOut(*app.delegate.mainWindow()->window());

    const auto shown = [&app](const char *identifier) {
        const auto *label = app.delegate.mainWindow()->window()->findChild<QLabel *>(QLatin1String(identifier));
        return label ? label->text() : QStringLiteral("(none)");
    };
    EXPECT_EQ(shown("verdict-label"), QStringLiteral("Mac not in Tessary’s catalog"));
    EXPECT_EQ(shown("verdict-heading"), QStringLiteral("Mac not in Tessary’s catalog"));
    EXPECT_TRUE(
        shown("compatibility-summary").startsWith(QLatin1String("Tessary has no compatibility facts for Foo Bar 12.")))
        << shown("compatibility-summary").toStdString();
}

// The sheet follows the drafts and the catalog by itself: a draft set by the model (the
// navigation family) and a catalog that loads after the sheet opened (the models family) each
// show after a turn of the event loop.
TEST(ManualEntrySheet, FollowsTheDraftsAndTheCatalog)
{
    LaunchedApp app(AppSetup::Engine::Broken);
    ManualEntrySheet *sheet = openSheet(app);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->catalogPicker()->count(), 2) << "the choose entry and the typed model";

    *app.setup.engineFailures = 0;
    app.model().refresh();
    app.setup.runJobs();
    QCoreApplication::processEvents();
    EXPECT_GT(sheet->catalogPicker()->count(), 100) << "the catalog's models";

    app.model().navigation().setDraftModel(QStringLiteral("iMac14,2"));
    app.model().navigation().setDraftOS(QStringLiteral("10.15.7"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->modelField()->text(), QStringLiteral("iMac14,2"));
    EXPECT_EQ(sheet->versionField()->text(), QStringLiteral("10.15.7"));
    EXPECT_EQ(sheet->catalogPicker()->currentData().toString(), QStringLiteral("iMac14,2"));
}

// Each opening starts on the first field: a sheet closed from its Cancel button does not reopen
// with the keyboard there, where Return would cancel it again.
TEST(ManualEntrySheet, ReopensOnItsFirstField)
{
    LaunchedApp app;
    ManualEntrySheet *sheet = openSheet(app);
    ASSERT_NE(sheet, nullptr);
    // The window system hands a new sheet the keyboard.
    QApplication::setActiveWindow(sheet);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), sheet->modelField());
    // The person tabs to Cancel and presses Space.
    sheet->cancelButton()->setFocus(Qt::TabFocusReason);
    QWindow *focused = QGuiApplication::focusWindow();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Space);
    ASSERT_FALSE(sheet->isVisible());

    app.model().beginManualEntry();
    ASSERT_TRUE(sheet->isVisible());
    QApplication::setActiveWindow(sheet);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), sheet->modelField());
    focused = QGuiApplication::focusWindow();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_FALSE(app.model().navigation().showingManualEntry());
    EXPECT_TRUE(app.model().manual()) << "Return assessed the entry";
}

TEST(ManualEntrySheet, TitleNamesWhatOpenedIt)
{
    LaunchedApp app;
    ManualEntrySheet *sheet = openSheet(app);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Choose Another Mac"));
    sheet->cancelButton()->activate();

    app.model().go(NextDestination::ConfirmDetails);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Confirm Mac Details"));
    const QList<QLabel *> labels = sheet->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel *label) { return label->text() == QLatin1String("Confirm Mac Details"); }));
}

TEST(ManualScenarioBanner, TitleWrapsInANarrowWindowInsteadOfBeingCut)
{
    LaunchedApp app;
    app.setup.runJobs();
    app.model().navigation().setDraftModel(QStringLiteral("iMac14,2"));
    app.model().navigation().setDraftOS(QStringLiteral("10.15.7"));
    app.model().applyManual();
    app.setup.runJobs();
    ASSERT_TRUE(app.model().manual());
    // The detail area gives the banner its width, whatever the banner would like.
    QWidget holder;
    holder.resize(420, 200);
    auto *banner = new ManualScenarioBanner(app.model(), &holder);
    banner->setGeometry(0, 0, 420, banner->heightForWidth(420));
    holder.show();
    layOut(holder);
    EXPECT_EQ(clippedLabelTexts(holder), "");
}

TEST(ManualScenarioLine, ShortensAnIdentifierTheLineCannotBreak)
{
    EXPECT_EQ(manualScenarioLine(QStringLiteral("iMac14,2"), std::nullopt),
              QStringLiteral("iMac14,2 · no macOS version"));
    const QString line = manualScenarioLine(QString(500, QLatin1Char('M')), QStringLiteral("15.7"));
    EXPECT_EQ(line, QString(59, QLatin1Char('M')) + QStringLiteral("… · macOS 15.7"));
}

} // namespace
} // namespace corbelan::testing
