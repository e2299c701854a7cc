#pragma once

#include "CompatibilityAssessment.h"
#include "MacModel.h"
#include "Release.h"
#include "ReviewedPatcherRelease.h"
#include "ScriptContext.h"
#include "TargetSuggestion.h"
#include "compat/plan/PlannerEnvironment.h"
#include "compat/plan/PlannerProgress.h"
#include "compat/plan/UpgradePlan.h"
#include "media/PatcherDownloadOffer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace corbelan {

struct HardwareProfile;

// The host of the compatibility engine: the knowledge package's script, validated against its
// manifest and evaluated once, answering questions about a Mac through JSON values. A service
// exists only fully started; creation throws CompatibilityError (or an encoding error) and keeps
// nothing. A failed call leaves it usable. Values cross into the script only as JSON text
// through the context's own JSON.parse and JSON.stringify. Not thread-safe: one thread only.
class CompatibilityService final
{
public:
    // The knowledge package of the core resource bundle.
    CompatibilityService();
    // The package's two files ("engine.js", "knowledge-manifest.json") in `resourceFolder`.
    explicit CompatibilityService(const QString &resourceFolder);
    // Validates and starts the given script and manifest bytes.
    CompatibilityService(const QByteArray &codeData, const QByteArray &manifestData);
    ~CompatibilityService();
    CompatibilityService(const CompatibilityService &) = delete;
    CompatibilityService &operator=(const CompatibilityService &) = delete;

    // The engine's suggested target for this Mac.
    [[nodiscard]] TargetSuggestion automaticTarget(const HardwareProfile &hardware);
    // The key under which a target is remembered for this Mac, unchecked; nothing when the
    // engine names none.
    [[nodiscard]] std::optional<QString> targetScenarioKey(const HardwareProfile &hardware, bool manual);
    // The verdict for this Mac and target; without a target, the automatic one. A target that is
    // not finite fails without asking the script.
    [[nodiscard]] CompatibilityAssessment assess(const HardwareProfile &hardware, std::optional<double> targetMajor);
    // The upgrade plan for the assessment, the user's saved answers and the plan's environment.
    // A plan the records cannot hold throws CompatibilityError (evaluationFailed).
    [[nodiscard]] UpgradePlan plan(const CompatibilityAssessment &assessment, const PlannerProgress &progress,
                                   const PlannerEnvironment &environment);
    // The phone-plan HTML document; anything but a non-empty string from the engine throws
    // PlanExportError.
    [[nodiscard]] QString phoneHTML(const CompatibilityAssessment &assessment, const PlannerProgress &progress,
                                    const PlannerEnvironment &environment);

    // The same two calls at the JSON bridge: the arguments as their JSON forms, the plan as the
    // engine's object, undecoded.
    [[nodiscard]] QJsonObject plan(const CompatibilityAssessment &assessment, const QJsonObject &progress,
                                   const QJsonObject &environment);
    [[nodiscard]] QString phoneHTML(const CompatibilityAssessment &assessment, const QJsonObject &progress,
                                    const QJsonObject &environment);

    // The catalog, in catalog order, and the reviewed patcher packages offered for download.
    [[nodiscard]] const QList<MacModel> &models() const { return m_models; }
    [[nodiscard]] const QList<Release> &releases() const { return m_releases; }
    [[nodiscard]] const QList<ReviewedPatcherRelease> &reviewedPatcherReleases() const
    {
        return m_reviewedPatcherReleases;
    }
    [[nodiscard]] const QList<PatcherDownloadOffer> &reviewedPatcherPackages() const
    {
        return m_reviewedPatcherPackages;
    }

private:
    struct PackageBytes
    {
        QByteArray code;
        QByteArray manifest;
    };
    enum class ParseCall { Method, Function };

    explicit CompatibilityService(const PackageBytes &package);

    [[nodiscard]] static PackageBytes readPackage(const std::optional<QString> &scriptPath,
                                                  const std::optional<QString> &manifestPath);
    void start(const QByteArray &codeData, const QByteArray &manifestData);
    void readCatalog();

    [[nodiscard]] ScriptValue scriptValueOf(const QJsonObject &object, ParseCall parse = ParseCall::Method);
    [[nodiscard]] QByteArray jsonTextOf(ScriptValue value);
    [[nodiscard]] QJsonObject objectResult(ScriptValue value);
    [[nodiscard]] ScriptValue invokeEngine(const char *method, std::initializer_list<ScriptValue> arguments);

    std::unique_ptr<ScriptContext> m_context;
    ScriptValue m_engine = nullptr;
    QList<MacModel> m_models;
    QList<Release> m_releases;
    QList<ReviewedPatcherRelease> m_reviewedPatcherReleases;
    QList<PatcherDownloadOffer> m_reviewedPatcherPackages;
};

} // namespace corbelan
