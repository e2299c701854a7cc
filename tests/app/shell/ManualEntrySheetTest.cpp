#include "shell/ManualEntrySheet.h"
#include "CaseName.h"
#include "app/AppTesting.h"
#include "design/NativeButton.h"
#include "design/TextField.h"
#include "shell/DetailRootView.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"

#include <QTest>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

struct AssessCase
{
    const char *name;
    const char *model;
    bool enabled;
};

class AssessModelButton : public ::testing::TestWithParam<AssessCase>
{
};

TEST_P(AssessModelButton, NeedsAModelIdentifier)
{
    EXPECT_EQ(canAssessManualEntry(QString::fromUtf8(GetParam().model)), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Texts, AssessModelButton,
                         ::testing::Values(AssessCase{"empty", "", false}, AssessCase{"spaces", "   ", false},
                                           AssessCase{"tabs_and_spaces", "\t \t", false},
                                           AssessCase{"identifier", "MacBookPro11,3", true},
                                           AssessCase{"padded_identifier", "  iMac14,2\t", true},
                                           AssessCase{"unknown_text", "x", true}),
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

} // namespace
} // namespace corbelan::testing
