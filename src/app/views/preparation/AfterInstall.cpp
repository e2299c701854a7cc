/*
 * Builds the sections that deal with a Mac that already runs its target, an upgrade through Apple,
 * and the time after installation. The builders read a PreparationInputs snapshot once, so a
 * changed input or an opened disclosure shows only when the function runs again. What has to
 * survive such a rebuild, the open disclosures and the answer to a kit click, lives in
 * PreparationViewState. Clicks go out through PreparationControls, which the buttons keep by
 * pointer. Control identifiers are plain strings, and one of them also links a click to the answer
 * line drawn for it.
 */
#include "views/preparation/AfterInstall.h"

#include "compat/plan/InstallationGuide.h"
#include "design/DisclosureButton.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/ScrollAnchors.h"
#include "design/SectionHeading.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/PreflightModel.h"
#include "views/common/OfficialLinks.h"
#include "views/common/PaneLayout.h"
#include "views/common/PreflightWidgets.h"
#include "views/common/TargetTitle.h"
#include "views/preparation/OpenCoreGuidance.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan::AfterInstall {

namespace {

// Both status glyphs in this file use this size, and kTechnicalIndent depends on it.
constexpr int kGlyphSize = 20;
constexpr int kColumnSpacing = 8;
constexpr int kCardPadding = 16;
constexpr int kCardRowSpacing = 12;
constexpr int kCardTextSpacing = 6;
constexpr int kActionSpacing = 16;
// Equals kGlyphSize + kCardRowSpacing, 20 + 12 = 32, so the technical part starts at the same left
// edge as the texts beside the glyph. Change it together with those two.
constexpr int kTechnicalIndent = 32;

// The patcher reading describes the Mac the app runs on. For a hand-entered Mac it says nothing
// about the destination, so it must not count there even when a reading exists.
bool patcherInstalledHere(const PreparationInputs &in)
{
    return !in.manual && in.patcher && in.patcher->isInstalled();
}

// Makes a click handler for a web address. The address is copied into the handler, but the
// controls are held by pointer, so they must outlive the widget that gets the handler.
std::function<void()> opening(const PreparationControls &controls, const QString &address)
{
    return [controls = &controls, address] { controls->openLink(address); };
}

// "Open Software Update", and below it what opening it answered when it could not.
void addSoftwareUpdateButton(QVBoxLayout *layout, const PreparationInputs &in, const PreparationControls &controls,
                             NativeButton::Role role, const QString &identifier, QWidget *parent)
{
    // The click returns nothing here. A failure comes back through in.softwareUpdateMessage and is
    // drawn by the next build of the section.
    layout->addWidget(new NativeButton(
                          QStringLiteral("Open Software Update"), role, identifier,
                          [controls = &controls] { controls->preflight().openSoftwareUpdate(); }, parent),
                      0, Qt::AlignLeft);
    // The answer's identifier derives from the button's, for example
    // "installed-open-software-update" gives "installed-open-software-update-answer", so the two
    // callers keep distinct names.
    if (in.softwareUpdateMessage)
        layout->addWidget(textLabel(*in.softwareUpdateMessage, Theme::Font::supporting(),
                                    Theme::Color::tone(Tone::Caution), parent, identifier + QStringLiteral("-answer")));
}

// Turns the choice of recoveryAction into a control, or nullptr when there is nothing to offer,
// which the caller must check. The two functions must stay in step: the optionals dereferenced
// below are filled only because recoveryAction tested them for the same inputs.
QWidget *actionButton(const PreparationInputs &in, const PreparationControls &controls, PreparationViewState &view,
                      QWidget *parent)
{
    // Read in the same way as in recoveryAction, so GetPatcher implies that this offer has a
    // value.
    const std::optional<PatcherDownloadOffer> offer = PreparationState(in).reviewedOffer();
    // There is no default branch, so a compiler that warns about unhandled enum values points here
    // when RecoveryAction grows.
    switch (recoveryAction(in)) {
    case RecoveryAction::OpenPatcher:
        return new NativeButton(
            QStringLiteral("Open OCLP"), NativeButton::Role::Primary, QStringLiteral("postinstall-open-oclp"),
            [controls = &controls] { controls->preflight().openInstalledPatcher(); }, parent);
    case RecoveryAction::OpenSavedInstaller:
        return new NativeButton(
            QStringLiteral("Open Saved OCLP Installer…"), NativeButton::Role::Secondary,
            QStringLiteral("postinstall-saved-pkg"), [controls = &controls] { controls->openSavedInstaller(); },
            parent);
    case RecoveryAction::OpenKit:
        // The folder is copied into the handler, so a later change of the inputs does not alter
        // what this link opens. Dereferencing kitFolder is valid because OpenKit is chosen only
        // when it is set.
        return new LinkButton(
            QStringLiteral("Open Recovery Kit"), LinkButton::Kind::Command, QStringLiteral("postinstall-offline-kit"),
            [controls = &controls, view = &view, folder = *in.kitFolder] {
                // The identifier and the folder must equal the pair that postInstallRecovery
                // passes to controlAnswerLine, or the answer to this click would not be matched to
                // its line.
                controls->openKitFolder(folder, QStringLiteral("postinstall-offline-kit"), folder, *view);
            },
            parent);
    case RecoveryAction::GetPatcher: {
        // The button stays in place during a download with another title and is disabled below, so
        // the row keeps its control and a second click cannot start another download.
        auto *control = new NativeButton(
            in.isDownloading() ? QStringLiteral("Downloading…") : QStringLiteral("Get OCLP"),
            NativeButton::Role::Secondary, QStringLiteral("postinstall-get-oclp"),
            [controls = &controls, offer = *offer] { controls->preflight().startDownload(offer); }, parent);
        control->setEnabled(!in.isDownloading());
        return control;
    }
    case RecoveryAction::None:
        break;
    }
    // Reached for None, and by the language also for a value outside the enum.
    return nullptr;
}

} // namespace

// A hand-entered Mac is judged without a patcher reading, even if one was taken, because that
// reading belongs to the Mac the app runs on and would skew the advice.
PostInstallAssessment postInstallResult(const PreparationInputs &in)
{
    const CompatibilityAssessment &assessment = in.assessment;
    return PostInstallAdvisor::evaluate(assessment.requiresOpenCore(), assessment.currentOs, assessment.targetMajor,
                                        in.osBuild, in.manual ? std::nullopt : in.patcher);
}

// The sentence is built in stages and ends where the knowledge ends: version alone, version and
// build, then the comparison with the running build. With version 2.1.0, recorded build 24A335 and
// running build 24B83 it reads "Root patches recorded by OCLP 2.1.0 for build 24A335; this Mac now
// runs build 24B83."
std::optional<QString> rootPatchSummary(const PreparationInputs &in)
{
    if (in.manual || !in.patcher || !in.patcher->rootPatchVersion)
        return std::nullopt;
    const QString prefix = QStringLiteral("Root patches recorded by OCLP ")
                           + OpenCoreGuidance::withoutVersionPrefix(*in.patcher->rootPatchVersion);
    const std::optional<QString> build = in.patcher->rootPatchBuild();
    // A record without a build still names the version, but there is nothing to compare.
    if (!build)
        return prefix + QStringLiteral(".");
    const QString forBuild = prefix + QStringLiteral(" for build ") + *build;
    const std::optional<bool> match = in.patcher->rootPatchesMatch(in.osBuild);
    // No value means the builds could not be compared. That is not a mismatch, so the text names
    // the recorded build and makes no statement about the running one.
    if (!match)
        return forBuild + QStringLiteral(".");
    if (*match)
        return forBuild + QStringLiteral(", the build this Mac is running.");
    // The fallback word keeps the sentence whole if osBuild is empty.
    return forBuild + QStringLiteral("; this Mac now runs build ") + in.osBuild.value_or(QStringLiteral("unknown"))
           + QStringLiteral(".");
}

// The order runs from what is already in place to what must still be fetched: an installed
// patcher, a saved package, a kit folder, then a download. Moving GetPatcher up would offer a
// download although a local copy is at hand.
RecoveryAction recoveryAction(const PreparationInputs &in)
{
    if (patcherInstalledHere(in))
        return RecoveryAction::OpenPatcher;
    const std::optional<PatcherDownloadOffer> offer = PreparationState(in).reviewedOffer();
    // A saved package counts only together with a reviewed offer. Without the offer the search
    // goes on to the kit folder.
    if (offer && in.hasSavedPackage)
        return RecoveryAction::OpenSavedInstaller;
    if (in.kitFolder)
        return RecoveryAction::OpenKit;
    // A download is not proposed for a hand-entered Mac, while a saved installer or a kit folder
    // is still offered for one. Without an offer there would be nothing to pass to startDownload.
    if (offer && !in.manual)
        return RecoveryAction::GetPatcher;
    return RecoveryAction::None;
}

// The hand-entered case changes both the wording and the control, since the app has no reading of
// that Mac and cannot open Software Update on it.
QWidget *alreadySupportedMac(const PreparationInputs &in, const PreparationControls &controls, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("installed-supported"));
    auto *layout = stacked(section, Theme::Space::m);
    auto *row = rowLayout(kColumnSpacing);
    row->addWidget(new StatusGlyph(GlyphMark::Check, Tone::Positive, kGlyphSize, section), 0, Qt::AlignTop);
    // For a hand-entered Mac the installed version is what the user stated, so the heading says
    // "reported installed" and does not claim a detected fact.
    row->addWidget(headingLabel(targetTitle(in.assessment) + QStringLiteral(" is ")
                                    + (in.manual ? QStringLiteral("reported installed on the destination")
                                                 : QStringLiteral("already installed")),
                                Theme::Font::rowTitle(), section),
                   1);
    layout->addLayout(row);
    // Opening Software Update here would act on the wrong Mac, so a hand-entered destination gets
    // Apple's instructions as a link.
    if (in.manual)
        layout->addWidget(new LinkButton(QStringLiteral("Update on Destination Mac"), LinkButton::Kind::External,
                                         QStringLiteral("installed-remote-update-guide"),
                                         opening(controls, QString::fromLatin1(OfficialLinks::appleUpdate)), section),
                          0, Qt::AlignLeft);
    else
        addSoftwareUpdateButton(layout, in, controls, NativeButton::Role::Secondary,
                                QStringLiteral("installed-open-software-update"), section);
    return section;
}

// Both cases lead to Software Update: a hand-entered destination gets Apple's steps to follow
// there, this Mac gets a button that opens it. The USB check and the plan sharing below are the
// same for both.
QWidget *directAppleUpgrade(const PreparationInputs &in, const PreparationControls &controls, QWidget *parent)
{
    const CompatibilityAssessment &assessment = in.assessment;
    const bool manual = in.manual;
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("installation-apple-upgrade"));
    auto *layout = stacked(section, Theme::Space::s);
    // A missing model identifier shows as "unconfirmed", so the destination line is never left
    // blank.
    layout->addWidget(new SectionHeading(QStringLiteral("Upgrade with Apple"),
                                         QStringLiteral("Destination: ")
                                             + assessment.modelId.value_or(QStringLiteral("unconfirmed"))
                                             + QStringLiteral(" · ") + targetTitle(assessment),
                                         section));
    layout->addWidget(textLabel(manual ? QStringLiteral("Open Software Update on the destination Mac. It checks what "
                                                        "Apple offers for that Mac.")
                                       : QStringLiteral("Software Update checks the compatible versions Apple offers. "
                                                        "A USB is optional."),
                                Theme::Font::body(), Theme::Color::text, section));
    if (manual)
        layout->addWidget(new NativeButton(QStringLiteral("Apple’s Software Update Steps ↗"),
                                           NativeButton::Role::Primary,
                                           QStringLiteral("installation-apple-destination"),
                                           opening(controls, QString::fromLatin1(OfficialLinks::appleUpdate)), section),
                          0, Qt::AlignLeft);
    else
        addSoftwareUpdateButton(layout, in, controls, NativeButton::Role::Primary,
                                QStringLiteral("installation-apple-update"), section);
    layout->addWidget(textLabel(QStringLiteral("Keep a restorable backup. Select ") + targetTitle(assessment)
                                    + QStringLiteral(" if offered; review the choice before confirming installation."),
                                Theme::Font::supporting(), Theme::Color::secondaryText, section));
    // The reviewed offer is taken when the link is built and handed on as an optional, so the
    // check can be started without one as well.
    auto *checkLink = new LinkButton(
        in.verifyingRecoveryUSB ? QStringLiteral("Checking…") : QStringLiteral("Check an Existing Installer USB"),
        LinkButton::Kind::Command, QStringLiteral("installation-check-existing"),
        [controls = &controls, offer = PreparationState(in).reviewedOffer()] {
            controls->preflight().verifyRecoveryUSB(offer);
        },
        section);
    // Disabled while a check runs, so that a second one cannot be started from here.
    checkLink->setEnabled(!in.verifyingRecoveryUSB);
    layout->addWidget(checkLink, 0, Qt::AlignLeft);
    layout->addWidget(controls.sharePlanButton(section), 0, Qt::AlignLeft);
    return section;
}

// Adds its content in steps and returns early twice: with the disclosure closed only the button
// exists, and for a target without OpenCore only the general guide text follows. The view and the
// controls are captured by reference and pointer, so both must outlive the section.
QWidget *afterInstallation(const PreparationInputs &in, PreparationViewState &view, const PreparationControls &controls,
                           QWidget *parent, bool offlineShownAbove)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("installation-after"));
    auto *layout = stacked(section, Theme::Space::s);
    auto *disclosure = new DisclosureButton(QStringLiteral("After macOS is installed"), view.afterInstallExpanded,
                                            QStringLiteral("installation-after-details"), section);
    // The new state is stored before viewChanged is called, because a rebuild reads the flag from
    // the view. The disclosure is also the context object, so the connection ends with it.
    QObject::connect(disclosure, &DisclosureButton::toggled, disclosure, [&view, controls = &controls](bool expanded) {
        view.afterInstallExpanded = expanded;
        controls->viewChanged();
    });
    layout->addWidget(disclosure, 0, Qt::AlignLeft);
    // The details are not created at all while closed, instead of being created and hidden.
    if (!view.afterInstallExpanded)
        return section;
    layout->addWidget(textLabel(InstallationGuide::shared().route(in.guideKey).after, Theme::Font::body(),
                                Theme::Color::text, section));
    // What follows concerns OCLP and root patches, which a target without OpenCore does not need.
    if (!in.assessment.requiresOpenCore())
        return section;
    layout->addWidget(
        makeFactLabel(Fact(QStringLiteral("Graphics or Wi-Fi may need OCLP post-install root patches "
                                          "for this destination. Exact-build downloads may need internet."),
                           false, QStringLiteral("installation-root-patch-note"), Tone::Caution),
                      section));
    // One copy of the notes and their confirmation on the page.
    if (!offlineShownAbove)
        layout->addWidget(OpenCoreGuidance::offlineRecoveryDetails(in, view, controls, section));
    layout->addWidget(new LinkButton(QStringLiteral("Dortania · Post-Installation"), LinkButton::Kind::External,
                                     QStringLiteral("installation-post-guide"),
                                     opening(controls, QString::fromLatin1(OfficialLinks::oclpPostInstall)), section),
                      0, Qt::AlignLeft);
    return section;
}

// Puts the advisor's headline and explanation, the root-patch record, one action and the guide
// link on a card, with technical details behind a disclosure. The action comes from recoveryAction
// and not from the advice, so the two are decided separately.
QWidget *postInstallRecovery(const PreparationInputs &in, PreparationViewState &view,
                             const PreparationControls &controls, QWidget *parent)
{
    const PostInstallAssessment advice = postInstallResult(in);
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("postinstall"));
    auto *layout = stacked(section, kColumnSpacing);
    layout->addWidget(new SectionHeading(in.manual ? QStringLiteral("Restore what macOS needs on that Mac")
                                                   : QStringLiteral("Restore what macOS needs on this Mac"),
                                         std::nullopt, section));

    auto *content = new QWidget;
    auto *column = stacked(content, kColumnSpacing, QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding));
    auto *row = rowLayout(kCardRowSpacing);
    // Only this advice earns the green check. Any other next action gets the neutral info glyph,
    // since something may still have to be done.
    const bool checkFeatures = advice.action == PostInstallNextAction::CheckHardwareFeatures;
    row->addWidget(new StatusGlyph(checkFeatures ? GlyphMark::Check : GlyphMark::Info,
                                   checkFeatures ? Tone::Positive : Tone::Info, kGlyphSize, content),
                   0, Qt::AlignTop);
    auto *texts = new QWidget(content);
    auto *textColumn = stacked(texts, kCardTextSpacing);
    textColumn->addWidget(
        headingLabel(advice.headline, Theme::Font::rowTitle(), texts, QStringLiteral("postinstall-headline")));
    textColumn->addWidget(
        makeFactLabel(Fact(advice.explanation, false, QStringLiteral("postinstall-guidance")), texts));
    // The line is left out when there is no record, so the card shows no empty row.
    if (const std::optional<QString> summary = rootPatchSummary(in))
        textColumn->addWidget(
            makeFactLabel(Fact(*summary, true, QStringLiteral("postinstall-rootpatch-summary")), texts));
    auto *actionsRow = rowLayout(kActionSpacing);
    // With RecoveryAction::None there is no button and the guide link becomes the first item of
    // the row.
    if (QWidget *action = actionButton(in, controls, view, texts))
        actionsRow->addWidget(action, 0, Qt::AlignVCenter);
    actionsRow->addWidget(new LinkButton(QStringLiteral("Dortania: Post-Install Patches"), LinkButton::Kind::External,
                                         QStringLiteral("postinstall-guide"),
                                         opening(controls, QString::fromLatin1(OfficialLinks::oclpPostInstall)), texts),
                          0, Qt::AlignVCenter);
    actionsRow->addStretch(1);
    textColumn->addLayout(actionsRow);
    // Uses the identifier and folder of the "Open Recovery Kit" link in actionButton. Without a
    // kit folder an empty string is looked up, and a null result adds nothing.
    if (QWidget *answer = controlAnswerLine(view.answer, QStringLiteral("postinstall-offline-kit"),
                                            in.kitFolder.value_or(QString()), texts))
        textColumn->addWidget(answer);
    row->addWidget(texts, 1);
    column->addLayout(row);

    // The spacer moves the disclosure under the texts, past the width of the glyph and its gap.
    auto *indented = rowLayout(0);
    indented->addSpacing(kTechnicalIndent);
    auto *disclosure = new DisclosureButton(QStringLiteral("Technical Details"), view.oclpDetailsExpanded,
                                            QStringLiteral("postinstall-technical"), content);
    // Works like the disclosure in afterInstallation but keeps its own flag, so the two open and
    // close independently.
    QObject::connect(disclosure, &DisclosureButton::toggled, disclosure, [&view, controls = &controls](bool expanded) {
        view.oclpDetailsExpanded = expanded;
        controls->viewChanged();
    });
    indented->addWidget(disclosure, 0, Qt::AlignLeft);
    indented->addStretch(1);
    column->addLayout(indented);
    if (view.oclpDetailsExpanded) {
        auto *technical = new QWidget(content);
        technical->setObjectName(QStringLiteral("postinstall-technical-content"));
        // The left margin repeats the indent of the disclosure row, so the details line up with
        // their button.
        auto *technicalColumn = stacked(technical, kCardTextSpacing, QMargins(kTechnicalIndent, 0, 0, 0));
        technicalColumn->addWidget(OpenCoreGuidance::patcherDetail(in, controls, technical));
        technicalColumn->addWidget(makeFactLabel(
            Fact(QStringLiteral("Matching root-patch records show what OCLP applied. They don’t test Wi-Fi, graphics, "
                                "sleep or startup, and opening OCLP doesn’t apply anything."),
                 true),
            technical));
        column->addWidget(technical);
    }
    // The card, not the section, is the scroll target, so a jump skips the section heading above
    // it.
    SurfacePanel *card = groupedSurface(content, section);
    // A jump to the patcher lands on this card.
    (new ScrollJumpAnchor(card))->setRequest(PreparationState::anchor(view, QStringLiteral("patcher")));
    layout->addWidget(card);
    return section;
}

} // namespace corbelan::AfterInstall
