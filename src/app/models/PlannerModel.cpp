#include "models/PlannerModel.h"

#include "compat/engine/CompatibilityService.h"
#include "compat/plan/PlannerLoadResult.h"
#include "compat/plan/PlannerProgressStoring.h"
#include "foundation/Error.h"
#include "system/HardwareProfile.h"
#include "system/PreparationFindings.h"

namespace corbelan {
namespace {

PlannerEnvironment environmentFor(const HardwareProfile &profile, bool manual,
                                  const std::optional<PreparationFindings> &findings)
{
    return PlannerEnvironment(
        QLatin1String(manual ? PlannerEnvironment::kManualMode : PlannerEnvironment::kDetectedMode), profile.osVersion,
        profile.osBuild, profile.graphics, std::nullopt, findings);
}

bool hasKey(const PlannerContext &context)
{
    return context.key && !context.key->isEmpty();
}

} // namespace

PlannerModel::PlannerModel(const CompatibilityAssessment &assessment, const HardwareProfile &profile, bool manual,
                           std::shared_ptr<PlannerProgressStoring> store, CompatibilityService &engine,
                           const std::optional<PreparationFindings> &findings, QObject *parent)
    : QObject(parent)
    , m_id(QUuid::createUuid())
    , m_assessment(assessment)
    , m_engine(engine)
    , m_store(std::move(store))
    , m_environment(environmentFor(profile, manual, findings))
{
    Q_ASSERT(m_store);
    // The first plan only names the scenario, so that its saved answers can be found.
    const UpgradePlan first = m_engine.plan(m_assessment, PlannerProgress{}, m_environment);
    const PlannerLoadResult loaded = m_store->load(first.context);
    m_document = m_engine.plan(m_assessment, loaded.progress, m_environment);

    m_notice = loaded.notice;
    m_saveState = SaveState::Idle;
    m_saveStatus = QString::fromUtf8(loaded.restored ? kRestoredStatus : kUnsavedStatus);
    if (!hasKey(first.context)) {
        m_notice = QString::fromUtf8(kNoKeyNotice);
        m_saveState = SaveState::SessionOnly;
    }
    if (loaded.restored && m_document.progress != loaded.progress)
        m_notice = QString::fromUtf8(kChangedFieldsNotice);
}

PlannerModel::~PlannerModel() = default;

bool PlannerModel::isChecked(const QString &taskId) const
{
    return m_document.progress.checks.value(taskId, false);
}

void PlannerModel::setCheck(const QString &taskId, bool checked)
{
    PlannerProgress progress = m_document.progress;
    progress.checks.insert(taskId, checked);
    update(progress);
}

void PlannerModel::reviewSavedConfirmations()
{
    PlannerProgress progress = m_document.progress;
    progress.reviewRequired = false;
    update(progress);
}

void PlannerModel::setFindings(const std::optional<PreparationFindings> &findings)
{
    const bool detected = m_environment.mode == QLatin1String(PlannerEnvironment::kDetectedMode);
    m_environment.findings = detected ? findings : std::nullopt;
    try {
        publishDocument(m_engine.plan(m_assessment, m_document.progress, m_environment));
    } catch (const Error &failure) {
        publishError(failure.message());
    }
}

void PlannerModel::update(const PlannerProgress &progress)
{
    UpgradePlan plan;
    try {
        plan = m_engine.plan(m_assessment, progress, m_environment);
    } catch (const Error &failure) {
        publishError(failure.message());
        return;
    }
    publishDocument(std::move(plan));
    save();
}

void PlannerModel::save()
{
    if (!hasKey(m_document.context)) {
        publishSaveStatus(QString::fromUtf8(kNoKeyStatus));
        publishSaveState(SaveState::SessionOnly);
        return;
    }
    bool preservedUnreadable = false;
    try {
        preservedUnreadable = m_store->save(m_document.progress, m_document.context);
    } catch (const Error &failure) {
        publishSaveStatus(QString::fromUtf8(kFailedStatus));
        publishSaveState(SaveState::Failed);
        publishError(QString::fromUtf8(kFailedErrorPrefix) + failure.message());
        emit announcementRequested(m_error && !m_error->isEmpty() ? *m_error : m_saveStatus);
        return;
    }
    publishSaveStatus(QString::fromUtf8(kSavedStatus));
    publishSaveState(SaveState::Saved);
    publishError(std::nullopt);
    if (preservedUnreadable)
        publishNotice(QString::fromUtf8(kPreservedNotice));
}

void PlannerModel::setGuideSnapshot(GuideSnapshotSource source)
{
    m_guideSnapshot = std::move(source);
}

void PlannerModel::publishDocument(UpgradePlan document)
{
    m_document = std::move(document);
    emit documentChanged(m_document);
}

void PlannerModel::publishSaveStatus(const QString &status)
{
    m_saveStatus = status;
    emit saveStatusChanged(m_saveStatus);
}

void PlannerModel::publishSaveState(SaveState state)
{
    m_saveState = state;
    emit saveStateChanged(m_saveState);
}

void PlannerModel::publishNotice(const std::optional<QString> &notice)
{
    m_notice = notice;
    emit noticeChanged(m_notice);
}

void PlannerModel::publishError(const std::optional<QString> &error)
{
    m_error = error;
    emit errorChanged(m_error);
}

} // namespace corbelan
