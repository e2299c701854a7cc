/*
 * Checks when the updater turns itself on, what it does while off, and how it treats a busy app. A
 * table first drives the static reason check. The fixture tests then build an updater from fakes
 * whose state the test can reach, so a test sets a flag, calls the updater, and reads back what
 * arrived at the framework, the timer or the list of opened pages. Time passes only when a test
 * calls the stored tick. The download page is copied when the updater is built and the start
 * failure when a controller is made, so both must be set before those steps.
 */
#include "shell/AppUpdater.h"

#include "models/AppBrand.h"

#include <QTest>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using CheckKind = UpdaterDelegate::CheckKind;

// The reasons are compared whole, so changing the updater's wording, even a curly apostrophe to a
// straight one, fails the table below.
const QString kReleasedApp = QStringLiteral("This copy of Tessary isn’t the released app.");
const QString kTesting = QStringLiteral("Updates are off while testing.");
const QString kNoKey = QStringLiteral("This copy has no update signing key.");
const QString kIncomplete = QStringLiteral("This copy’s update settings are incomplete.");

// Serves both as the feed in the app's information and as the feed expected of it; a copy passes
// only when the two agree.
const QUrl kFeed(QStringLiteral("https://www.quenwick.com/updates/appcast.xml"));
const QUrl kDownload(QStringLiteral("https://www.quenwick.com/download/"));

// The baseline that passes every check. Cases change one entry of it, so a refusal can be traced
// to that entry. The key is 32 bytes in Base64, which makes 44 characters of text.
QVariantMap releasedInformation()
{
    return {{QString::fromLatin1(AppUpdater::kBundleIdentifierKey), QStringLiteral("com.quenwick.Corbelan")},
            {QString::fromLatin1(AppUpdater::kPublicKeyKey), QString::fromLatin1(QByteArray(32, '\x07').toBase64())},
            {QString::fromLatin1(AppUpdater::kFeedURLKey), kFeed.toString()},
            {QString::fromLatin1(AppUpdater::kRequireSignedFeedKey), true},
            {QString::fromLatin1(AppUpdater::kVerifyBeforeExtractionKey), true}};
}

// Returns the baseline with one entry changed. Passing {} makes an invalid QVariant, which removes
// the entry, while false is a valid value and is stored. That keeps "missing" and "switched off"
// apart as cases.
QVariantMap with(const char *key, const QVariant &value)
{
    QVariantMap information = releasedInformation();
    if (value.isValid())
        information.insert(QString::fromLatin1(key), value);
    else
        information.remove(QString::fromLatin1(key));
    return information;
}

TEST(AppUpdaterReason, FirstFailingTestGivesTheReason)
{
    const QStringList program{QStringLiteral("/opt/tessary/bin/tessary")};
    struct Case
    {
        const char *name;
        // The type of an entry counts as well as its value. The text "true" is refused for the
        // signed feed although QVariant could convert it to a bool, and 32 raw bytes are refused
        // as a key because they are not Base64 text.
        QVariantMap information;
        // The flags do not all match alike: --ui-testing-reset still counts as testing, but
        // --runtime-check=1 does not, so that copy keeps its updates.
        QStringList arguments;
        // Empty when updates may run.
        std::optional<QString> reason;
    };
    // Rows follow the order of the checks: identifier, testing flags, key, then feed settings. The
    // row "identifier beats testing" breaks two rules at once and so pins which reason wins. Keys
    // of 31 and 33 bytes sit on either side of the one accepted length, 32.
    const QList<Case> cases{
        {"released", releasedInformation(), program, std::nullopt},
        {"no identifier", with(AppUpdater::kBundleIdentifierKey, {}), program, kReleasedApp},
        {"development identifier", with(AppUpdater::kBundleIdentifierKey, QStringLiteral("com.quenwick.Corbelan.dev")),
         program, kReleasedApp},
        {"identifier beats testing",
         with(AppUpdater::kBundleIdentifierKey, {}),
         {program[0], QStringLiteral("--ui-testing")},
         kReleasedApp},
        {"bare ui testing", releasedInformation(), {program[0], QStringLiteral("--ui-testing")}, kTesting},
        {"longer ui testing", releasedInformation(), {program[0], QStringLiteral("--ui-testing-reset")}, kTesting},
        {"self-test flag",
         releasedInformation(),
         {program[0], QStringLiteral("-x"), QStringLiteral("--release-self-test")},
         kTesting},
        {"runtime flag", releasedInformation(), {program[0], QStringLiteral("--runtime-check")}, kTesting},
        {"runtime flag with value",
         releasedInformation(),
         {program[0], QStringLiteral("--runtime-check=1")},
         std::nullopt},
        {"no key", with(AppUpdater::kPublicKeyKey, {}), program, kNoKey},
        {"31-byte key", with(AppUpdater::kPublicKeyKey, QString::fromLatin1(QByteArray(31, 'k').toBase64())), program,
         kNoKey},
        {"33-byte key", with(AppUpdater::kPublicKeyKey, QString::fromLatin1(QByteArray(33, 'k').toBase64())), program,
         kNoKey},
        {"key not base64", with(AppUpdater::kPublicKeyKey, QStringLiteral("not*base64!")), program, kNoKey},
        {"key not text", with(AppUpdater::kPublicKeyKey, QByteArray(32, 'k')), program, kNoKey},
        {"feed with trailing character", with(AppUpdater::kFeedURLKey, kFeed.toString() + u'x'), program, kIncomplete},
        {"no feed", with(AppUpdater::kFeedURLKey, {}), program, kIncomplete},
        {"signed feed false", with(AppUpdater::kRequireSignedFeedKey, false), program, kIncomplete},
        {"signed feed as text", with(AppUpdater::kRequireSignedFeedKey, QStringLiteral("true")), program, kIncomplete},
        {"no verification flag", with(AppUpdater::kVerifyBeforeExtractionKey, {}), program, kIncomplete},
    };
    for (const Case &item : cases)
        EXPECT_EQ(AppUpdater::unavailableReason(item.information, item.arguments, kFeed), item.reason) << item.name;
    // A build without a real web site has no feed to match.
    EXPECT_EQ(AppUpdater::unavailableReason(releasedInformation(), program, std::nullopt), kIncomplete);
}

// Fires when the test says so.
class ManualTimer final : public RepeatingTimer
{
public:
    // Held jointly by the fixture and the timer, so a test can still read it and call the tick
    // after the updater has dropped its timer.
    struct State
    {
        // Tests call this directly and it does not look at running, so a test that cares whether
        // the timer is active must check that flag itself.
        std::function<void()> tick;
        std::chrono::milliseconds interval{0};
        bool running = false;
        // Counts starts and never goes down, so zero proves that no timer was started, not merely
        // that none is running now.
        int started = 0;
    };
    explicit ManualTimer(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    // Dropping the timer counts as stopping it, so tests need not care which of the two the
    // updater does.
    ~ManualTimer() override { m_state->running = false; }
    // Overwrites the tick and interval of an earlier start, since timers from the same fixture
    // share one state.
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        m_state->tick = std::move(tick);
        m_state->interval = interval;
        m_state->running = true;
        ++m_state->started;
    }
    void stop() override { m_state->running = false; }

private:
    std::shared_ptr<State> m_state;
};

// Stands in for a running update framework. It records settings and user checks without acting on
// them, and canCheck does not hold back checkForUpdates().
class FakeController final : public UpdaterController
{
public:
    // An empty result means the start succeeded; a text is the reason it failed.
    std::optional<QString> startUpdater() override { return startFailure; }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++userChecks; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool value) override { automatic = value; }

    std::optional<QString> startFailure;
    bool canCheck = true;
    bool automatic = true;
    int userChecks = 0;
};

class FakeFramework final : public UpdateFramework
{
public:
    // Copies the failure into the new controller, so setting it on the framework afterwards has no
    // effect on a controller already made.
    std::unique_ptr<UpdaterController> makeController(UpdaterDelegate &asked) override
    {
        ++made;
        delegate = &asked;
        auto controller = std::make_unique<FakeController>();
        controller->startFailure = startFailure;
        // Taken before ownership passes to the caller. The pointer is valid only while the caller
        // keeps the controller alive.
        last = controller.get();
        return controller;
    }
    std::optional<QString> startFailure;
    int made = 0;
    UpdaterDelegate *delegate = nullptr;
    FakeController *last = nullptr;
};

class AppUpdaterTest : public ::testing::Test
{
protected:
    // The busy lambda reads the fixture's flag at each call, so a test can flip it after building
    // the updater. The lambdas capture the fixture, which is fine because each updater is a local
    // of its test and is destroyed first.
    std::unique_ptr<AppUpdater> makeUpdater()
    {
        return std::make_unique<AppUpdater>(
            [this] { return busy; }, framework, [this] { return std::make_unique<ManualTimer>(timer); },
            [this](const QString &address) { opened.append(address); }, AppUpdater::Pages{kFeed, download});
    }

    bool busy = false;
    std::shared_ptr<FakeFramework> framework = std::make_shared<FakeFramework>();
    std::shared_ptr<ManualTimer::State> timer = std::make_shared<ManualTimer::State>();
    QStringList opened;
    std::optional<QUrl> download = kDownload;
};

TEST_F(AppUpdaterTest, OffCopyOpensTheDownloadPage)
{
    const auto updater = makeUpdater();
    updater->start(with(AppUpdater::kBundleIdentifierKey, {}), {QStringLiteral("tessary")});
    // A refused copy never reaches the framework: the reason is found before a controller is asked
    // for.
    EXPECT_EQ(framework->made, 0);
    EXPECT_FALSE(updater->isAvailable());
    EXPECT_EQ(updater->unavailableReason(), kReleasedApp);
    // Still true while updates are off, because there is a download page to open instead.
    EXPECT_TRUE(updater->canCheckForUpdates());
    EXPECT_FALSE(updater->automaticallyChecks());
    // With no controller to hold the setting, the change is dropped and the value stays false.
    updater->setAutomaticallyChecks(true);
    EXPECT_FALSE(updater->automaticallyChecks());
    updater->checkForUpdates();
    EXPECT_EQ(opened, QStringList{kDownload.toString()});
}

TEST_F(AppUpdaterTest, WithoutDownloadPageThereIsNothingToCheck)
{
    // Must come before makeUpdater(), which copies the page into the updater.
    download = std::nullopt;
    const auto updater = makeUpdater();
    updater->start(with(AppUpdater::kBundleIdentifierKey, {}), {QStringLiteral("tessary")});
    EXPECT_FALSE(updater->canCheckForUpdates());
    updater->checkForUpdates();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AppUpdaterTest, FrameworkThatFailsToStartLeavesUpdatesOff)
{
    framework->startFailure = QStringLiteral("No application update framework is available on this system.");
    const auto updater = makeUpdater();
    // Registered before start() because it only applies to messages still to come. The text must
    // match the whole warning, reason included.
    QTest::ignoreMessage(QtWarningMsg,
                         "Tessary updates are off: No application update framework is available on this system.");
    updater->start(releasedInformation(), {QStringLiteral("tessary")});
    // Here the settings are good, so a controller is made and it is its start that fails. The
    // updater then behaves like an off copy and a check opens the download page.
    EXPECT_EQ(framework->made, 1);
    EXPECT_FALSE(updater->isAvailable());
    updater->checkForUpdates();
    EXPECT_EQ(opened.size(), 1);

    // The system's own framework is one that cannot start.
    UnavailableUpdateFramework unavailable;
    EXPECT_TRUE(unavailable.makeController(*updater)->startUpdater().has_value());
}

TEST_F(AppUpdaterTest, StartedUpdaterPassesCallsToTheFramework)
{
    const auto updater = makeUpdater();
    updater->start(releasedInformation(), {QStringLiteral("tessary")});
    ASSERT_TRUE(updater->isAvailable());
    EXPECT_EQ(framework->delegate, updater.get());
    EXPECT_EQ(updater->feedURL(), kFeed);
    EXPECT_EQ(updater->updateHost(), QStringLiteral("www.quenwick.com"));
    // Changed after the start to show that the updater asks the controller each time and keeps no
    // copy of the answer.
    framework->last->canCheck = false;
    EXPECT_FALSE(updater->canCheckForUpdates());
    updater->setAutomaticallyChecks(false);
    EXPECT_FALSE(framework->last->automatic);
    // The request is passed on even though canCheck is false, and the download page stays closed
    // because the framework handles the check.
    updater->checkForUpdates();
    EXPECT_EQ(framework->last->userChecks, 1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(updater->willInstallOnQuit([] {}));
}

TEST_F(AppUpdaterTest, BusyRefusesOnlyBackgroundChecks)
{
    const auto updater = makeUpdater();
    EXPECT_EQ(updater->mayPerformUpdateCheck(CheckKind::Background), std::nullopt);
    busy = true;
    EXPECT_EQ(updater->mayPerformUpdateCheck(CheckKind::UserInitiated), std::nullopt);
    // Domain, code and text are compared together, so changing one of them alone fails here.
    EXPECT_EQ(updater->mayPerformUpdateCheck(CheckKind::Background),
              (UpdateCheckRefusal{QStringLiteral("com.quenwick.Tessary.updates"), 1,
                                  QStringLiteral("Tessary is busy with a USB, download or recovery kit.")}));
}

TEST_F(AppUpdaterTest, PostponedRelaunchRunsAtTheFirstIdleTick)
{
    const auto updater = makeUpdater();
    int relaunched = 0;
    // When idle the updater returns false and leaves the callback alone; the count of one at the
    // end shows it was not run here.
    EXPECT_FALSE(updater->shouldPostponeRelaunch([&] { ++relaunched; })) << "idle: no postponement";
    EXPECT_EQ(timer->started, 0);

    busy = true;
    int first = 0;
    EXPECT_TRUE(updater->shouldPostponeRelaunch([&] { ++first; }));
    EXPECT_TRUE(updater->shouldPostponeRelaunch([&] { ++relaunched; }));
    ASSERT_TRUE(timer->running);
    EXPECT_EQ(timer->interval, std::chrono::milliseconds(5000));
    // Ticks while busy neither run the callback nor lose it.
    timer->tick();
    timer->tick();
    EXPECT_EQ(relaunched, 0);
    EXPECT_TRUE(updater->isWaitingToInstall());

    busy = false;
    // The first tick after the work ends runs the stored callback once and stops the timer.
    timer->tick();
    EXPECT_EQ(relaunched, 1);
    EXPECT_EQ(first, 0) << "a second postponement replaces the first";
    EXPECT_FALSE(timer->running);
    EXPECT_FALSE(updater->isWaitingToInstall());
}

} // namespace
} // namespace corbelan
