#include "health/PerformanceRecorder.h"
#include "health/PerformanceSessionStore.h"
#include "models/HealthModel.h"
#include "process/DiagnosticsLog.h"

#include "app/models/ModelTesting.h"
#include "testing/FixtureVitalsSource.h"
#include "testing/ManualCheckpointQueue.h"
#include "testing/ManualSamplerQueue.h"

#include <QDir>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

class AppModelHealthTest : public ::testing::Test
{
protected:
    AppModelHealthTest()
    {
        harness.adjustServices = [this](AppModelServices &services) {
            services.programDescription = QStringLiteral("Tessary 1.4 (88) · 0123456789ab");
            services.operatingSystem = QStringLiteral("Running on macOS 14.5 (23F79)");
            services.logicalCores = 8;
            services.physicalMemory = 16ULL << 30;
            services.makeHealthServices = [this] {
                ++healthBuilds;
                HealthModelServices health;
                auto queue = std::make_unique<ManualSamplerQueue>();
                health.sampler = std::make_unique<VitalsSampler>(std::make_shared<FixtureVitalsSource>(),
                                                                 HealthModel::samplerConfiguration(), std::move(queue),
                                                                 [] { return QDateTime::currentDateTimeUtc(); });
                sampler = health.sampler.get();
                health.store = std::make_shared<PerformanceSessionStore>(
                    harness.folder.filePath(QStringLiteral("Sessions")), &log);
                health.checkpointQueue = std::make_unique<ManualCheckpointQueue>();
                health.executor = harness.executor;
                health.now = [this] { return harness.now; };
                return health;
            };
        };
    }

    void startOn(const char *model, const char *osVersion = "12.7")
    {
        harness.hardware->setProfile(macProfile(model, osVersion));
        harness.start();
        harness.settle();
    }

    AppModel &model() { return *harness.model; }

    AppModelHarness harness;
    DiagnosticsLog log{harness.folder.filePath(QStringLiteral("health.log"))};
    int healthBuilds = 0;
    VitalsSampler *sampler = nullptr;
};

TEST_F(AppModelHealthTest, TheHealthModelIsMadeOnceAndFollowsTheSection)
{
    startOn("MacBookPro11,4");
    EXPECT_EQ(model().existingHealth(), nullptr) << "nothing asked for it yet";
    model().setSection(AppSection::Health);
    ASSERT_NE(model().existingHealth(), nullptr);
    EXPECT_EQ(sampler->demand(), VitalsSampler::Demand::visible(true));
    model().setSection(AppSection::Overview);
    EXPECT_EQ(sampler->demand(), VitalsSampler::Demand::none());
    EXPECT_EQ(model().health(), model().existingHealth());
    EXPECT_EQ(healthBuilds, 1);

    model().health()->startRecording();
    const SessionContext context = model().health()->recorder()->session().context;
    EXPECT_EQ(context.modelIdentifier, "MacBookPro11,4");
    EXPECT_EQ(context.osVersion, "12.7");
    EXPECT_EQ(context.logicalCores, 8);
    EXPECT_EQ(context.memoryBytes, 16ULL << 30);
}

TEST_F(AppModelHealthTest, UnsupportedOSComparesTheInstalledReleaseWithTheCeilingAsNumbers)
{
    const struct
    {
        std::optional<double> current;
        std::optional<double> ceiling;
        std::optional<bool> expected;
    } cases[] = {
        {14, 13, true},
        {13, 13, false},
        {12, 13, false},
        {10.15, 10.13, true},
        {10.13, 10.13, false},
        {11, 10.15, true},
        {14, std::nullopt, std::nullopt},
        {std::nullopt, 13, std::nullopt},
    };
    for (const auto &row : cases) {
        CompatibilityAssessment assessment;
        assessment.currentOs = row.current;
        if (row.ceiling) {
            assessment.catalogSupport = CatalogModelSupport{};
            assessment.catalogSupport->officialCeiling = Release{*row.ceiling, QStringLiteral("Ceiling")};
        }
        EXPECT_EQ(AppModel::unsupportedOS(assessment), row.expected)
            << row.current.value_or(-1) << " vs " << row.ceiling.value_or(-1);
    }
}

TEST_F(AppModelHealthTest, AManualScenarioDescribesNoMacButKeepsThePatcherFacts)
{
    startOn("MacBookPro11,4", "14.5");
    PatcherStatus patcher;
    patcher.appVersion = QStringLiteral("2.1.0");
    patcher.bootedVersion = QStringLiteral("2.1.0");
    harness.preflightFixtures.patcherAnswer = patcher;
    harness.preflight().refresh();
    harness.settle();

    const std::optional<PatchedMacReport::Facts> facts = model().patchedMacFacts();
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->osVersion, "14.5");
    EXPECT_EQ(facts->patcherInstalledVersion, "2.1.0") << "the app's version when no receipt was read";
    EXPECT_FALSE(model().diagnosticsReport().contains("OCLP installed: ")) << "that line needs the receipt";

    model().navigation().setDraftModel(QStringLiteral("Macmini7,1"));
    model().navigation().setDraftOS(QStringLiteral("12.6"));
    model().applyManual();
    harness.settle();
    const SessionContext context = model().healthContext();
    EXPECT_EQ(context.modelIdentifier, std::nullopt);
    EXPECT_EQ(context.osVersion, std::nullopt);
    EXPECT_EQ(context.unsupportedOS, std::nullopt);
    EXPECT_EQ(context.openCoreVersion, "2.1.0");
    EXPECT_EQ(model().patchedMacFacts(), std::nullopt);
}

TEST(AppModelBusy, TheBusyTestAsksEveryLongOperation)
{
    struct Row
    {
        const char *name;
        std::function<void(AppModelHarness &)> start;
    };
    const Row rows[] = {
        {"an installer USB is being made",
         [](AppModelHarness &app) { app.preflightFixtures.holdInstallerUSBChecks(app.preflight()); }},
        {"Apple’s installer is fetched",
         [](AppModelHarness &app) { EXPECT_TRUE(PreflightHarness::startAppleFetch(app.preflight())); }},
        {"a kit is checked",
         [](AppModelHarness &app) {
             RecoveryKitFolderReport kit;
             kit.path = app.folder.filePath(QStringLiteral("Tessary Recovery Kit"));
             app.preflight().verifyKit(kit, std::nullopt, QStringLiteral("Kits"));
         }},
        {"a patcher package downloads",
         [](AppModelHarness &app) { app.preflight().startDownload(officialOffer(QStringLiteral("2.4.1"))); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AppModelHarness app;
        app.preflightFixtures.scriptTransfers();
        app.preflightFixtures.scriptAppleTools();
        app.hardware->setProfile(macProfile("MacBookPro11,4", "12.7"));
        app.start();
        app.settle();
        EXPECT_FALSE(app.model->hasActiveOperation());
        row.start(app);
        EXPECT_TRUE(app.model->hasActiveOperation());
    }
}

TEST_F(AppModelHealthTest, TheDiagnosticsReportHoldsItsLinesAndNoHomeFolder)
{
    const auto adjust = harness.adjustServices;
    harness.adjustServices = [&](AppModelServices &services) {
        adjust(services);
        services.diagnosticsLogFile = harness.folder.filePath(QStringLiteral("Logs/Tessary.log"));
    };
    harness.start();
    QString report = model().diagnosticsReport();
    QStringList lines = report.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"Tessary diagnostics", "Tessary 1.4 (88) · 0123456789ab",
                                            "Running on macOS 14.5 (23F79)", "", "Recent activity:"}))
        << "before an assessment only the program and the system";

    harness.settle();
    PatcherStatus patcher;
    patcher.installedVersion = QStringLiteral("2.0.2");
    harness.preflightFixtures.patcherAnswer = patcher;
    harness.preflight().refresh();
    harness.settle();
    DiagnosticsLog::shared().record(QStringLiteral("test"), QDir::homePath() + QStringLiteral("/Private/notes.txt"));
    report = model().diagnosticsReport();
    lines = report.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 7);
    EXPECT_TRUE(lines[3].startsWith("This Mac: ")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains(" · target macOS "));
    EXPECT_EQ(lines[4], "OCLP installed: 2.0.2");
    EXPECT_TRUE(report.contains("~/Private/notes.txt"));
    EXPECT_FALSE(report.contains(QDir::homePath() + QLatin1Char('/')));
    DiagnosticsLog::shared().use(std::nullopt);
}

} // namespace
} // namespace corbelan::testing
