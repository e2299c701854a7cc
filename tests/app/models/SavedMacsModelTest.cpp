/*
 * Checks the library of saved Macs, from saving, reviewing and opening them to health check-ins
 * and exports, against real files in the harness's folders. Tests add records through a separate
 * store on the same file; the model picks them up when it starts or is told to refresh. The engine
 * that judges Macs is ready only after the first assessment has settled, so the order of start and
 * settle decides whether reviews and field guides can run. Check-ins and guide exports also wait
 * for the harness to be settled, which lets a test look at the state while they are under way.
 */
#include "models/SavedMacsModel.h"

#include "ModelTesting.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceJournal.h"
#include "models/LibraryPanels.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::AppModelHarness;
using testing::macProfile;

// Shared by two tests, because reviews and field guides refuse with the same sentence when they
// are asked for before the engine is ready.
const QString kEngineNotReady = QStringLiteral("Compatibility data isn't ready yet. Try checking this Mac again.");

// Answers the panels with what the test put in and records what was asked.
class FixturePanels final : public LibraryPanels
{
public:
    // The question is kept as one string, "title|name|type", so a test can compare all of it at
    // once.
    std::optional<QString> chooseSaveFile(const QString &title, const QString &suggestedName,
                                          const QString &fileType) override
    {
        asked << title + QLatin1Char('|') + suggestedName + QLatin1Char('|') + fileType;
        return file;
    }
    // The unnamed second argument isn't recorded, so an entry has two parts here, "title|prompt".
    std::optional<QString> chooseFolder(const QString &title, const QString &, const QString &prompt) override
    {
        asked << title + QLatin1Char('|') + prompt;
        return folder;
    }
    void reveal(const QString &path) override { revealed << path; }

    // Empty until a test fills them in, which the model sees as a panel the user cancelled.
    std::optional<QString> file;
    std::optional<QString> folder;
    QStringList asked;
    QStringList revealed;
};

class SavedMacsModelTest : public ::testing::Test
{
protected:
    // Starts on a read Mac whose first reading (and so the engine) is applied.
    void startOn(const char *model = "Macmini7,1", const char *osVersion = "12.7")
    {
        // Set before start(), so that the first reading finds this profile.
        harness.hardware->setProfile(macProfile(model, osVersion));
        harness.start();
        harness.settle();
        library().setPanels(&panels);
    }

    SavedMacsModel &library() { return harness.model->library(); }
    // A new store on each call, working on the file behind the model's back. After the start, a
    // record saved this way needs refreshMacLibrary() before the model shows it.
    MacLibraryStore store() const { return MacLibraryStore(harness.libraryFile()); }

    // Each call makes a new id, so two calls with the same model are two records going in. The
    // saved time lies an hour before the harness's clock, and the returned record is the store's
    // answer, whose id the tests compare.
    SavedMac stored(const QString &model, double target, const QString &label = QStringLiteral("Office"))
    {
        SavedMac mac;
        mac.id = QUuid::createUuid();
        mac.label = label;
        mac.modelIdentifier = model;
        mac.installedOS = QStringLiteral("11.7");
        mac.targetMajor = target;
        mac.savedAt = harness.now.addSecs(-3600);
        return store().save(mac);
    }

    // Both drafts are filled in before applyManual() turns them into the shown Mac.
    void enterManually(const char *model, const char *osVersion)
    {
        harness.model->navigation().setDraftModel(QString::fromLatin1(model));
        harness.model->navigation().setDraftOS(QString::fromLatin1(osVersion));
        harness.model->applyManual();
    }

    AppModelHarness harness;
    FixturePanels panels;
};

TEST_F(SavedMacsModelTest, ReviewsGiveEachMacItsVerdictAndOneFailureDoesNotStopTheOthers)
{
    // startOn() isn't used here because it settles, and this test needs the moment before that.
    harness.hardware->setProfile(macProfile("Macmini7,1", "12.7"));
    const SavedMac official = stored(QStringLiteral("Macmini7,1"), 13);
    // Assessing this model fails. The review gives it a verdict of its own and still judges the
    // other Mac.
    const SavedMac broken = stored(QStringLiteral("Unassessable1,1"), 13);
    harness.start();

    // Loaded at start, but no engine before the first assessment.
    EXPECT_EQ(library().savedMacs().size(), 2);
    library().reviewSavedMacs();
    EXPECT_EQ(library().libraryError(), kEngineNotReady);
    EXPECT_TRUE(library().savedMacReviews().isEmpty());

    harness.settle();
    library().refreshMacLibrary();
    library().reviewSavedMacs();
    EXPECT_EQ(library().libraryError(), std::nullopt);
    EXPECT_EQ(library().savedMacReviews().value(official.id), "Supported by Apple");
    EXPECT_EQ(library().savedMacReviews().value(broken.id), "Needs another look");
    EXPECT_EQ(library().savedMacReviewDate(), harness.now);
}

TEST_F(SavedMacsModelTest, SavingTheShownMacTwiceKeepsOneRecord)
{
    startOn();
    EXPECT_FALSE(library().currentMacIsSaved());

    library().saveCurrentMacToLibrary();
    const QList<SavedMac> first = library().savedMacs();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first().modelIdentifier, "Macmini7,1");
    EXPECT_EQ(first.first().installedOS, "12.7");
    EXPECT_FALSE(first.first().wasManuallyEntered);
    EXPECT_EQ(library().libraryMessage(), "Saved.");
    EXPECT_TRUE(library().currentMacIsSaved());

    // The clock moves on a minute so that the two saves can be told apart: the record keeps its id
    // and takes the new time.
    harness.now = harness.now.addSecs(60);
    library().saveCurrentMacToLibrary();
    ASSERT_EQ(library().savedMacs().size(), 1);
    EXPECT_EQ(library().savedMacs().first().id, first.first().id);
    EXPECT_EQ(library().savedMacs().first().savedAt, harness.now);
    EXPECT_EQ(library().libraryMessage(), "Saved.");
}

TEST_F(SavedMacsModelTest, AFullLibraryReportsTheStoresError)
{
    // Fills the library to its limit with iMac10,1 to iMac59,1. The shown Macmini7,1 isn't among
    // them, so saving it can't replace a record and would be the fifty-first.
    for (int index = 0; index < 50; ++index)
        (void)stored(QStringLiteral("iMac%1,1").arg(index + 10), 12);
    startOn();
    library().saveCurrentMacToLibrary();
    EXPECT_EQ(library().libraryError(), "My Macs already holds 50 Macs. Remove a saved Mac before saving another.");
    EXPECT_EQ(library().savedMacs().size(), 50);
}

TEST_F(SavedMacsModelTest, AnUnreadableLibraryKeepsWhatIsShown)
{
    const SavedMac mac = stored(QStringLiteral("Macmini7,1"), 13);
    startOn();
    ASSERT_EQ(library().savedMacs().size(), 1);
    // Damaged only after the model has loaded it, so that there is a list to keep when the next
    // read fails.
    QFile file(harness.libraryFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not json");
    file.close();

    library().refreshMacLibrary();
    EXPECT_EQ(library().libraryError(),
              "The saved Mac library couldn’t be read safely. The existing file was kept unchanged.");
    EXPECT_EQ(library().savedMacs().first().id, mac.id);
}

TEST_F(SavedMacsModelTest, RemovingReportsTheMacEvenWhenItWasAlreadyGone)
{
    const SavedMac mac = stored(QStringLiteral("Macmini7,1"), 13, QStringLiteral("Den"));
    startOn();
    // The second call finds no record in the file. What the user wanted is already so, and it
    // counts as done rather than as an error.
    library().removeSavedMac(mac);
    library().removeSavedMac(mac);
    EXPECT_EQ(library().libraryMessage(), "Removed Den from your saved Macs.");
    EXPECT_TRUE(library().savedMacs().isEmpty());
}

TEST_F(SavedMacsModelTest, OpeningASavedMacShowsItAsAHandEnteredScenario)
{
    const SavedMac mac = stored(QStringLiteral("Macmini8,1"), 12);
    startOn();
    harness.model->navigation().setShowingMacLibrary(true);

    // While the preflight model works on an installer drive, opening a saved Mac does nothing: the
    // shown Mac stays and the library stays open.
    harness.preflightFixtures.holdInstallerUSBChecks(harness.preflight());
    ASSERT_TRUE(harness.preflight().installerUSBWorking());
    library().openSavedMac(mac);
    EXPECT_FALSE(harness.model->manual());
    EXPECT_TRUE(harness.model->navigation().showingMacLibrary());

    // The creation's checks end it: no tool here confirms the drive.
    harness.settle();
    ASSERT_FALSE(harness.preflight().installerUSBWorking());
    // Evidence is chosen first so that ending up in Overview below is a real move and not just the
    // section that was already shown.
    harness.model->setSection(AppSection::Evidence);
    library().openSavedMac(mac);
    EXPECT_TRUE(harness.model->manual());
    // The Mac that was read is a Macmini7,1 with 12.7, so Macmini8,1 and 11.7 can only have come
    // from the record.
    EXPECT_EQ(harness.model->profile()->modelIdentifier, "Macmini8,1");
    EXPECT_EQ(harness.model->profile()->osVersion, "11.7");
    EXPECT_EQ(harness.model->target(), 12.0);
    EXPECT_FALSE(harness.model->navigation().showingMacLibrary());
    EXPECT_EQ(harness.model->navigation().section(), AppSection::Overview);
    EXPECT_TRUE(library().currentMacIsSaved());
}

TEST_F(SavedMacsModelTest, CheckInsRecordChangesOnceAndNeverForAHandEnteredMac)
{
    startOn();
    // A check-in takes a reading of its own, which the test changes between check-ins without
    // touching the Mac read at the start.
    harness.checkinReading.profile = macProfile("Macmini7,1", "12.7");

    library().recordCurrentMacCheckin();
    EXPECT_TRUE(library().recordingMaintenance());
    // A request during a running check-in is dropped, not queued, so one job is pending.
    library().recordCurrentMacCheckin();
    EXPECT_EQ(harness.executor->pending(), 1u);
    harness.settle();
    EXPECT_FALSE(library().recordingMaintenance());
    EXPECT_EQ(library().maintenanceMessage(), "Saved this Mac's current readings. First saved health check.");
    EXPECT_EQ(library().maintenanceChecks().size(), 1);

    // The same reading again adds no entry: the journal holds changes, not visits.
    library().recordCurrentMacCheckin();
    harness.settle();
    EXPECT_EQ(library().maintenanceMessage(), "No tracked changes since the previous check.");
    EXPECT_EQ(library().maintenanceChecks().size(), 1);

    // A new build alone is enough for a second entry, and the message names what changed.
    harness.checkinReading.profile.osBuild = QStringLiteral("21H1123");
    library().recordCurrentMacCheckin();
    harness.settle();
    EXPECT_EQ(library().maintenanceMessage(), "Saved this Mac's current readings. macOS version or build changed.");
    EXPECT_EQ(library().maintenanceChecks().size(), 2);

    harness.checkinReading.profile.modelIdentifier = QStringLiteral("Mac-Pro");
    library().recordCurrentMacCheckin();
    harness.settle();
    EXPECT_EQ(library().maintenanceMessage(),
              "This Mac's model or macOS version wasn't confirmed. No history was saved.");

    // The refusal for a hand-entered Mac comes at once, without a job, so no settle() is needed
    // before the message is checked.
    enterManually("Macmini8,1", "11.7");
    library().recordCurrentMacCheckin();
    EXPECT_EQ(library().maintenanceMessage(), "Switch to This Mac to record a fresh local check.");
    EXPECT_EQ(harness.executor->pending(), 0u);
}

TEST_F(SavedMacsModelTest, EachActionPublishesEachFamilyItChangedOnce)
{
    startOn();
    harness.checkinReading.profile = macProfile("Macmini7,1", "12.7");
    // Attached after startOn(), so the signals of the first load aren't counted.
    QSignalSpy libraries(&library(), &SavedMacsModel::libraryChanged);
    QSignalSpy journals(&library(), &SavedMacsModel::maintenanceChanged);
    QSignalSpy guides(&library(), &SavedMacsModel::fieldGuidesChanged);

    // Saving changes the list, its reviews and the message at once.
    library().saveCurrentMacToLibrary();
    ASSERT_EQ(libraries.count(), 1);
    // The signal carries the whole state, and it has to equal what libraryState() returns at that
    // moment.
    const SavedMacsState saved = libraries.first().at(0).value<SavedMacsState>();
    ASSERT_EQ(saved.savedMacs.size(), 1);
    EXPECT_TRUE(saved.reviews.contains(saved.savedMacs.first().id));
    EXPECT_EQ(saved.libraryMessage, "Saved.");
    EXPECT_EQ(saved, library().libraryState());

    // Reloading what did not change publishes nothing.
    library().refreshMacLibrary();
    // The verdicts come out the same as those made by the save, so there is no new state to
    // publish.
    library().reviewSavedMacs();
    library().loadMaintenanceHistory();
    EXPECT_EQ(libraries.count(), 1);
    EXPECT_EQ(journals.count(), 0);

    // A check-in publishes its start, then its result together with its end.
    library().recordCurrentMacCheckin();
    ASSERT_EQ(journals.count(), 1);
    EXPECT_TRUE(journals.last().at(0).value<MaintenanceState>().recording);
    harness.settle();
    ASSERT_EQ(journals.count(), 2);
    const MaintenanceState recorded = journals.last().at(0).value<MaintenanceState>();
    EXPECT_FALSE(recorded.recording);
    EXPECT_EQ(recorded.checks.size(), 1);
    EXPECT_EQ(recorded.message, "Saved this Mac's current readings. First saved health check.");
    // Still the one signal from the save: a check-in touches neither the library's state nor that
    // of the field guides.
    EXPECT_EQ(libraries.count(), 1);
    EXPECT_EQ(guides.count(), 0);
}

TEST_F(SavedMacsModelTest, ADamagedJournalIsReportedAndKept)
{
    startOn();
    // No check-in has been saved yet, so the journal's folder may not exist.
    QDir().mkpath(QFileInfo(harness.journalFile()).absolutePath());
    QFile file(harness.journalFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This is well-formed JSON, but with a schema version the journal doesn't accept, which is
    // treated like a file that can't be read.
    file.write("{\"schemaVersion\":7,\"checks\":[]}");
    file.close();
    harness.checkinReading.profile = macProfile("Macmini7,1", "12.7");

    library().recordCurrentMacCheckin();
    harness.settle();
    // The part after the colon is the reason passed on from below. It speaks of the saved Mac
    // library even though the journal is meant.
    EXPECT_EQ(library().maintenanceMessage(),
              "The update journal couldn't be saved: The saved Mac library couldn’t be read safely. The existing file "
              "was kept unchanged.");
    // Read back from the disk, so that even an empty or partly written journal would show.
    QFile check(harness.journalFile());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "{\"schemaVersion\":7,\"checks\":[]}");
}

TEST_F(SavedMacsModelTest, FieldGuidesAreWrittenIntoTheChosenFolderAndRevealed)
{
    (void)stored(QStringLiteral("Macmini7,1"), 13);
    (void)stored(QStringLiteral("Patched1,1"), 13, QStringLiteral("Lab & Co"));
    startOn();
    QTemporaryDir destination;
    // The answer has to be in place before the export starts, because the folder is asked for
    // before the work is queued.
    panels.folder = destination.path();

    library().exportOfflineFieldGuides();
    EXPECT_TRUE(library().exportingFieldGuides());
    // Refused while the first export runs, and without a second question: the panels hold a single
    // entry at the end.
    library().exportOfflineFieldGuides();
    EXPECT_EQ(library().fieldGuideMessage(),
              "Field guides are already being saved. Wait for that export to finish, then try again.");
    harness.settle();

    EXPECT_FALSE(library().exportingFieldGuides());
    EXPECT_EQ(library().fieldGuideMessage(), "Saved 2 offline field guides. Open 'OPEN ME.html' in the new folder.");
    ASSERT_EQ(panels.revealed.size(), 1);
    // The name joins the guide's place in the export and the model, with the comma turned into a
    // hyphen: Patched1,1 as the second guide gives "2-Patched1-1.html". The label "Lab & Co" isn't
    // part of it.
    EXPECT_TRUE(QFileInfo::exists(panels.revealed.first() + "/Guides/2-Patched1-1.html"));
    EXPECT_EQ(panels.asked, QStringList{"Save Tessary Field Guides|Save Guides Here"});
}

TEST_F(SavedMacsModelTest, FieldGuidesSayWhyTheyCannotStart)
{
    // Started but not settled, so the test meets the refusals in turn: an empty library, then a
    // missing engine, then a Mac that can't be assessed.
    harness.hardware->setProfile(macProfile("Macmini7,1", "12.7"));
    harness.start();
    library().setPanels(&panels);
    library().exportOfflineFieldGuides();
    EXPECT_EQ(library().fieldGuideMessage(), "Save some Mac profiles to My Macs first, then try again.");

    (void)stored(QStringLiteral("Unassessable1,1"), 13);
    library().refreshMacLibrary();
    library().exportOfflineFieldGuides();
    EXPECT_EQ(library().fieldGuideMessage(), kEngineNotReady);

    harness.settle();
    library().exportOfflineFieldGuides();
    // Only the fixed beginning is compared, since the reason that follows comes from the failed
    // assessment.
    EXPECT_TRUE(library().fieldGuideMessage()->startsWith("The field guides couldn't be prepared: "));
    // All three refusals come before the folder panel, so the user isn't asked for a place that
    // wouldn't be used.
    EXPECT_TRUE(panels.asked.isEmpty());
}

TEST_F(SavedMacsModelTest, TheReportIsWrittenWhereTheUserChose)
{
    (void)stored(QStringLiteral("Macmini7,1"), 13, QStringLiteral("=SUM(A1)"));
    startOn();
    // No file has been set yet, so this is the cancelled panel: the export ends without a message.
    library().exportMacCollection();
    EXPECT_EQ(library().libraryMessage(), std::nullopt);

    QTemporaryDir destination;
    panels.file = destination.filePath(QStringLiteral("Tessary-My-Macs.csv"));
    library().exportMacCollection();
    EXPECT_EQ(library().libraryMessage(), "Mac library exported. Only saved model information was included.");
    QFile file(*panels.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Spreadsheet programs take a cell that begins with "=" as a formula. The export puts an
    // apostrophe in front, so the label =SUM(A1) is written as '=SUM(A1) and stays text.
    EXPECT_TRUE(file.readAll().contains("\"'=SUM(A1)\",\"Macmini7,1\""));
    EXPECT_EQ(panels.asked.first(), "Export Your Mac Library|Tessary-My-Macs.csv|csv");

    // The folder "missing" doesn't exist. The export reports that it failed and doesn't create the
    // folder.
    panels.file = destination.filePath(QStringLiteral("missing/Tessary-My-Macs.csv"));
    library().exportMacCollection();
    EXPECT_TRUE(library().libraryError()->startsWith("The Mac library couldn’t be exported: "));
}

} // namespace
} // namespace corbelan
