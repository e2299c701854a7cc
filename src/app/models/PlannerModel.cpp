#include "models/PlannerModel.h"

#include "compat/engine/CompatibilityService.h"
#include "compat/plan/PhonePlanWriter.h"
#include "compat/plan/PlannerLoadResult.h"
#include "compat/plan/PlannerProgressStoring.h"
#include "foundation/Error.h"
#include "models/MenuSharePicker.h"
#include "models/PhoneShareSession.h"
#include "system/HardwareProfile.h"
#include "system/PreparationFindings.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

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

// The window a sheet or menu goes on: the active window's open modal dialog, else the active
// window, else the first visible top-level window.
QWidget *anchorWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto visible = std::find_if(windows.cbegin(), windows.cend(), [](QWidget *window) {
        return window->isVisible() && window->isWindow() && !window->windowFlags().testFlag(Qt::Popup);
    });
    return visible == windows.cend() ? nullptr : *visible;
}

void chooseWithDialog(const PlannerModel::SaveRequest &request, std::function<void(std::optional<QString> path)> answer)
{
    auto *dialog = new QFileDialog(anchorWindow(), request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("HTML (*.html)"));
    dialog->setDefaultSuffix(QStringLiteral("html"));
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->setToolTip(request.message);
    dialog->selectFile(request.suggestedName);
    dialog->setObjectName(QStringLiteral("planner-export-panel"));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            answer(files.first());
        else
            answer(std::nullopt);
    });
    // On a window it is a sheet-like window-modal dialog; without one it stands alone.
    dialog->open();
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
        publishExportedURL(std::nullopt);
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
    publishExportedURL(std::nullopt);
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

QString PlannerModel::fileNameFor(const std::optional<QString> &modelId, const QString &targetName)
{
    static const QRegularExpression modelOutside(QStringLiteral("[^A-Za-z0-9,_-]"));
    static const QRegularExpression targetOutside(QStringLiteral("[^A-Za-z0-9_-]"));
    QString model = modelId.value_or(QStringLiteral("Unknown-Mac"));
    model.replace(modelOutside, QStringLiteral("_"));
    QString target = targetName;
    target.replace(targetOutside, QStringLiteral("_"));
    // A file name holds at most 255 bytes and every character left is one byte: the target part
    // gives way so that the ".html" ending stays.
    const QString prefix = QStringLiteral("Tessary-") + model.left(80) + QLatin1Char('-');
    const QString suffix = QStringLiteral(".html");
    return prefix + target.left(255 - prefix.size() - suffix.size()) + suffix;
}

QString PlannerModel::suggestedFileName() const
{
    return fileNameFor(m_assessment.modelId, m_assessment.targetName);
}

QString PlannerModel::phoneHTML() const
{
    PlannerEnvironment environment = m_environment;
    environment.generatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    environment.installationGuide = m_guideSnapshot ? m_guideSnapshot() : std::nullopt;
    return m_engine.phoneHTML(m_assessment, m_document.progress, environment);
}

void PlannerModel::sharePlan(QWidget *anchor)
{
    if (!anchor) {
        QWidget *window = anchorWindow();
        if (!window)
            return;
        anchor = window;
    }
    std::unique_ptr<PhoneShareSession> session;
    try {
        QPointer<PlannerModel> planner(this);
        auto completion = [planner](const std::optional<QString> &message, const std::optional<QString> &error) {
            if (!planner)
                return;
            planner->publishShareStatus(message);
            planner->publishExportError(error);
            if (error)
                emit planner->announcementRequested(*error);
            else if (message)
                emit planner->announcementRequested(*message);
        };
        session =
            std::make_unique<PhoneShareSession>(phoneHTML(), suggestedFileName(), std::move(completion),
                                                m_sharePicker ? m_sharePicker() : std::make_unique<MenuSharePicker>());
    } catch (const std::exception &failure) {
        publishExportError(QString::fromUtf8(kPreparingShareError) + QString::fromUtf8(failure.what()));
        emit announcementRequested(*m_exportError);
        return;
    }
    publishExportError(std::nullopt);
    publishShareStatus(QString::fromUtf8(kOpeningShareStatus));
    PhoneShareSession::show(std::move(session), anchor);
}

void PlannerModel::exportPlan()
{
    QString html;
    try {
        html = phoneHTML();
    } catch (const std::exception &failure) {
        publishExportError(QString::fromUtf8(kCreateError) + QString::fromUtf8(failure.what()));
        emit announcementRequested(*m_exportError);
        return;
    }
    const SaveRequest request{
        QStringLiteral("Save a Copy of Your Plan"), QStringLiteral("Save"),
        QStringLiteral(
            "Save the offline HTML file. Open it on your phone before restarting. Reference links need internet."),
        suggestedFileName()};
    QPointer<PlannerModel> planner(this);
    const SaveLocationChooser &chooser = m_saveChooser ? m_saveChooser : SaveLocationChooser(&chooseWithDialog);
    chooser(request, [planner, html](std::optional<QString> path) {
        if (!planner || !path)
            return;
        const QUrl url = QUrl::fromLocalFile(*path);
        try {
            PhonePlanWriter::write(html, url);
        } catch (const std::exception &failure) {
            planner->publishExportError(QString::fromUtf8(kSaveError) + QString::fromUtf8(failure.what()));
            emit planner->announcementRequested(*planner->m_exportError);
            return;
        }
        planner->publishExportedURL(url);
        planner->publishExportError(std::nullopt);
        emit planner->announcementRequested(QString::fromUtf8(kSavedAnnouncement));
    });
}

void PlannerModel::publishShareStatus(const std::optional<QString> &status)
{
    m_shareStatus = status;
    emit shareStatusChanged(m_shareStatus);
}

void PlannerModel::publishExportError(const std::optional<QString> &error)
{
    m_exportError = error;
    emit exportErrorChanged(m_exportError);
}

void PlannerModel::setInstallationReviewedFor(const std::optional<QString> &key)
{
    m_installationReviewedFor = key;
    emit installationReviewedForChanged(m_installationReviewedFor);
}

void PlannerModel::setHandoffReviewedFor(const std::optional<QString> &key)
{
    m_handoffReviewedFor = key;
    emit handoffReviewedForChanged(m_handoffReviewedFor);
}

void PlannerModel::setOfflineReviewedFor(const std::optional<QString> &key)
{
    m_offlineReviewedFor = key;
    emit offlineReviewedForChanged(m_offlineReviewedFor);
}

void PlannerModel::publishExportedURL(const std::optional<QUrl> &url)
{
    m_exportedURL = url;
    emit exportedURLChanged(m_exportedURL);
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
