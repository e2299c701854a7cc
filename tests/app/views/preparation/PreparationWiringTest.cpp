#include "views/preparation/PreparationPane.h"

#include "WiredPreparation.h"
#include "app/LayoutChecks.h"
#include "app/models/ModelTesting.h"
#include "app/models/PreflightTesting.h"
#include "app/models/UrlRecorder.h"
#include "app/views/ProgramTesting.h"
#include "core/kit/KitIntegrityFixtures.h"

#include "design/InteractiveControl.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "kit/SavedRecoveryKitStore.h"
#include "models/MenuSharePicker.h"
#include "models/NavigationState.h"
#include "models/PhoneShareSession.h"
#include "models/PlannerModel.h"
#include "models/PreflightModel.h"
#include "platform/LinuxVolumeIdentity.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/PreparationComposition.h"
#include "views/common/ScreenBinding.h"
#include "views/preparation/HandoffSheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// Each published value the pane draws, changed through the models' own paths: afterwards the
// pane shows it without anyone asking it to redraw.
TEST(PreparationWiring, EveryFamilyThePaneDrawsReachesIt)
{
    struct Row
    {
        const char *name;
        PreparationArea area;
        std::function<void(WiredPreparation &)> change;
        QString before;
        QString after;
    };
    const QList<Row> rows{
        {"kit error (kit jobs)",
         PreparationArea::Recovery,
         [](WiredPreparation &w) { w.preflight().setKitError(QStringLiteral("The kit couldn’t be put together.")); },
         {},
         QStringLiteral("The kit couldn’t be put together.")},
        {"remembered kit on a disk that is gone (kit jobs)", PreparationArea::Recovery,
         [](WiredPreparation &w) {
             const QString kit =
                 w.files.filePath(QStringLiteral("Tessary Recovery Kit – MacBookPro11,3 – macOS Sequoia – 2026-05-01"));
             kittest::makeKitFolder(kit, 64);
             SavedRecoveryKitStore(w.kitLocationsFile(), std::make_shared<LinuxVolumeIdentity>())
                 .remember(kit, QStringLiteral("plan"));
             QDir(kit).removeRecursively();
             w.preflight().restoreLocalKit(QStringLiteral("plan"), true, false);
         },
         QStringLiteral("Checking saved recovery kit…"),
         QStringLiteral("The saved recovery kit is unavailable. Reconnect its disk or save a new kit.")},
        {"backup refused (readings)",
         PreparationArea::Backup,
         [](WiredPreparation &w) { w.preflight().backUpNow(); },
         {},
         QStringLiteral("Time Machine couldn’t start a backup")},
        {"plan saved to a file (planner)",
         PreparationArea::Recovery,
         [](WiredPreparation &w) {
             const QString file = w.files.filePath(QStringLiteral("plan.html"));
             w.model().planner()->setSaveLocationChooser(
                 [file](const auto &, const auto &choose) { choose(std::optional<QString>(file)); });
             w.model().planner()->exportPlan();
         },
         {},
         QStringLiteral("Show saved plan")},
    };
    for (const Row &row : rows) {
        WiredPreparation wired;
        ASSERT_NE(wired.pane, nullptr);
        wired.showArea(row.area);
        ASSERT_FALSE(shows(*wired.pane, row.after)) << row.name;
        row.change(wired);
        deliver();
        if (!row.before.isEmpty()) {
            EXPECT_TRUE(shows(*wired.pane, row.before)) << row.name << ": while the work runs";
        }
        wired.settle();
        EXPECT_TRUE(shows(*wired.pane, row.after)) << row.name;
        if (!row.before.isEmpty()) {
            EXPECT_FALSE(shows(*wired.pane, row.before)) << row.name << ": after the work ended";
        }
    }
}

// The families the rows above do not reach, each changed on its own: the pane shows the change
// without anyone asking it to redraw.
TEST(PreparationWiring, AnAnswerAUSBCheckAndADownloadReachThePane)
{
    {
        SCOPED_TRACE("an answer confirmed (the plan)");
        WiredPreparation wired;
        wired.showArea(PreparationArea::Backup);
        const auto confirmation = [&wired] {
            const auto *button = wired.shown<NativeButton>(QStringLiteral("task-backup"));
            return button ? button->title() : QString();
        };
        ASSERT_NE(confirmation(), QStringLiteral("Backup Plan Reviewed ✓"));
        wired.model().planner()->setCheck(QStringLiteral("backup"), true);
        deliver();
        EXPECT_EQ(confirmation(), QStringLiteral("Backup Plan Reviewed ✓"));
    }
    {
        SCOPED_TRACE("a USB check under way (connected USB)");
        WiredPreparation wired;
        wired.showArea(PreparationArea::Recovery);
        ASSERT_FALSE(shows(*wired.pane, QStringLiteral("Checking…")));
        wired.preflight().verifyRecoveryUSB(std::nullopt);
        deliver();
        EXPECT_TRUE(shows(*wired.pane, QStringLiteral("Checking…")));
    }
    {
        SCOPED_TRACE("the package card's download refused (patcher download)");
        WiredPreparation wired(
            [](PreflightServices &services) {
                services.chooseSaveFile = [](const SaveFileRequest &) {
                    return std::optional<QString>(QStringLiteral("/tmp/OpenCore-Patcher.pkg"));
                };
            },
            [](AppModelServices &services) {
                auto hardware = std::make_shared<FixtureHardware>();
                hardware->setProfile(macProfile("Patched1,1", "12.7"));
                services.hardware = hardware;
                services.makeEngine = [] { return std::make_unique<CompatibilityService>(engineFolder("planner")); };
            });
        wired.showArea(PreparationArea::Installation);
        const QString refusal =
            QStringLiteral("This isn’t an official Dortania release download, so Tessary won’t fetch it.");
        ASSERT_FALSE(shows(*wired.pane, refusal));
        auto *download = wired.shown<NativeButton>(QStringLiteral("installation-get-oclp"));
        ASSERT_NE(download, nullptr);
        download->activate();
        deliver();
        EXPECT_TRUE(shows(*wired.pane, refusal));
    }
}

// The recovery area answers where the person looks: a kit saved after a failed copy of the plan
// leaves no word about that copy above its own lines.
TEST(PreparationWiring, ASavedKitLeavesNoWordAboutAnEarlierCopyOfThePlan)
{
    const auto kits = std::make_shared<QTemporaryDir>();
    WiredPreparation wired([kits](PreflightServices &services) {
        services.chooseFolder = [kits](const FolderRequest &) { return std::optional<QString>(kits->path()); };
    });
    wired.showArea(PreparationArea::Recovery);
    PlannerModel &planner = *wired.model().planner();
    planner.setSaveLocationChooser([](const auto &, const auto &choose) {
        choose(std::optional<QString>(QStringLiteral("/proc/tessary-no-such-folder/plan.html")));
    });
    planner.exportPlan();
    wired.settle();
    ASSERT_NE(wired.shown(QStringLiteral("planner-export-error")), nullptr);

    auto *save = wired.shown<InteractiveControl>(QStringLiteral("planner-kit"));
    ASSERT_NE(save, nullptr);
    save->activate();
    wired.settle();
    ASSERT_NE(wired.shown(QStringLiteral("planner-kit-saved")), nullptr) << "the kit was not saved";
    EXPECT_EQ(wired.shown(QStringLiteral("planner-export-error")), nullptr);
}

// Apple's list read by a stand-in for its tool, then a fetch that starts: the first step of the
// installation area says so without anyone asking the pane to redraw.
TEST(PreparationWiring, AnAppleFetchReachesThePane)
{
    QTemporaryDir tools;
    WiredPreparation wired([&tools](PreflightServices &services) { scriptAppleTools(services, tools); });
    wired.model().setTarget(14);
    wired.settle();
    wired.showArea(PreparationArea::Installation);
    ASSERT_TRUE(ProgramUnderTest::turnUntil([&wired] { return wired.preflight().appleInstallers().has_value(); }));
    wired.settle();
    const QList<AppleFullInstaller> listed = *wired.preflight().appleInstallers();
    ASSERT_FALSE(listed.isEmpty());
    ASSERT_FALSE(shows(*wired.pane, QStringLiteral("Downloading on this Mac")));
    wired.preflight().fetchAppleInstaller(listed.first());
    deliver();
    ASSERT_TRUE(wired.preflight().fetchingAppleInstaller());
    EXPECT_TRUE(shows(*wired.pane, QStringLiteral("Downloading on this Mac")));
    wired.preflight().cancelAppleInstallerFetch();
    ASSERT_TRUE(ProgramUnderTest::turnUntil([&wired] {
        wired.settle();
        return !wired.preflight().fetchingAppleInstaller();
    }));
}

// softwareupdate is missing here, so Apple's list fails to start: the button that said
// "Checking Apple…" while it ran must come back.
TEST(PreparationWiring, AFailedAppleListEndsTheCheckingButton)
{
    WiredPreparation wired;
    wired.showArea(PreparationArea::Installation);
    ASSERT_TRUE(ProgramUnderTest::turnUntil([&wired] { return !wired.preflight().checkingAppleInstallers(); }))
        << "the automatic list run never ended";
    wired.preflight().checkAppleInstallers();
    deliver();
    EXPECT_TRUE(wired.preflight().checkingAppleInstallers() || wired.preflight().appleInstallerError());
    ASSERT_TRUE(ProgramUnderTest::turnUntil([&wired] { return !wired.preflight().checkingAppleInstallers(); }))
        << "Apple's list run never ended";
    deliver();
    EXPECT_TRUE(wired.preflight().appleInstallerError());
    EXPECT_FALSE(shows(*wired.pane, QStringLiteral("Checking Apple…")));
}

// Equal model changes draw nothing; a drawing keeps the focused control.
TEST(PreparationWiring, UnchangedSnapshotsDrawNothingAndADrawingKeepsFocus)
{
    WiredPreparation wired;
    wired.showArea(PreparationArea::Recovery);
    const int before = wired.pane->binding().drawCount();
    for (int i = 0; i < 10; ++i) {
        // Navigation publishes a change the pane does not show (a draft of the manual-entry sheet).
        wired.model().navigation().setDraftOS(QString::number(i));
        deliver();
    }
    EXPECT_EQ(wired.pane->binding().drawCount(), before);

    auto *share = wired.pane->findChild<QWidget *>(QStringLiteral("planner-share"));
    ASSERT_NE(share, nullptr);
    QApplication::setActiveWindow(wired.pane->window());
    share->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), share);
    wired.preflight().setKitError(QStringLiteral("Something to draw."));
    deliver();
    EXPECT_GT(wired.pane->binding().drawCount(), before);
    EXPECT_EQ(wired.pane->findChild<QWidget *>(QStringLiteral("planner-share")), share)
        << "the share button is kept, so an open share menu stays open";
    EXPECT_EQ(QApplication::focusWidget(), share);
}

// The installation guide open over the pane follows the readings: a USB scan that ends while it
// is open changes its warnings.
TEST(PreparationWiring, TheOpenHandoffSheetFollowsAUSBScan)
{
    WiredPreparation wired;
    wired.showArea(PreparationArea::Installation);
    auto *preview = wired.pane->findChild<InteractiveControl *>(QStringLiteral("installation-preview-guide"));
    ASSERT_NE(preview, nullptr);
    preview->activate();
    wired.settle();
    auto *sheet = wired.pane->findChild<InstallationHandoffSheet *>();
    ASSERT_NE(sheet, nullptr);
    const HandoffInputs opened = sheet->inputs();

    // The overview shown at launch checked the USB drives already (diskutil was missing then);
    // now a drive is connected, and the new scan finds it.
    wired.connectDrives({QStringLiteral("USB Stick")});
    wired.preflight().verifyRecoveryUSB(std::nullopt);
    wired.settle();
    ASSERT_TRUE(wired.preflight().recoveryUSB());
    EXPECT_EQ(wired.pane->findChild<InstallationHandoffSheet *>(), sheet) << "the sheet stays open";
    EXPECT_EQ(sheet->inputs().recoveryUSB, wired.preflight().recoveryUSB());
    EXPECT_NE(sheet->inputs(), opened);
    const std::optional<PreparationInputs> now = preparationInputs(wired.model());
    ASSERT_TRUE(now);
    EXPECT_EQ(InstallationHandoffSheet::notices(sheet->inputs()),
              InstallationHandoffSheet::notices(handoffInputs(*now)))
        << "the warnings are those of the new reading";
}

// Stands in for a desktop where no program opens folders: QDesktopServices finds no slot of this
// name and reports that nothing was opened.
class NoFileManager final : public QObject
{
public:
    NoFileManager() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "absent"); }
    ~NoFileManager() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
};

// Points the temporary folder at `folder` for the test's lifetime.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const QString &folder)
        : m_previous(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", folder.toUtf8());
    }
    ~TemporaryFolder() { qputenv("TMPDIR", m_previous); }

private:
    QByteArray m_previous;
};

// "Open Folder" of the share menu on a desktop that cannot open folders: the page stays where it
// is and the recovery area says where; a dismissal afterwards removes it.
TEST(PreparationWiring, OpenFolderWithoutAFileManagerKeepsThePageAndSaysWhere)
{
    WiredPreparation wired;
    wired.showArea(PreparationArea::Recovery);
    QTemporaryDir temporary;
    const TemporaryFolder redirected(temporary.path());
    auto desktop = std::make_unique<NoFileManager>();

    auto *share = wired.pane->findChild<InteractiveControl *>(QStringLiteral("planner-share"));
    ASSERT_NE(share, nullptr);
    share->activate();
    wired.settle();
    auto *menu = wired.pane->window()->findChild<QMenu *>(QStringLiteral("planner-share-picker"));
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction *openFolder = menu->actions().first();
    ASSERT_EQ(openFolder->text(), QString::fromUtf8(MenuSharePicker::kOpenFolder));
    const QPoint item = menu->actionGeometry(openFolder).center();
    QTest::mouseMove(menu, item);
    QTest::mouseClick(menu, Qt::LeftButton, {}, item);
    wired.settle();

    const QStringList folders =
        QDir(temporary.path()).entryList({QStringLiteral("Corbelan-share-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(folders.size(), 1) << "the page is kept while it is offered";
    const QDir folder(temporary.filePath(folders.first()));
    const QStringList pages = folder.entryList(QDir::Files);
    ASSERT_EQ(pages.size(), 1);
    const QString page = QDir::toNativeSeparators(folder.filePath(pages.first()));
    EXPECT_TRUE(shows(*wired.pane, QString::fromUtf8(PhoneShareSession::kNoFileManagerPrefix) + page));
    EXPECT_EQ(PhoneShareSession::openCount(), 1);

    // Choosing from a menu whose dismissal was already reported opens nothing: its folder is gone.
    desktop.reset();
    UrlRecorder opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    wired.model().planner()->sharePlan(share);
    wired.settle();
    auto menus = wired.pane->window()->findChildren<QMenu *>(QStringLiteral("planner-share-picker"));
    ASSERT_EQ(menus.size(), 2);
    QMenu *second = menus.last() == menu ? menus.first() : menus.last();
    const QPointer<QAction> late = second->actions().first();
    second->hide();
    // The dismissal is reported on the next turn; the session is collected only after that.
    QCoreApplication::processEvents();
    EXPECT_EQ(PhoneShareSession::openCount(), 1) << "the dismissed share ended";
    ASSERT_TRUE(late);
    late->trigger();
    wired.settle();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(shows(*wired.pane, QString::fromUtf8(PhoneShareSession::kCancelledMessage)));
    EXPECT_TRUE(folder.exists()) << "the first page is still offered";
}

// A reveal that no file manager could take says so in the recovery area, with the path.
TEST(PreparationWiring, RevealingWithoutAFileManagerSaysSo)
{
    WiredPreparation wired;
    wired.showArea(PreparationArea::Recovery);
    const QString saved = wired.files.filePath(QStringLiteral("plan.html"));
    PlannerModel *planner = wired.model().planner();
    ASSERT_NE(planner, nullptr);
    planner->setSaveLocationChooser([saved](const PlannerModel::SaveRequest &, auto reply) { reply(saved); });
    planner->exportPlan();
    wired.settle();
    const QString message = PreflightModel::noFileManagerMessage(saved);

    for (const bool answers : {true, false}) {
        wired.fileManagerAnswers = answers;
        wired.asked.clear();
        auto *reveal = wired.pane->findChild<LinkButton *>(QStringLiteral("reveal-export"));
        ASSERT_NE(reveal, nullptr);
        reveal->activate();
        wired.settle();
        EXPECT_EQ(wired.asked, QStringList{saved});
        EXPECT_EQ(shows(*wired.pane, message), !answers) << "file manager answers: " << answers;
    }
}

} // namespace
} // namespace corbelan::testing
