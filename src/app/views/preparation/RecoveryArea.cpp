/*
 * Builds the recovery part of the preparation screen as a tree of Qt widgets drawn from one
 * PreparationState. The status chip comes from an ordered rule list, and its text and its tone are
 * each taken from the first rule that has one, so a rule's place in the list is its rank.
 * recoveryWorkspace stacks the sections and passes state, controls and view on to the helpers.
 * Nothing is kept between calls, and clicks go out through PreparationControls or its
 * PreflightModel. The click handlers hold bare pointers to the controls and some to the view, so
 * both must outlive the widgets.
 */
#include "views/preparation/RecoveryArea.h"

#include "design/Callout.h"
#include "design/Divider.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "design/ScrollAnchors.h"
#include "design/StatusChip.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/PreflightModel.h"
#include "views/preparation/InstallationScene.h"
#include "views/preparation/PatcherCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan::RecoveryArea {

namespace {

// One rule of the status chip. A rule without text leaves the text to later rules; one without
// a tone leaves the tone to later rules.
struct ChipRule
{
    std::optional<QString> text;
    std::optional<Tone> tone;
};

// Null both when no folder kit is remembered and when the remembered one is in any state but
// Verified, so callers can't tell the two apart. The pointer looks into the state's own inputs and
// must not be kept longer than they are.
const RecoveryKitFolderReport *verifiedSavedKit(const PreparationState &state)
{
    const std::optional<RecoveryKitFolderReport> &kit = state.inputs().savedLocalKit;
    return kit && kit->state == RecoveryKitState::Verified ? &*kit : nullptr;
}

// The summary of the drive whose kit the area speaks of: the drive a kit would be copied to, or
// without one the drive the installation follows (a stick without an installer holds kits too).
std::optional<RecoveryUSBSummary> kitDriveSummary(const PreparationState &state, const std::optional<QString> &picked)
{
    // Among several drives, the one the connected-USB panel shows, so the two never disagree.
    if (const std::optional<RecoveryUSBReport> shown = state.shownOfSeveralDrives(picked))
        return state.usbSummary(*shown);
    // A destination is asked for before the installation's drive, because the area is about where
    // a kit would go.
    if (const std::optional<PreparationState::KitDestination> destination = state.kitDestination())
        return destination->summary;
    // The last resort may have no summary either. Callers read an empty result as no drive to
    // speak of.
    return InstallationScene{state, {}}.installationSummary();
}

// Whether the drive the area speaks of holds a checked kit for the plan.
bool usbKitVerified(const PreparationState &state, const std::optional<QString> &picked)
{
    // With several drives only the shown one counts: a verified kit on another connected drive
    // doesn't make this true.
    if (const std::optional<RecoveryUSBReport> shown = state.shownOfSeveralDrives(picked))
        return state.progressOf(*shown).kitVerified;
    return state.usbProgress().kitVerified;
}

// Turns what was found on the drive into a rule of the lowest rank but one. A kit whose files
// check out gets only a neutral tone here, since this finding doesn't say whether the kit belongs
// to the plan; usbKitVerified answers that, and its rule stands earlier in chipRules.
std::optional<ChipRule> kitDestinationRule(const PreparationState &state, const std::optional<QString> &picked)
{
    const std::optional<RecoveryUSBSummary> summary = kitDriveSummary(state, picked);
    // Without a drive no rule is added, and the closing rule of chipRules speaks instead.
    if (!summary)
        return std::nullopt;
    switch (summary->kit.kind) {
    case USBKitFinding::Kind::Unverified:
        return ChipRule{QStringLiteral("Not verified"), Tone::Neutral};
    case USBKitFinding::Kind::Verified:
        return ChipRule{QStringLiteral("Files verified"), Tone::Neutral};
    case USBKitFinding::Kind::Incomplete:
        return ChipRule{QStringLiteral("Incomplete"), Tone::Caution};
    case USBKitFinding::Kind::Failed:
        return ChipRule{QStringLiteral("Verification failed"), Tone::Critical};
    case USBKitFinding::Kind::Unreadable:
        return ChipRule{QStringLiteral("Unknown"), Tone::Neutral};
    case USBKitFinding::Kind::NotPresent:
        // The text goes on to the scan rules; the tone ends here.
        return ChipRule{std::nullopt, Tone::Neutral};
    }
    // The switch names its kinds and has no default label, so a compiler can warn when a kind is
    // added and not handled. This return only serves values outside the named ones.
    return std::nullopt;
}

// Rules are appended from the highest rank to the lowest, so moving one changes what the chip
// says. For example, on the OpenCore route with a verified folder kit that lacks the patcher, no
// verified USB kit and a save running, the list starts with "Local kit incomplete" and then
// "Copying"; the chip shows the first, in the caution tone.
QList<ChipRule> chipRules(const PreparationState &state, const std::optional<QString> &picked)
{
    const PreparationInputs &in = state.inputs();
    const bool needsOpenCore = state.needsOpenCore();
    const bool kitOnUSB = usbKitVerified(state, picked);
    QList<ChipRule> rules;
    if (const RecoveryKitFolderReport *kit = verifiedSavedKit(state)) {
        // A folder kit is enough by itself when the route needs no patcher or the kit has it. If
        // it falls short, a verified kit on the USB drive still makes the chip positive, and only
        // without that is the gap reported.
        if (!needsOpenCore || kit->includesPatcher)
            rules << ChipRule{QStringLiteral("Saved locally"), Tone::Positive};
        else if (kitOnUSB)
            rules << ChipRule{QStringLiteral("Verified on USB"), Tone::Positive};
        else
            rules << ChipRule{QStringLiteral("Local kit incomplete"), Tone::Caution};
    }
    // The text is replaced during a check but the tone is left open, as no verdict exists yet.
    // With no verified folder kit, no save job and a drive without a kit, the chip reads "Checking
    // local copy" and takes its neutral tone from the NotPresent rule further down.
    if (in.checkingLocalKit)
        rules << ChipRule{QStringLiteral("Checking local copy"), std::nullopt};
    // Only a save into a folder adds rules here. Other kit jobs are filtered out by folderJob and
    // leave the chip to the remaining rules.
    if (const KitOperation *job = folderJob(state)) {
        // The branches after this one dereference the result without testing it. They rely on a
        // job that has stopped running having a result.
        if (job->isRunning()) {
            // A save in progress has no verdict yet: the tone of a failed USB kit would read as
            // a failed save.
            rules << ChipRule{QStringLiteral("Copying"), Tone::Neutral};
        } else if (const auto *copied = std::get_if<KitCopySuccess>(&*job->result)) {
            // A later check of the saved folder outranks the save's own.
            const RecoveryKitStatus::SavedKitCheck check = RecoveryKitStatus::savedKitCheck(*copied, in.savedLocalKit);
            // A check that isn't positive is shown in its own words. A positive one must still
            // pass the patcher test, because intact files don't make a kit complete on the
            // OpenCore route.
            if (check.tone != Tone::Positive)
                rules << ChipRule{check.text, check.tone};
            else if (needsOpenCore && !copied->includesPatcher)
                rules << ChipRule{QStringLiteral("Incomplete"), Tone::Caution};
            else
                rules << ChipRule{QStringLiteral("Verified"), Tone::Positive};
        } else if (std::holds_alternative<RecoveryKitFailure>(*job->result)) {
            // This stands before the USB rules, so a failed folder save shows as "Failed" even
            // when the drive holds a verified kit. A result that is neither a copy nor a failure
            // adds no rule.
            rules << ChipRule{QStringLiteral("Failed"), Tone::Critical};
        }
    }
    // Must come before the kitDestinationRule entry, whose neutral "Files verified" would
    // otherwise win over the stronger statement that the kit fits the plan.
    if (kitOnUSB)
        rules << ChipRule{QStringLiteral("Verified"), Tone::Positive};
    if (const std::optional<ChipRule> rule = kitDestinationRule(state, picked))
        rules << *rule;
    // Drives that could not be read are not known to lack the kit.
    rules << ChipRule{in.recoveryUSB && !in.recoveryUSB->limitation ? QStringLiteral("Not on USB")
                                                                    : QStringLiteral("Not checked"),
                      Tone::Neutral};
    // The rule appended last is unconditional and has both a text and a tone, so a walk through
    // the list finds each of them at the latest there.
    return rules;
}

// What the USB holds as a kit, in the words of its kit row: a kit that failed its check, a drive
// without one and a drive that takes none are told apart.
QString usbKitLine(const PreparationState &state, const std::optional<QString> &picked)
{
    // Among several drives the line names the one it speaks of.
    const std::optional<RecoveryUSBReport> shown = state.shownOfSeveralDrives(picked);
    const QString lead =
        shown ? QStringLiteral("USB “") + shown->name + QStringLiteral("”: ") : QStringLiteral("USB: ");
    // A kit that suits the plan is answered first. That leaves the Verified case of the switch
    // below with kits whose files are good but which were made for another plan.
    if (usbKitVerified(state, picked))
        return lead + QStringLiteral("Recovery kit verified");
    const std::optional<RecoveryUSBSummary> summary = kitDriveSummary(state, picked);
    // No summary means that neither a shown drive, a kit destination nor the installation's drive
    // could be named.
    if (!summary)
        return lead + QStringLiteral("No drive a recovery kit can go on");
    switch (summary->kit.kind) {
    case USBKitFinding::Kind::Unverified:
        return lead + QStringLiteral("Recovery kit not verified yet");
    case USBKitFinding::Kind::Verified:
        return lead + QStringLiteral("Recovery kit verified, made for another plan");
    case USBKitFinding::Kind::Incomplete:
        return lead + QStringLiteral("Recovery kit incomplete");
    case USBKitFinding::Kind::Failed:
        return lead + QStringLiteral("Recovery kit failed verification");
    case USBKitFinding::Kind::Unreadable:
        return lead + QStringLiteral("Recovery kit couldn’t be checked");
    // A missing kit needs a further question, whether this drive could take one, so it leaves the
    // switch instead of returning.
    case USBKitFinding::Kind::NotPresent:
        break;
    }
    const std::optional<RecoveryUSBReport> drive = shown ? shown : state.installationDrive();
    // All three conditions must hold: the drive isn't protected, its report is at hand, and its
    // GPT layout was found. Any other layout evidence, or a missing report, gives the wording that
    // no kit can be added, so the line doesn't promise a copy that the evidence doesn't support.
    const bool takesKit = !summary->isProtected && drive && drive->gptLayout == USBEvidence::Found;
    return lead
           + (takesKit ? QStringLiteral("No recovery kit on it yet")
                       : QStringLiteral("No recovery kit, and none can be added to this drive"));
}

// Gives the widget a vertical layout without outer margins, so that its content lines up with the
// content around it. The widget owns the layout, so call this once for a widget that has none yet.
QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void addFact(QVBoxLayout *layout, QWidget *parent, const Fact &fact)
{
    layout->addWidget(makeFactLabel(fact, parent));
}

// Buttons keep their natural width.
void addButton(QVBoxLayout *layout, QWidget *button)
{
    layout->addWidget(button, 0, Qt::AlignLeft);
}

// Adds nothing unless the remembered folder kit is verified. The caller therefore calls it
// unconditionally, and handles the warning for the other cases itself.
void addSavedKit(QVBoxLayout *layout, QWidget *area, const PreparationState &state, const PreparationControls &controls,
                 const PreparationViewState &view)
{
    const RecoveryKitFolderReport *kit = verifiedSavedKit(state);
    if (!kit)
        return;
    const PreparationInputs &in = state.inputs();
    // Copied when the area is drawn, so a click asks for the kit of the plan the person was
    // looking at, even if the document has changed since.
    const std::optional<QString> planKey = in.document.context.key;
    auto *open = new NativeButton(
        QStringLiteral("Open Recovery Kit"), NativeButton::Role::Primary, QStringLiteral("open-local-recovery-kit"),
        [controls = &controls, planKey] { controls->preflight().restoreLocalKit(planKey, true, true); }, area);
    // Disabled during a check, so that a second click can't ask for another restore while the
    // first is being worked on.
    open->setEnabled(!in.checkingLocalKit);
    addButton(layout, open);
    // While the kit verifies, the remembered kit's line is the button's answer: said beside it.
    if (in.localKitMessage)
        addFact(layout, area, Fact(*in.localKitMessage, false, QStringLiteral("local-kit-warning")));
    addFact(layout, area,
            Fact(QStringLiteral("Saved to: ") + kit->path, true, QStringLiteral("local-kit-destination")));
    // The inventory is told the route because the patcher has a row of its own only when OpenCore
    // is needed.
    auto *inventory = new RecoveryKitInventory(*kit, state.needsOpenCore(), area);
    (new ScrollJumpAnchor(inventory))->setRequest(PreparationState::anchor(view, QStringLiteral("kit-contents")));
    layout->addWidget(inventory);
    addFact(layout, area,
            Fact(QStringLiteral("File integrity checked · USB startup not verified"), true,
                 QStringLiteral("local-kit-integrity")));
}

// Offers the patcher package where a kit needs it. Nothing is added when the route does without
// OpenCore or the package is already saved here.
void addPatcherLines(QVBoxLayout *layout, QWidget *area, const PreparationState &state,
                     const PreparationControls &controls, PreparationViewState &view)
{
    const PreparationInputs &in = state.inputs();
    if (!state.needsOpenCore() || in.hasSavedPackage)
        return;
    // The offer may be missing. The caution chip and the "Details" link are shown even then, but
    // the download button and the progress below need a package to name.
    const std::optional<PatcherDownloadOffer> offer = state.reviewedOffer();
    auto *row = new QHBoxLayout;
    row->setSpacing(Theme::Space::s);
    row->addWidget(new StatusChip(QStringLiteral("OCLP package not downloaded here"), Tone::Caution, area));
    if (offer) {
        // The handler keeps its own copy of the offer, since the local one is gone by the time of
        // a click. The download started is therefore the version written on the button.
        auto *get = new NativeButton(
            in.isDownloading() ? QStringLiteral("Downloading…")
                               : QStringLiteral("Get OCLP ") + offer->version + QStringLiteral("…"),
            NativeButton::Role::Primary, QStringLiteral("recovery-download-oclp"),
            [controls = &controls, offer = *offer] { controls->preflight().startDownload(offer); }, area);
        // The button stays in place as "Downloading…" but can't start the same download twice.
        get->setEnabled(!in.isDownloading());
        row->addWidget(get);
    }
    // Controls and view are captured by address. Both are reference parameters, so the addresses
    // are those of the caller's objects and stay valid after this function returns.
    row->addWidget(new LinkButton(
                       QStringLiteral("Details"), LinkButton::Kind::Command, QStringLiteral("recovery-get-patcher"),
                       [controls = &controls, view = &view] { controls->jump(QStringLiteral("patcher"), *view); },
                       area),
                   0, Qt::AlignVCenter);
    // The stretch takes up the spare width, which keeps the chip and the buttons together on the
    // left.
    row->addStretch();
    layout->addLayout(row);
    // A running download is shown below the row only while there is an offer to describe it with.
    if (offer && in.isDownloading())
        layout->addWidget(PatcherCard::downloadState(*offer, std::nullopt, in.download, in.downloadVersion,
                                                     controls.preflight(), area));
}

// Adds the ways to take the plan itself along, apart from any kit. Each result line is optional
// and appears only once the inputs hold something to report.
void addPlanCopies(QVBoxLayout *layout, QWidget *area, const PreparationState &state,
                   const PreparationControls &controls, PreparationViewState &view)
{
    const PreparationInputs &in = state.inputs();
    addButton(layout, controls.sharePlanButton(area));
    addButton(layout, new QuietButton(
                          QStringLiteral("Save Plan to File…"), QStringLiteral("planner-export"),
                          [controls = &controls] { controls->exportPlan(); }, area));
    if (in.shareStatus)
        addFact(layout, area, Fact(*in.shareStatus, false, QStringLiteral("planner-share-status")));
    // The link exists only after an export has left a file to show. Its path is fixed at drawing
    // time, so a later export needs the area to be drawn again.
    if (in.exportedURL) {
        const QString path = in.exportedURL->toLocalFile();
        const QString reveal = QStringLiteral("reveal-export");
        addButton(layout, new LinkButton(
                              QStringLiteral("Show saved plan"), LinkButton::Kind::Command, reveal,
                              [controls = &controls, view = &view, path, reveal] {
                                  // The control's name and the path go along with the request. The
                                  // same pair is handed to controlAnswerLine below, which ties the
                                  // answer to this link and this file.
                                  controls->showInFolder(path, reveal, *view);
                              },
                              area));
        // There may be no answer to show, in which case no widget is returned and none is added.
        if (QWidget *answer = controlAnswerLine(view.answer, reveal, path, area))
            layout->addWidget(answer);
    }
    if (in.exportError)
        addFact(layout, area, Fact(*in.exportError, false, QStringLiteral("planner-export-error")));
    if (in.kitError)
        addFact(layout, area, Fact(*in.kitError, false, QStringLiteral("planner-kit-error")));
}

} // namespace

// Takes the first text in rank order and skips rules that only set a tone. For a readable drive
// without a kit, and nothing saved or running, the NotPresent rule has no text, so the result is
// "Not on USB" from the last rule.
QString recoveryStatus(const PreparationState &state, const std::optional<QString> &pickedDrive)
{
    for (const ChipRule &rule : chipRules(state, pickedDrive)) {
        if (rule.text)
            return *rule.text;
    }
    return {};
}

// Walks a freshly built list on its own, so the tone may come from another rule than the text.
// Both functions must be given the same state and the same picked drive, or the two halves of the
// chip could speak of different things.
Tone recoveryTone(const PreparationState &state, const std::optional<QString> &pickedDrive)
{
    for (const ChipRule &rule : chipRules(state, pickedDrive)) {
        if (rule.tone)
            return *rule.tone;
    }
    return Tone::Neutral;
}

// Tests only the kind of the job, not whether it still runs: a finished save is returned too, and
// callers look at isRunning() or the result themselves. The pointer looks into the state's inputs.
const KitOperation *folderJob(const PreparationState &state)
{
    const std::optional<KitOperation> &job = state.inputs().kitOperation;
    return job && job->kind == KitOperation::Kind::SaveToFolder ? &*job : nullptr;
}

QString saveButtonTitle(const PreparationState &state)
{
    const PreparationInputs &in = state.inputs();
    // Only a save into a folder is this button's own work; any other kit job only disables it.
    if (const KitOperation *job = folderJob(state); job && job->isRunning())
        return QStringLiteral("Saving…");
    // "Updated" needs a reason to save again: the route needs the patcher, the package is now
    // here, and the remembered folder kit lacks it. The kit's verification state plays no part in
    // this, unlike in incompleteKitLine.
    if (state.needsOpenCore() && in.hasSavedPackage && in.savedLocalKit && !in.savedLocalKit->includesPatcher)
        return QStringLiteral("Save Updated Kit to Folder…");
    return QStringLiteral("Save to Folder…");
}

// Returns a line only for a kit that exists and lacks the patcher. No kit at all gives no line, as
// does a route without OpenCore.
std::optional<Fact> incompleteKitLine(const PreparationState &state)
{
    if (!state.needsOpenCore())
        return std::nullopt;
    // The remembered kit, or without one a save that just ended: the kit the chip speaks of.
    if (const RecoveryKitFolderReport *kit = verifiedSavedKit(state)) {
        // A complete verified kit ends the question here, so an older save result without the
        // patcher is not looked at.
        if (kit->includesPatcher)
            return std::nullopt;
    } else {
        // The result is tested before it is opened, because the job may still be running. A failed
        // save gives a null copy and therefore no line, since it left no finished kit to complain
        // about.
        const KitOperation *job = folderJob(state);
        const auto *copied = job && job->result ? std::get_if<KitCopySuccess>(&*job->result) : nullptr;
        if (!copied || copied->includesPatcher)
            return std::nullopt;
    }
    // Without a reviewed package the kit cannot be completed here: say why instead of asking for a
    // download that cannot be made.
    if (!state.reviewedOffer())
        return Fact(QStringLiteral("Your saved folder kit does not contain OCLP. ")
                        + PatcherCard::noPackageReason(state.inputs().assessment),
                    false, QStringLiteral("recovery-local-kit-incomplete"), Tone::Caution);
    // The next step depends on whether the verified package is already here: save again at once,
    // or download first. Both texts say that the original folder is kept.
    const QString text =
        state.inputs().hasSavedPackage
            ? QStringLiteral("Your saved folder kit does not contain OCLP. Save an updated kit with the verified "
                             "package; the original folder is kept.")
            : QStringLiteral("Your saved folder kit does not contain OCLP. Download and verify it, then save an "
                             "updated kit. The original folder is kept.");
    return Fact(text, false, QStringLiteral("recovery-local-kit-incomplete"), Tone::Caution);
}

// Picks the widget by the kind of result the job has. It can return null, so test it before adding
// it to a layout. Without a parent the returned widget belongs to the caller.
QWidget *folderKitStatus(const KitOperation &job, const PreparationState &state, const PreparationControls &controls,
                         PreparationViewState &view, QWidget *parent)
{
    // No result yet means the job is under way. This row is given the live model, so it can follow
    // the job without the area being drawn again.
    if (!job.result)
        return RecoveryKitStatus::runningContents(job, controls.preflight(), parent);
    if (const auto *copied = std::get_if<KitCopySuccess>(&*job.result))
        return RecoveryKitStatus::savedContents(job, *copied, state.inputs().savedLocalKit, controls, view, parent);
    if (const auto *failure = std::get_if<RecoveryKitFailure>(&*job.result)) {
        // A save that was cancelled is not an error, so it gets the neutral tone and the info
        // mark. The title stays the same, as the kit wasn't saved either way.
        const bool cancelled = failure->kind == RecoveryKitFailure::Kind::Cancelled;
        return new Callout(cancelled ? Tone::Neutral : Tone::Critical, cancelled ? GlyphMark::Info : GlyphMark::Cross,
                           QStringLiteral("The recovery kit wasn’t saved"), failure->message,
                           QStringLiteral("planner-kit-error"), nullptr, parent);
    }
    return nullptr;
}

// Draws the area from the state as it is now; apart from parts that follow the live model, a
// changed state needs a new area. The order of the calls is the order on the screen, and the
// helpers may add nothing.
QWidget *recoveryWorkspace(const PreparationState &state, const PreparationControls &controls,
                           PreparationViewState &view, QWidget *parent)
{
    const PreparationInputs &in = state.inputs();
    auto *area = new QWidget(parent);
    area->setObjectName(QStringLiteral("recovery-workspace"));
    QVBoxLayout *layout = column(area, Theme::Space::m);

    auto *header = new QHBoxLayout;
    header->addWidget(new ThemedLabel(QStringLiteral("Recovery Kit"), Theme::Font::section(), Theme::Color::text,
                                      ThemedLabel::Wrap::On, area),
                      0, Qt::AlignTop);
    header->addStretch();
    // Text and tone get the same picked drive, which usbKitLine gets as well, so the chip and the
    // USB line speak of one drive.
    auto *chip =
        new StatusChip(recoveryStatus(state, view.pickedUSBDrive), recoveryTone(state, view.pickedUSBDrive), area);
    chip->setObjectName(QStringLiteral("recovery-kit-state"));
    header->addWidget(chip, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto *optional = new ThemedLabel(
        QStringLiteral(
            "Optional files to help if startup or networking fails. You can continue without creating a kit."),
        Theme::Font::supporting(), Theme::Color::text, ThemedLabel::Wrap::On, area);
    optional->setObjectName(QStringLiteral("recovery-optional"));
    layout->addWidget(optional);

    addSavedKit(layout, area, state, controls, view);
    if (in.checkingLocalKit)
        addFact(layout, area,
                Fact(QStringLiteral("Checking saved recovery kit…"), true, QStringLiteral("local-kit-checking")));
    // With a verified kit addSavedKit has already put this message beside its button. The second
    // test keeps it from appearing twice.
    if (in.localKitMessage && !verifiedSavedKit(state))
        addFact(layout, area, Fact(*in.localKitMessage, false, QStringLiteral("local-kit-warning")));
    if (const KitOperation *job = folderJob(state)) {
        if (QWidget *status = folderKitStatus(*job, state, controls, view, area))
            layout->addWidget(status);
    }
    // The line is left out when no scan result exists or the scan found no drives, since it would
    // have no drive to describe.
    if (in.recoveryUSB && !in.recoveryUSB->drives.isEmpty()) {
        addFact(layout, area,
                Fact(usbKitLine(state, view.pickedUSBDrive), true, QStringLiteral("recovery-usb-separate-state")));
    }
    addPatcherLines(layout, area, state, controls, view);
    if (const std::optional<Fact> line = incompleteKitLine(state)) {
        // With a package on offer the line stands alone, as the download button is already above
        // it. Without one it goes into a note that can open a link, because there is nothing to
        // press here.
        if (state.reviewedOffer())
            addFact(layout, area, *line);
        else
            layout->addWidget(PatcherCard::noPackageNote(
                in.assessment, *line, QStringLiteral("recovery-oclp-releases"),
                [controls = &controls](const QString &address) { controls->openLink(address); }, area));
    }
    // A kit can be incomplete although the files it does hold are intact. This chip says the
    // second part, which the "Incomplete" finding alone would hide.
    if (const std::optional<PreparationState::KitDestination> destination = state.kitDestination()) {
        const USBKitFinding &finding = destination->summary.kit;
        // The report is optional even for an incomplete kit, so it is tested before its state is
        // read.
        if (finding.kind == USBKitFinding::Kind::Incomplete && finding.report
            && finding.report->state == RecoveryKitState::Verified) {
            auto *verified = new StatusChip(QStringLiteral("Files verified"), Tone::Positive, area);
            verified->setObjectName(QStringLiteral("recovery-usb-files-verified"));
            layout->addWidget(verified, 0, Qt::AlignLeft);
        }
    }
    // Any running kit job counts, not just a save into a folder. During another kind of job the
    // button is therefore disabled but doesn't read "Saving…".
    const bool savingKit = in.kitOperation && in.kitOperation->isRunning();
    auto *save = new NativeButton(
        saveButtonTitle(state), NativeButton::Role::Secondary, QStringLiteral("planner-kit"),
        [controls = &controls] { controls->saveToFolder(); }, area);
    save->setEnabled(!savingKit);
    addButton(layout, save);

    layout->addWidget(new Divider(Qt::Horizontal, area));
    addPlanCopies(layout, area, state, controls, view);
    layout->addWidget(new Divider(Qt::Horizontal, area));
    layout->addWidget(ConnectedUSBSection::section(state, controls, view, area));
    (new ScrollJumpAnchor(area))->setRequest(PreparationState::anchor(view, QStringLiteral("recovery")));
    return area;
}

} // namespace corbelan::RecoveryArea
