/*
 * Turns checklist answers into plans, saves them through the store, and produces the phone copy.
 * An answer change copies the current progress, has the engine plan with the copy, puts the result
 * into the plan record and then saves, so a failed replan leaves the old answers in place.
 * Operations edit the plan and file records first and call publish() at the end, which turns the
 * edits into signals. Sharing and exporting build their page from the same answers and may finish
 * after the model is gone, so their callbacks check for it.
 */
#include "models/PlannerModel.h"

#include "compat/engine/CompatibilityService.h"
#include "compat/plan/PhonePlanWriter.h"
#include "compat/plan/PlannerLoadResult.h"
#include "compat/plan/PlannerProgressStoring.h"
#include "foundation/AtomicFile.h"
#include "foundation/Error.h"
#include "models/FileDialogs.h"
#include "models/MenuSharePicker.h"
#include "models/PhoneShareSession.h"
#include "system/HardwareProfile.h"
#include "system/PreparationFindings.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

namespace corbelan {
namespace {

const QString kRestoredStatus = QStringLiteral("Saved preparation restored on this Mac.");
const QString kUnsavedStatus = QStringLiteral("Your answers save on this Mac as you make them.");
const QString kNoKeyNotice =
    QStringLiteral("The model or macOS version is unconfirmed, so answers for this scenario aren’t saved.");
const QString kChangedFieldsNotice =
    QStringLiteral("Unrecognized saved fields were ignored. Review your confirmations.");
const QString kNoKeyStatus = QStringLiteral("Not saved: the model or macOS version is unconfirmed.");
const QString kSavedStatus = QStringLiteral("Saved");
const QString kFailedStatus = QStringLiteral("Progress has not been saved.");
// This prefix, like the share and create errors below, ends in a space because the exception's
// text is appended to it directly.
const QString kFailedErrorPrefix = QStringLiteral("Could not save preparation: ");
const QString kPreservedNotice =
    QStringLiteral("New progress saved. The unreadable previous file was preserved alongside it.");
const QString kPreparingShareError = QStringLiteral("Could not prepare sharing. Use Save a Copy or try again. ");
const QString kOpeningShareStatus = QStringLiteral("Opening sharing options…");
const QString kCreateError = QStringLiteral("Could not create the phone plan: ");
const QString kSavedAnnouncement = QStringLiteral("Phone plan saved.");

// The mode chosen here lasts for the model's life: setFindings() compares it later to decide
// whether new readings count.
PlannerEnvironment environmentFor(const HardwareProfile &profile, bool manual,
                                  const std::optional<PreparationFindings> &findings)
{
    return PlannerEnvironment(
        QLatin1String(manual ? PlannerEnvironment::kManualMode : PlannerEnvironment::kDetectedMode), profile.osVersion,
        profile.osBuild, profile.graphics, std::nullopt, findings);
}

// What was being saved and where, and why it could not be: the file name the person chose, its
// folder, and the system's reason for a file error (its message names only a temporary file).
QString saveErrorText(const QString &path, const std::exception &failure)
{
    const QFileInfo file(path);
    const auto *fileError = dynamic_cast<const FileError *>(&failure);
    // A file error with code 0 carries no system reason, so it falls back to the exception's own
    // text like other exceptions.
    QString reason =
        fileError && fileError->code() != 0 ? qt_error_string(fileError->code()) : QString::fromUtf8(failure.what());
    // The reason is followed by another sentence, so it must end in a period; one that already has
    // it is left alone.
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    // The three-argument arg() fills the places in one pass, so a file name containing “%2” or
    // “%3” is not itself filled in.
    return QStringLiteral("Could not save your plan as “%1” in %2: %3 Nothing was saved.")
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()), reason);
}

bool hasKey(const PlannerContext &context)
{
    // A key that is present but empty counts as no key, for the constructor's notice as well as
    // for save().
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
        // Tool windows, tooltips and splash screens include the Popup bits in their window type,
        // so this test passes over them along with menus.
        return window->isVisible() && window->isWindow() && !window->windowFlags().testFlag(Qt::Popup);
    });
    return visible == windows.cend() ? nullptr : *visible;
}

// Returns as soon as the dialog is open; the answer arrives later from its finished signal. The
// dialog is also the connection's context, so if it is destroyed with its parent window before
// finishing, no answer comes at all.
void chooseWithDialog(const PlannerModel::SaveRequest &request, std::function<void(std::optional<QString> path)> answer)
{
    auto *dialog = new QFileDialog(anchorWindow(), request.title, fileDialogStart(FileDialogKind::PlanCopy));
    // Nothing here keeps the pointer after opening, so the dialog has to delete itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("HTML (*.html)"));
    // A name typed without an ending gets this one: “plan” is returned as “plan.html”.
    dialog->setDefaultSuffix(QStringLiteral("html"));
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->setToolTip(request.message);
    dialog->selectFile(request.suggestedName);
    dialog->setObjectName(QStringLiteral("planner-export-panel"));
    // finished is emitted for acceptance and for cancelling alike, so one handler covers both, and
    // an empty selection is treated as Cancel.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty()) {
            answer(std::nullopt);
            return;
        }
        // Reached only after acceptance, so a cancelled dialog does not change the remembered
        // answer.
        rememberFileDialogAnswer(FileDialogKind::PlanCopy, files.first());
        answer(files.first());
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
    // The context of the empty plan is what the store looks the answers up by, which is why
    // planning has to come before loading.
    const PlannerLoadResult loaded = m_store->load(first.context);
    PlanState plan;
    plan.document = m_engine.plan(m_assessment, loaded.progress, m_environment);
    plan.notice = loaded.notice;
    PlanFileState files;
    files.saveState = SaveState::Idle;
    files.saveStatus = loaded.restored ? kRestoredStatus : kUnsavedStatus;
    // Without a key, save() never reaches the store, so the session-only state is shown from the
    // start instead of waiting for the first answer.
    if (!hasKey(first.context)) {
        plan.notice = kNoKeyNotice;
        // The status line under the plan says the same as the notice above it.
        files.saveStatus = kNoKeyStatus;
        files.saveState = SaveState::SessionOnly;
    }
    // The plan's progress is the engine's version of the loaded answers. A difference means it did
    // not take them over unchanged, and this notice then replaces the one set above.
    if (loaded.restored && plan.document.progress != loaded.progress)
        plan.notice = kChangedFieldsNotice;
    // No signal is emitted during construction; whoever creates the model reads the first state
    // from planState() and fileState().
    m_plan = PublishedRecord<PlanState>(std::move(plan));
    m_files = PublishedRecord<PlanFileState>(std::move(files));
}

PlannerModel::~PlannerModel() = default;

bool PlannerModel::isChecked(const QString &taskId) const
{
    return document().progress.checks.value(taskId, false);
}

void PlannerModel::setCheck(const QString &taskId, bool checked)
{
    // Works on a copy: the current answers change only when update() gets a plan made from it.
    PlannerProgress progress = document().progress;
    progress.checks.insert(taskId, checked);
    update(progress);
}

void PlannerModel::reviewSavedConfirmations()
{
    PlannerProgress progress = document().progress;
    progress.reviewRequired = false;
    update(progress);
}

void PlannerModel::setFindings(const std::optional<PreparationFindings> &findings)
{
    const bool detected = m_environment.mode == QLatin1String(PlannerEnvironment::kDetectedMode);
    // The environment keeps the new readings even if the replan below fails, so the next answer
    // change or phone page uses them.
    m_environment.findings = detected ? findings : std::nullopt;
    try {
        // The engine finishes before replacePlan() runs, so an exception leaves the old plan and
        // the exported link untouched and adds only the error.
        replacePlan(m_engine.plan(m_assessment, document().progress, m_environment));
    } catch (const Error &failure) {
        m_plan.edit().error = failure.message();
    }
    publish();
}

void PlannerModel::update(const PlannerProgress &progress)
{
    UpgradePlan plan;
    try {
        // Planned into a local first: if the engine throws, neither the kept answers nor the
        // stored ones have changed.
        plan = m_engine.plan(m_assessment, progress, m_environment);
    } catch (const Error &failure) {
        m_plan.edit().error = failure.message();
        publish();
        return;
    }
    // Must come before save(), which takes the answers and the context from the current document.
    replacePlan(std::move(plan));
    // The new plan is published together with the outcome of its save.
    save();
}

void PlannerModel::replacePlan(UpgradePlan document)
{
    m_plan.edit().document = std::move(document);
    // The exported page was made from the plan being replaced, so its link is dropped in the same
    // step, before anything is published.
    m_files.edit().exportedURL.reset();
}

void PlannerModel::save()
{
    const UpgradePlan &plan = document();
    PlanFileState &files = m_files.edit();
    if (!hasKey(plan.context)) {
        files.saveStatus = kNoKeyStatus;
        files.saveState = SaveState::SessionOnly;
        publish();
        return;
    }
    bool preservedUnreadable = false;
    try {
        preservedUnreadable = m_store->save(plan.progress, plan.context);
    } catch (const Error &failure) {
        // A failed save does not roll the answers back: the plan keeps them for the session, and
        // calling save() again tries to write the same ones.
        files.saveStatus = kFailedStatus;
        files.saveState = SaveState::Failed;
        m_plan.edit().error = kFailedErrorPrefix + failure.message();
        const std::optional<QString> &error = planState().error;
        publishAndAnnounce(error && !error->isEmpty() ? *error : fileState().saveStatus);
        return;
    }
    files.saveStatus = kSavedStatus;
    files.saveState = SaveState::Saved;
    PlanState &state = m_plan.edit();
    // Replans and saves share this error field, so an accepted save also clears the message of an
    // earlier failed replan.
    state.error.reset();
    if (preservedUnreadable)
        state.notice = kPreservedNotice;
    publish();
}

void PlannerModel::publish()
{
    // Getters already return edited values before the signal. A slot run directly by
    // planStateChanged can therefore read the new file state although fileStateChanged has not
    // been emitted yet.
    if (m_plan.takeChange())
        emit planStateChanged(m_plan.get());
    if (m_files.takeChange())
        emit fileStateChanged(m_files.get());
}

void PlannerModel::publishAndAnnounce(const QString &message)
{
    // The state goes out first, so a listener that reacts to the announcement already finds the
    // matching texts in the model.
    publish();
    emit announcementRequested(message);
}

void PlannerModel::setGuideSnapshot(GuideSnapshotSource source)
{
    // Only stored here. phoneHTML() asks the source afresh for each page, and an empty source is
    // allowed.
    m_guideSnapshot = std::move(source);
}

// Each character outside the allowed set becomes one underscore, and the comma survives in the
// model part only. For example, “MacBookPro11,1” with “macOS 15.1” gives
// “Tessary-MacBookPro11,1-macOS_15_1.html”.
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
    // The prefix is at most 8 + 80 + 1 = 89 characters and the suffix is 5, so at least 161 remain
    // for the target and the length passed to left() cannot go negative.
    return prefix + target.left(255 - prefix.size() - suffix.size()) + suffix;
}

QString PlannerModel::suggestedFileName() const
{
    return fileNameFor(m_assessment.modelId, m_assessment.targetName);
}

QString PlannerModel::phoneHTML() const
{
    // The time and the guide state go into a copy, so they belong to this page alone and do not
    // reach the environment used for later replans.
    PlannerEnvironment environment = m_environment;
    environment.generatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    environment.installationGuide = m_guideSnapshot ? m_guideSnapshot() : std::nullopt;
    return m_engine.phoneHTML(m_assessment, document().progress, environment);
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
        // The session is handed over below and its completion can run after this model is
        // destroyed; the QPointer is null by then and the result is dropped.
        QPointer<PlannerModel> planner(this);
        auto completion = [planner](const std::optional<QString> &message, const std::optional<QString> &error) {
            if (!planner)
                return;
            PlanFileState &files = planner->m_files.edit();
            // Both fields are overwritten together, so a completion with neither text clears the
            // opening status and any older error without an announcement.
            files.shareStatus = message;
            files.exportError = error;
            if (error)
                planner->publishAndAnnounce(*error);
            else if (message)
                planner->publishAndAnnounce(*message);
            else
                planner->publish();
        };
        // Building the page, making the picker and creating the session all happen inside the try,
        // so a failure in any of them ends as one share error and no picker opens.
        session =
            std::make_unique<PhoneShareSession>(phoneHTML(), suggestedFileName(), std::move(completion),
                                                m_sharePicker ? m_sharePicker() : std::make_unique<MenuSharePicker>());
    } catch (const std::exception &failure) {
        const QString error = kPreparingShareError + QString::fromUtf8(failure.what());
        m_files.edit().exportError = error;
        publishAndAnnounce(error);
        return;
    }
    PlanFileState &files = m_files.edit();
    files.exportError.reset();
    files.shareStatus = kOpeningShareStatus;
    // Published before the session is shown: a completion that runs during show() then comes after
    // the opening status and is not overwritten by it.
    publish();
    PhoneShareSession::show(std::move(session), anchor);
}

void PlannerModel::dismissShareStatus()
{
    PlanFileState &files = m_files.edit();
    files.shareStatus.reset();
    files.exportError.reset();
    publish();
}

void PlannerModel::exportPlan()
{
    QString html;
    try {
        // The page is built before the dialog appears, so an engine failure is reported without
        // first asking for a place to save.
        html = phoneHTML();
    } catch (const std::exception &failure) {
        const QString error = kCreateError + QString::fromUtf8(failure.what());
        m_files.edit().exportError = error;
        publishAndAnnounce(error);
        return;
    }
    const SaveRequest request{
        QStringLiteral("Save a Copy of Your Plan"), QStringLiteral("Save"),
        QStringLiteral(
            "Save the offline HTML file. Open it on your phone before restarting. Reference links need internet."),
        suggestedFileName()};
    QPointer<PlannerModel> planner(this);
    // The conditional yields a temporary copy that this reference keeps alive to the end of the
    // function, so replacing the chooser during the call does not affect the one running.
    const SaveLocationChooser &chooser = m_saveChooser ? m_saveChooser : SaveLocationChooser(&chooseWithDialog);
    // The answer may come after this function has returned, so the callback holds its own copy of
    // the page.
    chooser(request, [planner, html](std::optional<QString> path) {
        // Cancel leaves an earlier export's link and error as they were, and nothing is written
        // once the model is gone.
        if (!planner || !path)
            return;
        const QUrl url = QUrl::fromLocalFile(*path);
        try {
            PhonePlanWriter::write(html, url);
        } catch (const std::exception &failure) {
            const QString error = saveErrorText(*path, failure);
            planner->m_files.edit().exportError = error;
            planner->publishAndAnnounce(error);
            return;
        }
        PlanFileState &files = planner->m_files.edit();
        // Set only after the write has succeeded, so a failed export never puts its path in the
        // link.
        files.exportedURL = url;
        files.exportError.reset();
        planner->publishAndAnnounce(kSavedAnnouncement);
    });
}

void PlannerModel::setInstallationReviewedFor(const std::optional<QString> &key)
{
    // Passing nothing withdraws the review. Like the two setters below, this publishes without
    // save(), because the key is not part of the progress given to the store.
    m_plan.edit().installationReviewedFor = key;
    publish();
}

void PlannerModel::setHandoffReviewedFor(const std::optional<QString> &key)
{
    m_plan.edit().handoffReviewedFor = key;
    publish();
}

void PlannerModel::setOfflineReviewedFor(const std::optional<QString> &key)
{
    m_plan.edit().offlineReviewedFor = key;
    publish();
}

} // namespace corbelan
