/*
 * Checks how a phone plan leaves the app: its suggested file name, the temporary folder and
 * reports of a sharing session, and the planner's share and export actions. FixturePicker takes
 * the place of a real picker and notes what it was given in a shared Record, through which a test
 * plays the person's part by calling the events itself. A finished session goes away by deferred
 * deletion, so tests run those deletions before they look for leftover folders. The planner tests
 * also point TMPDIR at a folder of their own, where leftovers can be counted.
 */
#include "models/PhoneShareSession.h"
#include "models/PlannerModel.h"

#include "CaseName.h"
#include "ModelTesting.h"
#include "compat/plan/PhonePlanWriter.h"
#include "compat/plan/PlanExportError.h"
#include "compat/plan/PlannerLoadResult.h"
#include "compat/plan/PlannerProgressStoring.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QWidget>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

struct NameCase
{
    std::string name;
    // Without a model the name says Unknown-Mac in its place.
    std::optional<QString> modelId;
    QString targetName;
    QString expected;
};

class SuggestedFileName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(SuggestedFileName, KeepsOnlySafeCharacters)
{
    const QString name = PlannerModel::fileNameFor(GetParam().modelId, GetParam().targetName);
    EXPECT_EQ(name, GetParam().expected);
    // Measured in UTF-8 bytes, not characters, because that is how common file systems count their
    // limit of 255.
    EXPECT_LE(name.toUtf8().size(), 255);
}

// Both strings run past their limits: 100 characters where 80 are kept for the model, and 300
// where the target has room for 161.
const QString kLongModel = QString(100, QLatin1Char('M'));
const QString kLongTarget = QString(300, QLatin1Char('T'));

// In the longest name, "Tessary-" takes 8 bytes, the model 80, the hyphen 1 and ".html" 5, which
// leaves 161 of 255 for the target. Each replaced character gives one underscore, so "Ünïcode"
// becomes "_n_code". A comma survives in the model but not in the target: "Sonoma, 14" gets two
// underscores, one for the comma and one for the space.
INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestedFileName,
    ::testing::Values(NameCase{"plain", QStringLiteral("MacBookPro11,4"), QStringLiteral("Big Sur 11"),
                               QStringLiteral("Tessary-MacBookPro11,4-Big_Sur_11.html")},
                      NameCase{"slash_and_space_in_model", QStringLiteral("Mac Pro/7,1"), QStringLiteral("macOS 14"),
                               QStringLiteral("Tessary-Mac_Pro_7,1-macOS_14.html")},
                      NameCase{"comma_only_in_model", QStringLiteral("iMac19,1"), QStringLiteral("Sonoma, 14"),
                               QStringLiteral("Tessary-iMac19,1-Sonoma__14.html")},
                      NameCase{"model_cut_at_80", kLongModel, QStringLiteral("Ventura"),
                               QStringLiteral("Tessary-") + QString(80, QLatin1Char('M'))
                                   + QStringLiteral("-Ventura.html")},
                      NameCase{"no_model", std::nullopt, QStringLiteral("Big Sur 11"),
                               QStringLiteral("Tessary-Unknown-Mac-Big_Sur_11.html")},
                      NameCase{"non_ascii_target", QStringLiteral("Macmini8,1"), QStringLiteral("Ünïcode"),
                               QStringLiteral("Tessary-Macmini8,1-_n_code.html")},
                      // The target part gives way so the name stays within 255 bytes.
                      NameCase{"target_cut_to_fit", kLongModel, kLongTarget,
                               QStringLiteral("Tessary-") + QString(80, QLatin1Char('M')) + QLatin1Char('-')
                                   + QString(161, QLatin1Char('T')) + QStringLiteral(".html")}),
    CaseName());

// A picker the test drives: it records what was shown and reports what the test says.
class FixturePicker final : public SharePicking
{
public:
    // Shared by the test and the picker, since the session owns the picker and may destroy it
    // before the test reads what happened.
    struct Record
    {
        QString file;
        // Borrowed, and null until show() runs, which is how a test can tell that no picker
        // appeared. Nothing resets it afterwards, so calls through it belong before the deferred
        // deletion.
        SharePickerEvents *events = nullptr;
        bool closed = false;
    };

    explicit FixturePicker(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {
    }

    void show(const QString &file, QWidget *, SharePickerEvents &events) override
    {
        m_record->file = file;
        m_record->events = &events;
        // Reported from inside show(), so the session's first message has arrived by the time
        // show() returns.
        events.servicesOffered();
    }

    void close() override
    {
        m_record->closed = true;
        // Answers within the call, as a person closing the picker without a choice would, so
        // dismissing needs no event loop.
        m_record->events->serviceChosen(std::nullopt);
    }

private:
    std::shared_ptr<Record> m_record;
};

// Returns the permission bits, including setuid, setgid and sticky, or -1 when the path cannot be
// read, which equals no expected mode.
int modeOf(const QString &path)
{
    // The struct keyword is required, because the function of the same name hides the type.
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

// Finds session folders by their name prefix; an empty list means that none was left behind.
QStringList shareFolders(const QString &parent)
{
    return QDir(parent).entryList({QStringLiteral("Corbelan-share-*")}, QDir::Dirs | QDir::Hidden);
}

class PhoneShareSessionTest : public ::testing::Test
{
protected:
    // The folder and its page exist as soon as construction succeeds, before show(). Each report
    // is stored as a pair, with the message first and the error second.
    std::unique_ptr<PhoneShareSession> session(const QString &html)
    {
        return std::make_unique<PhoneShareSession>(
            html, QStringLiteral("Tessary-Mac-Plan.html"),
            [this](const std::optional<QString> &message, const std::optional<QString> &error) {
                reports.push_back({message, error});
            },
            std::make_unique<FixturePicker>(record), temporary.path());
    }

    // Carries out pending deleteLater() calls now. No event loop runs between the steps of a test,
    // so a finished session and its folder would otherwise linger.
    static void collectFinished() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QTemporaryDir temporary;
    std::shared_ptr<FixturePicker::Record> record = std::make_shared<FixturePicker::Record>();
    std::vector<std::pair<std::optional<QString>, std::optional<QString>>> reports;
};

TEST_F(PhoneShareSessionTest, KeepsThePageOwnerOnlyUntilTheSessionFinishes)
{
    auto created = session(QStringLiteral("<html>plan</html>"));
    const QString folder = created->directory();
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QLatin1String("Corbelan-share-")));
    EXPECT_EQ(QFileInfo(folder).path(), temporary.path());
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(created->file()), 0600);

    // Ownership is given up here, so the folder's path was copied beforehand and later checks use
    // the static functions.
    PhoneShareSession::show(std::move(created), nullptr);
    EXPECT_EQ(PhoneShareSession::openCount(), 1);
    ASSERT_NE(record->events, nullptr);
    // Choosing a service ends the picker's part but not the session, which still waits to hear
    // whether the service delivered.
    record->events->serviceChosen(QStringLiteral("Messages"));
    EXPECT_FALSE(PhoneShareSession::dismissOpenPicker()) << "a service was chosen";
    record->events->shared();
    record->events->shared();
    collectFinished();

    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(PhoneShareSession::openCount(), 0);
    ASSERT_EQ(reports.size(), 3u) << "the second report of the service is not passed on";
    // The reports follow the callbacks: the first comes from servicesOffered() during show(), the
    // second from choosing Messages, and the third from the first shared().
    EXPECT_EQ(reports[0].first, QString::fromUtf8(PhoneShareSession::kChooseMessage));
    EXPECT_EQ(reports[1].first, QString::fromUtf8(PhoneShareSession::kMessagesWarning));
    EXPECT_EQ(reports[2].first, QString::fromUtf8(PhoneShareSession::kSharedMessage));
}

TEST_F(PhoneShareSessionTest, DismissingThePickerCancelsAndRemovesTheFolder)
{
    auto created = session(QStringLiteral("<html>plan</html>"));
    const QString folder = created->directory();
    PhoneShareSession::show(std::move(created), nullptr);

    EXPECT_TRUE(PhoneShareSession::dismissOpenPicker());
    collectFinished();
    EXPECT_TRUE(record->closed);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // A cancelled session reports a message and no error, so the person is not told that something
    // failed.
    EXPECT_EQ(reports.back(),
              std::make_pair(std::optional<QString>(QString::fromUtf8(PhoneShareSession::kCancelledMessage)),
                             std::optional<QString>()));
    // The session has ended, so there is no picker left to dismiss.
    EXPECT_FALSE(PhoneShareSession::dismissOpenPicker());
}

TEST_F(PhoneShareSessionTest, AFailedServiceReportsItsReason)
{
    auto created = session(QStringLiteral("<html>plan</html>"));
    PhoneShareSession::show(std::move(created), nullptr);
    record->events->serviceChosen(QStringLiteral("E-mail"));
    record->events->shareFailed(QStringLiteral("No mail program."), false);
    collectFinished();
    // The service's own reason goes after the fixed advice. The message half of the pair stays
    // empty, so a failure arrives as an error alone.
    EXPECT_EQ(
        reports.back().second,
        QStringLiteral("The service couldn’t share the plan. Try another service or Save a Copy. No mail program."));
    EXPECT_FALSE(reports.back().first);
    EXPECT_TRUE(shareFolders(temporary.path()).isEmpty());
}

TEST_F(PhoneShareSessionTest, APageOverTheLimitLeavesNoFolder)
{
    // Each x is one byte in UTF-8, so this page is exactly one byte over the limit; an empty page
    // is refused as well. The constructor throws, so no session destructor runs, and the folder
    // must be gone or never made by then.
    EXPECT_THROW(session(QString(PhonePlanWriter::kMaximumBytes + 1, QLatin1Char('x'))), PlanExportError);
    EXPECT_THROW(session(QString()), PlanExportError);
    EXPECT_TRUE(shareFolders(temporary.path()).isEmpty());
    EXPECT_TRUE(reports.empty());
}

// Answers nothing saved and keeps nothing.
class EmptyStore final : public PlannerProgressStoring
{
public:
    PlannerLoadResult load(const PlannerContext &) const override { return {}; }
    bool save(const PlannerProgress &, const PlannerContext &) override { return false; }
};

class PlannerSharingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousTemporary = qgetenv("TMPDIR");
        // Qt takes its temporary path from TMPDIR on Unix, so the sessions that the planner
        // creates itself land in this folder.
        qputenv("TMPDIR", temporary.path().toUtf8());
    }
    void TearDown() override
    {
        // Finished sessions are deleted first, while the fixture and its folder still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qputenv("TMPDIR", m_previousTemporary);
    }

    // The assessment is for system 13.0, which is why the export test expects Ventura in the
    // suggested name. The empty store means that no saved progress affects the result.
    std::unique_ptr<PlannerModel> plannerFor(const char *model)
    {
        const HardwareProfile profile = testing::macProfile(model, "12.7");
        auto planner = std::make_unique<PlannerModel>(engine.assess(profile, 13.0), profile, false,
                                                      std::make_shared<EmptyStore>(), engine, std::nullopt);
        // The planner gets a factory, so each share can have a picker of its own; all of them
        // write to the same record.
        planner->setSharePickerFactory([this] { return std::make_unique<FixturePicker>(record); });
        return planner;
    }

    QTemporaryDir temporary;
    CompatibilityService engine{testing::engineFolder("planner")};
    std::shared_ptr<FixturePicker::Record> record = std::make_shared<FixturePicker::Record>();
    QWidget anchor;

private:
    QByteArray m_previousTemporary;
};

TEST_F(PlannerSharingTest, SharingShowsEachStepAndLeavesNothingBehind)
{
    const auto planner = plannerFor("MacBookPro11,4");
    QSignalSpy files(planner.get(), &PlannerModel::fileStateChanged);
    QSignalSpy announced(planner.get(), &PlannerModel::announcementRequested);

    planner->sharePlan(&anchor);
    // Both changes happen within the one call: the opening status, then the choose message set off
    // by the picker reporting from show().
    ASSERT_EQ(files.size(), 2);
    // Read from the recorded signal, because shareStatus() has already moved on to the next
    // message.
    EXPECT_EQ(files.at(0).at(0).value<PlanFileState>().shareStatus, QStringLiteral("Opening sharing options…"));
    EXPECT_EQ(planner->shareStatus(), QString::fromUtf8(PhoneShareSession::kChooseMessage));
    EXPECT_EQ(QFileInfo(record->file).fileName(), planner->suggestedFileName());
    EXPECT_EQ(shareFolders(temporary.path()).size(), 1);

    // An empty title means that the picker closed without a choice, which cancels the share.
    record->events->serviceChosen(std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(planner->shareStatus(), QString::fromUtf8(PhoneShareSession::kCancelledMessage));
    EXPECT_FALSE(planner->exportError());
    EXPECT_TRUE(shareFolders(temporary.path()).isEmpty());
    ASSERT_EQ(announced.size(), 2) << "opening is not announced";
    EXPECT_EQ(announced.at(1).at(0).toString(), QString::fromUtf8(PhoneShareSession::kCancelledMessage));
}

TEST_F(PlannerSharingTest, AnOversizedPageCannotBeSharedAndLeavesNoFolder)
{
    const auto planner = plannerFor("Huge1,1");
    QSignalSpy announced(planner.get(), &PlannerModel::announcementRequested);

    planner->sharePlan(&anchor);

    ASSERT_TRUE(planner->exportError());
    EXPECT_TRUE(
        planner->exportError()->startsWith(QLatin1String("Could not prepare sharing. Use Save a Copy or try again. ")));
    EXPECT_FALSE(planner->shareStatus());
    EXPECT_EQ(record->events, nullptr) << "no picker was shown";
    EXPECT_TRUE(shareFolders(temporary.path()).isEmpty());
    // The failure is announced once, in the same words as exportError(), while shareStatus() stays
    // empty.
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.at(0).at(0).toString(), *planner->exportError());
}

TEST_F(PlannerSharingTest, ExportWritesTheChosenFileAndForgetsItWhenThePlanChanges)
{
    const auto planner = plannerFor("MacBookPro11,4");
    QSignalSpy announced(planner.get(), &PlannerModel::announcementRequested);
    std::optional<PlannerModel::SaveRequest> asked;
    std::optional<QString> answer = temporary.filePath(QStringLiteral("copy.html"));
    // The chooser replies at once, so each export has finished when exportPlan() returns. It
    // captures answer by reference, so changing that variable is enough to steer the later
    // exports: a writable path, then a missing folder, then no choice.
    planner->setSaveLocationChooser([&](const PlannerModel::SaveRequest &request, auto reply) {
        asked = request;
        reply(answer);
    });

    planner->exportPlan();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->suggestedName, QStringLiteral("Tessary-MacBookPro11,4-Ventura.html"));
    EXPECT_EQ(planner->exportedURL(), QUrl::fromLocalFile(*answer));
    EXPECT_TRUE(QFileInfo(*answer).size() > 0);
    EXPECT_EQ(announced.back().at(0).toString(), QStringLiteral("Phone plan saved."));

    // Ticking a check changes the plan, so the saved copy no longer matches it and its URL is
    // dropped.
    planner->setCheck(QStringLiteral("backup"), true);
    EXPECT_FALSE(planner->exportedURL());

    // A folder that cannot be written (here: one that does not exist): the error names the file
    // and the folder the person chose, not a temporary file, and nothing else changes.
    answer = temporary.filePath(QStringLiteral("missing/copy.html"));
    planner->exportPlan();
    ASSERT_TRUE(planner->exportError());
    EXPECT_EQ(*planner->exportError(), QStringLiteral("Could not save your plan as “copy.html” in %1: No such file or "
                                                      "directory. Nothing was saved.")
                                           .arg(temporary.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(planner->exportedURL());

    // Cancel does nothing.
    answer.reset();
    // Counted after the earlier exports, so only an announcement made by the cancelled one could
    // change the number.
    const int before = static_cast<int>(announced.size());
    planner->exportPlan();
    EXPECT_EQ(announced.size(), before);
}

} // namespace
} // namespace corbelan
