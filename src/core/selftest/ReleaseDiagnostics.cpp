/*
 * Exercises assessment, planning, export and the recovery kit end to end and throws at the first
 * broken expectation, so a Report comes back only when all of them held. run() first puts fixed
 * hardware profiles through the service, then saves and reloads planner answers, writes the phone
 * page and builds a kit, all inside one scratch folder. Only then does it scan the real machine,
 * whose findings must reach a detected plan and stay out of a manual one. The phone page made from
 * the first fixture is also the plan placed in the kit.
 */
#include "ReleaseDiagnostics.h"

#include "compat/advice/VerdictPresentation.h"
#include "compat/engine/CompatibilityService.h"
#include "compat/plan/FilePlannerStore.h"
#include "compat/plan/PhonePlanWriter.h"
#include "foundation/AtomicFile.h"
#include "foundation/RegularFile.h"
#include "kit/CopyfileKitCopier.h"
#include "kit/RecoveryKitInspector.h"
#include "kit/RecoveryKitOperation.h"
#include "process/ProcessToolRunner.h"
#include "system/HardwareScanner.h"
#include "system/PreparationScanner.h"

#include <QDir>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cstring>

namespace corbelan::ReleaseDiagnostics {
namespace {

// The largest kit guide or checksum list read back; both are a few kilobytes.
constexpr qint64 kMaximumReadBackBytes = qint64{4} * 1024 * 1024;
// The passes share one service, so an answer that changes because of earlier calls fails a later
// pass.
constexpr int kPasses = 5;

// One case: the profile and target put in, then the status and readiness grade expected back. Only
// osVersion may be null, which stands for a profile without a known system version.
struct FixtureRow
{
    const char *modelIdentifier;
    const char *osVersion;
    bool identityConflict;
    double target;
    const char *status;
    const char *grade;
};

// The first row is also the automatic profile in run(), so its place matters. iMac20,2 with target
// 26 shows what the inputs decide: official when complete, unknown when the identity conflicts or
// the version is absent.
constexpr std::array<FixtureRow, 8> kFixtures{{
    {"iMac20,2", "15.7", false, 26, "official", "official"},
    {"MacBookPro11,3", "11.7", false, 26, "experimental", "verify"},
    {"MacBookPro15,1", "15.7", false, 26, "blocked", "stop"},
    {"MacBookAir8,1", "14.7", false, 26, "blocked", "stop"},
    {"Mac99,99", "26.0", false, 26, "unknown", "stop"},
    {"MacBookPro11,3", "26.0", false, 11, "downgrade", "stop"},
    {"iMac20,2", "15.7", true, 26, "unknown", "stop"},
    {"iMac20,2", nullptr, false, 26, "unknown", "stop"},
}};

HardwareProfile profileOf(const FixtureRow &row)
{
    HardwareProfile profile;
    profile.modelIdentifier = QString::fromLatin1(row.modelIdentifier);
    if (row.osVersion)
        profile.osVersion = QString::fromLatin1(row.osVersion);
    profile.identityConflict = row.identityConflict;
    return profile;
}

// Gives equal answers on every call; the check after reloading compares the stored progress with a
// fresh copy.
PlannerProgress fixedAnswers()
{
    PlannerProgress answers;
    answers.deviceRole = MacUse::Secondary;
    for (const char *check : {"backup", "storage", "apps", "recovery", "limitations"})
        answers.checks.insert(QString::fromLatin1(check), true);
    answers.unsupportedAcknowledged = true;
    return answers;
}

PlannerEnvironment manualEnvironment()
{
    return {QString::fromLatin1(PlannerEnvironment::kManualMode), QStringLiteral("15.7"), std::nullopt, {}};
}

// The label is all that a failure reports. checkFixture() mostly passes the expected status, so
// rows that share one, such as the two "blocked" rows, look alike in the message.
void require(bool holds, const QString &label)
{
    if (!holds)
        throw Failure(label);
}

// Removes the scratch folder on every way out; a failed removal is ignored.
class ScratchFolder final
{
public:
    // Only works out the path and creates nothing on disk. The fresh UUID keeps runs that share a
    // parent folder apart.
    explicit ScratchFolder(const QString &parent)
        : path(QDir(parent).filePath(QString::fromLatin1(kScratchPrefix)
                                     + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()))
    {
    }
    ~ScratchFolder() { QDir(path).removeRecursively(); }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const QString path;
};

// Throws FileError, not Failure, when the file cannot be read, so an input/output problem stays
// distinct from a broken expectation.
QString readBack(const QString &path)
{
    const RegularFileContents contents = readRegularFile(path, kMaximumReadBackBytes);
    if (!contents.isRead()) {
        throw FileError(
            QStringLiteral("Could not read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(contents.error))));
    }
    return QString::fromUtf8(contents.bytes);
}

void checkFixture(CompatibilityService &service, const FixtureRow &row)
{
    const QString expected = QString::fromLatin1(row.status);
    const CompatibilityAssessment assessment = service.assess(profileOf(row), row.target);
    const UpgradePlan plan = service.plan(assessment, fixedAnswers(), manualEnvironment());
    const QString html = service.phoneHTML(assessment, fixedAnswers(), manualEnvironment());

    require(assessment.status == expected, expected);
    require(plan.readiness.grade == QLatin1String(row.grade), expected);
    // Key findings add one item to the checklist: 4 without them, 5 with at least one.
    require(plan.checklist.size() == (keyFindings(assessment).isEmpty() ? 4 : 5), expected);
    require(plan.troubleshooting.size() == 8, expected);
    require(html.contains(QLatin1String("not installation approval")), expected);
    require(!html.contains(QLatin1String("<script")), expected);
    // An unknown result must not offer any official path, whatever made it unknown: an unlisted
    // model, conflicting identity or no version.
    if (expected == QLatin1String("unknown"))
        require(assessment.officialPaths.isEmpty(), QStringLiteral("unknown paths"));
    if (expected == QLatin1String("blocked")) {
        require(html.contains(QLatin1String("No supported route"))
                    && html.contains(QLatin1String("newest version Apple supports")),
                QStringLiteral("blocked export"));
    }
    if (expected == QLatin1String("experimental")) {
        require(assessment.route == QStringLiteral("oclp-prerelease")
                    && html.contains(QLatin1String("OCLP prerelease only")),
                QStringLiteral("prerelease export"));
    }
    // Ignores case, unlike the searches above, so "Creator" in a heading would fail too.
    require(!html.contains(QLatin1String("creator"), Qt::CaseInsensitive), QStringLiteral("field reports in export"));
}

void checkRecoveryKit(const QString &scratch, const QString &planHTML, const QString &knowledgeVersion,
                      const std::optional<QString> &appBundle)
{
    OfflineKit::Context context;
    context.modelName = QStringLiteral("iMac");
    context.modelId = QStringLiteral("iMac20,2");
    context.currentOS = QStringLiteral("macOS 15.7");
    context.targetName = QStringLiteral("Tahoe");
    context.routeLabel = QStringLiteral("Supported by Apple");
    context.planHTML = planHTML;
    context.planFileName = QStringLiteral("Tessary-iMac20_2-Tahoe.html");
    context.knowledgeVersion = knowledgeVersion;
    context.appBundle = appBundle;

    // The kit goes into the scratch folder, so it disappears with it when run() ends or throws.
    RecoveryKitOperation operation(
        context, RecoveryKitOperation::FolderDestination{scratch},
        RecoveryToolsVolumeInspector(std::make_shared<ProcessToolRunner>(), QStringLiteral("/Volumes")),
        std::make_shared<CopyfileKitCopier>(), QDateTime::currentDateTime());
    const RecoveryKitOperation::Result result = operation.run([](const RecoveryKitOperationProgress &) {});
    const auto *outcome = std::get_if<RecoveryKitOutcome>(&result);
    const QString kitLabel = QStringLiteral("recovery kit");
    // The result may hold something other than an outcome, and the pointer is then null; this
    // check must stay ahead of the lines that dereference it.
    require(outcome != nullptr, kitLabel);
    require(outcome->integrity.outcome == OfflineKitIntegrity::Outcome::Verified, kitLabel);
    require(outcome->contents.includesTessary == appBundle.has_value(), kitLabel);
    require(!outcome->contents.files.isEmpty()
                && outcome->contents.files.constFirst() == QLatin1String("START HERE.html"),
            kitLabel);

    const QDir kit(outcome->contents.folder);
    const QString guide = readBack(kit.filePath(QStringLiteral("START HERE.html")));
    const QString sums = readBack(kit.filePath(QStringLiteral("SHA256SUMS")));
    // The last argument answers with no integrity value, so this call tests whether the kit is
    // found, not whether it verifies. Exactly one must turn up, although phone.html lies in the
    // same folder.
    const auto kits = RecoveryKitInspector::kits(scratch, RecoveryKitInspector::directoryEntries,
                                                 [](const QString &) { return std::optional<OfflineKitIntegrity>(); });
    // The two spaces before the name are the separator that checksum lists put between digest and
    // file name.
    require(guide.contains(QLatin1String("This kit is not a backup")) && !guide.contains(QLatin1String("<script"))
                && sums.contains(QLatin1String("  START HERE.html")) && kits && kits->size() == 1,
            QStringLiteral("recovery kit guide"));
}

// Nothing means the model is not given or not in the catalogue, which differs from false, a known
// model whose family is not a MacBook.
std::optional<bool> portability(const CompatibilityService &service, const HardwareProfile &profile)
{
    if (!profile.modelIdentifier)
        return std::nullopt;
    const auto &models = service.models();
    const auto model = std::find_if(models.cbegin(), models.cend(), [&](const MacModel &candidate) {
        return candidate.id == *profile.modelIdentifier;
    });
    if (model == models.cend())
        return std::nullopt;
    return model->family.contains(QLatin1String("MacBook"));
}

} // namespace

// The message carries a fixed prefix, as in "Production diagnostic invariant failed: persistence",
// while the bare label is kept separately.
Failure::Failure(const QString &label)
    : Error(QStringLiteral("Production diagnostic invariant failed: ") + label)
    , m_label(label)
{
}

Report run(const HardwareScanning &scanner, const PreparationScanning &preparationScanner,
           const std::optional<QString> &appBundle, const Setting &setting)
{
    const std::unique_ptr<CompatibilityService> service =
        setting.engine ? setting.engine() : std::make_unique<CompatibilityService>();
    // Declared before the store, so on leaving run() the store is destroyed first and the folder
    // removed after it.
    const ScratchFolder scratch(setting.temporaryFolder.isEmpty() ? QDir::tempPath() : setting.temporaryFolder);
    FilePlannerStore store(scratch.path);

    for (int pass = 0; pass < kPasses; ++pass) {
        for (const FixtureRow &row : kFixtures)
            checkFixture(*service, row);
    }

    const HardwareProfile automaticProfile = profileOf(kFixtures.front());
    // No target is passed here, unlike in the fixtures, so this covers the path where the service
    // is left without a requested version.
    const CompatibilityAssessment automatic = service->assess(automaticProfile, std::nullopt);
    const UpgradePlan automaticPlan = service->plan(automatic, fixedAnswers(), manualEnvironment());

    store.save(fixedAnswers(), automaticPlan.context);
    // A second store object does the loading, so answers held in memory by the first cannot pass
    // for saved ones. The same plan context has to be used for saving and loading.
    const PlannerLoadResult loaded = FilePlannerStore(scratch.path).load(automaticPlan.context);
    require(loaded.restored && loaded.progress == fixedAnswers(), QStringLiteral("persistence"));

    const QString phone = service->phoneHTML(automatic, fixedAnswers(), manualEnvironment());
    const QString phonePath = QDir(scratch.path).filePath(QStringLiteral("phone.html"));
    PhonePlanWriter::write(phone, QUrl::fromLocalFile(phonePath));
    require(readBack(phonePath) == phone, QStringLiteral("phone file"));

    checkRecoveryKit(scratch.path, phone, automatic.knowledgeVersion, appBundle);

    // Results depend on the actual machine from here on, so no particular status is required of
    // it; the status is only reported.
    const HardwareProfile live = scanner.scan();
    const CompatibilityAssessment liveAssessment = service->assess(live, std::nullopt);
    const PreparationFindings findings = preparationScanner.scan(portability(*service, live));

    const UpgradePlan detected =
        service->plan(liveAssessment, PlannerProgress{},
                      PlannerEnvironment(QString::fromLatin1(PlannerEnvironment::kDetectedMode), std::nullopt,
                                         std::nullopt, {}, std::nullopt, findings));
    // Same assessment and findings as the detected plan, with only the mode changed. Any local
    // preparation data in this plan would therefore have slipped past the mode.
    const UpgradePlan manual =
        service->plan(liveAssessment, PlannerProgress{},
                      PlannerEnvironment(QString::fromLatin1(PlannerEnvironment::kManualMode), std::nullopt,
                                         std::nullopt, {}, std::nullopt, findings));
    const auto &rows = detected.detectedPreparation.rows;
    const bool storageRow = std::any_of(rows.cbegin(), rows.cend(), [](const DetectedPreparationRow &row) {
        return row.id == QLatin1String("storage");
    });
    // Both halves are needed: the storage row proves that findings do reach a plan, without which
    // an empty manual plan would prove nothing.
    require(storageRow && !manual.detectedPreparation.local && manual.detectedPreparation.rows.isEmpty(),
            QStringLiteral("preparation isolation"));

    Report report;
    report.catalogModels = service->models().size();
    report.knowledgeVersion = liveAssessment.knowledgeVersion;
    report.liveProfile = live;
    report.liveStatus = liveAssessment.status;
    report.preparation = findings;
    return report;
}

} // namespace corbelan::ReleaseDiagnostics
