/*
 * Turns the preparation state into the wording, facts and controls that take someone from an
 * installer USB, through adding OpenCore in OCLP, to installing macOS. Small functions without
 * widgets reduce PreparationInputs or PreparationState to a choice (Handoff, PatcherAccess) or to
 * text and Fact lists, and the widget builders switch on those results and lay them out. Widgets
 * show the state as it was when they were built: a press writes to PreparationViewState or goes
 * through PreparationControls, and where what is shown depends on it, viewChanged() follows the
 * write. Callbacks hold the controls and the view state by pointer or reference, so both must
 * outlive the returned widgets.
 */
#include "views/preparation/OpenCoreGuidance.h"

#include "compat/plan/InstallationGuide.h"
#include "design/DisclosureButton.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/NativeCheckbox.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/PreflightModel.h"
#include "platform/SystemNames.h"
#include "views/common/DateText.h"
#include "views/common/OfficialLinks.h"
#include "views/common/PaneLayout.h"
#include "views/preparation/InstallerReadiness.h"
#include "views/preparation/PatcherCard.h"
#include "views/preparation/RouteMap.h"

#include <QVBoxLayout>

namespace corbelan::OpenCoreGuidance {

namespace {

// The patcher project's documentation site; the kit's START HERE guide links to the same host.
const QString kDocumentationSite = QStringLiteral("https://dortania.github.io");
// Both paths start with a slash because they are appended to the site address with no separator.
const QString kBuildGuidePath = QStringLiteral("/OpenCore-Legacy-Patcher/BUILD.html");
const QString kPackagesPath =
    QStringLiteral("/OpenCore-Legacy-Patcher/POST-INSTALL.html#packages-requiring-networking");
constexpr int kStepSpacing = 7;

// The handoff choice, the eyebrow and the OCLP steps read the flag through this one helper, so
// they cannot disagree about whether the installer exists.
bool installerFound(const PreparationState &state)
{
    return state.usbProgress().installerFound;
}

// An empty result means no drive is followed, which differs from a followed drive whose finding
// says OpenCore is absent. Callers must test the optional before reading kind or model.
std::optional<USBOpenCoreFinding> followedOpenCore(const PreparationState &state)
{
    const std::optional<RecoveryUSBSummary> followed = state.followedUSB();
    return followed ? std::optional<USBOpenCoreFinding>(followed->openCore) : std::nullopt;
}

// The identifier may be left empty for text that nothing needs to look up by name.
ThemedLabel *wrapped(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent,
                     const QString &identifier = {})
{
    return textLabel(text, font, color, parent, identifier);
}

// Left alignment keeps a button or link at its own width. Wrapped labels are added to the layout
// directly instead, so that they get the full column width to break lines in.
void addLeading(QVBoxLayout *layout, QWidget *widget)
{
    layout->addWidget(widget, 0, Qt::AlignLeft);
}

// A confirmation whose state is the stored key equalling the current one: switching it on
// stores the current key, switching it off clears the stored one.
using ReviewSetter = void (PreparationControls::*)(const std::optional<QString> &key) const;

// The tick is derived by comparing keys, not stored as a flag. With "A" stored and "B" current the
// box starts unticked, so a changed review key voids an earlier confirmation without a separate
// reset; nothing stored also gives an unticked box. The setter is a member pointer so that the
// OCLP steps and the offline notes can share this code while storing their answers separately.
NativeCheckbox *reviewToggle(const QString &title, const QString &identifier, const std::optional<QString> &stored,
                             const QString &currentKey, const PreparationControls &controls, ReviewSetter set,
                             QWidget *parent)
{
    auto *box = new NativeCheckbox(title, stored && *stored == currentKey, identifier, parent);
    // The key is copied, so a click confirms the key this box was built for. The setter runs
    // before viewChanged(), so that whatever reacts to the change already finds the new value.
    // With the box as context object, the connection ends when the box is destroyed.
    QObject::connect(box, &NativeCheckbox::toggled, box, [controls = &controls, set, currentKey](bool on) {
        (controls->*set)(on ? std::optional<QString>(currentKey) : std::nullopt);
        controls->viewChanged();
    });
    return box;
}

// The address is copied into the callback because callers pass temporaries, such as the site
// joined to a path, that are gone by the time the link is pressed.
std::function<void()> opening(const PreparationControls &controls, const QString &address)
{
    return [controls = &controls, address] { controls->openLink(address); };
}

} // namespace

// Picks the step to offer next. Both later steps require the installer files, so without them the
// answer is Prepare whatever the state says about OpenCore.
Handoff handoff(const PreparationState &state)
{
    // This test must come before the plain installer test below: that one is also true here and
    // would send the person to Install while OpenCore is still to be added.
    if (installerFound(state) && state.addOpenCoreFirst())
        return Handoff::AddOpenCore;
    if (installerFound(state))
        return Handoff::Install;
    return Handoff::Prepare;
}

// The compact wording applies once the installer is found; before that both layouts show the same
// heading.
QString eyebrow(bool found, bool compact)
{
    if (!found)
        return QStringLiteral("Prepare your installer");
    return compact ? QStringLiteral("USB preparation") : QStringLiteral("Your next step");
}

// Gives the sentence under the next-step button. The kind is passed in rather than worked out
// again, so callers should pass the result of handoff() for the same state. Prepare has no status
// and yields an empty string.
QString handoffStatus(const PreparationState &state, Handoff kind)
{
    const std::optional<USBOpenCoreFinding> openCore = followedOpenCore(state);
    switch (kind) {
    case Handoff::AddOpenCore:
        // Names both models so the mismatch is visible. With OpenCore built for iMac14,2 and an
        // assessment for MacBookPro11,1, the text says it was built for iMac14,2 and asks for a
        // rebuild for MacBookPro11,1. An assessment without a model falls back to "the destination
        // Mac".
        if (openCore && openCore->kind == USBOpenCoreFinding::Kind::BuiltForAnotherMac)
            return QStringLiteral("Installer files found, but OpenCore on this USB was built for ") + openCore->model
                   + QStringLiteral(". Rebuild it in OCLP for ")
                   + state.inputs().assessment.modelId.value_or(QStringLiteral("the destination Mac"))
                   + QStringLiteral(".");
        return QStringLiteral("Installer files found. This Mac also needs OpenCore on the USB’s EFI partition before "
                              "it can start the installer.");
    case Handoff::Install:
        // The plain wording covers Macs that need no OpenCore and drives where it was read as
        // Found. What remains is a Mac that needs OpenCore without such a finding, including when
        // no drive is followed, so the other text rests on the person's confirmation and says that
        // it could not be read.
        if (!state.needsOpenCore() || (openCore && openCore->kind == USBOpenCoreFinding::Kind::Found))
            return QStringLiteral("Installer files found. Startup has not been tested on the destination Mac.");
        return QStringLiteral(
            "Installer files found. You confirmed OpenCore was added in OCLP; Tessary couldn’t read it on the USB.");
    case Handoff::Prepare:
        break;
    }
    return {};
}

// The cases are ordered by how little is left to do: open the installed patcher, install the saved
// package, or get a package first.
PatcherAccess patcherAccess(const PreparationInputs &in)
{
    // OpenCore is built in the patcher on this Mac, also for a Mac entered by hand.
    if (in.patcher && in.patcher->isInstalled())
        return PatcherAccess::OpenInstalled;
    // A saved package counts only together with a reviewed offer. If the file is there but the
    // state has no offer, the result is GetPackageFirst.
    if (PreparationState(in).reviewedOffer() && in.hasSavedPackage)
        return PatcherAccess::InstallSavedPackage;
    return PatcherAccess::GetPackageFirst;
}

// Removes a single leading v or V, so "v2.1.0" becomes "2.1.0" while "2.1.0" and an empty string
// come back unchanged. This keeps the prefix out of sentences that already say "OCLP".
QString withoutVersionPrefix(const QString &version)
{
    if (version.startsWith(QLatin1Char('v')) || version.startsWith(QLatin1Char('V')))
        return version.mid(1);
    return version;
}

std::optional<QString> rootPatchLine(const PatcherStatus &patcher, const std::optional<QString> &osVersion,
                                     const std::optional<QString> &osBuild)
{
    if (!patcher.rootPatchVersion)
        return std::nullopt;
    const QString version = withoutVersionPrefix(*patcher.rootPatchVersion);
    QString detail;
    // The separate build is preferred. If none can be had, the recorded OS text is shown as it
    // stands, and "an unknown build" stands in when that is missing too.
    if (const std::optional<QString> build = patcher.rootPatchBuild()) {
        detail = QStringLiteral("build ") + *build;
        if (const std::optional<QString> darwin = patcher.rootPatchDarwin())
            detail += QStringLiteral(" (Darwin ") + *darwin + QStringLiteral(")");
    } else {
        detail = patcher.rootPatchOS.value_or(QStringLiteral("an unknown build"));
    }
    // Either part may be missing, so the pieces are collected and joined later; that way one
    // missing value leaves no stray comma.
    QStringList host;
    if (osVersion)
        host << QStringLiteral("macOS ") + *osVersion;
    if (osBuild)
        host << QStringLiteral("build ") + *osBuild;
    const QString text = QStringLiteral("Root patches from OCLP ") + version + QStringLiteral(" for ") + detail;
    // There are three outcomes: empty means no verdict, true the same build, false a different
    // one. The emptiness check has to come first, because dereferencing an empty optional is
    // undefined, and testing the optional alone would treat false as a match.
    const std::optional<bool> match = patcher.rootPatchesMatch(osBuild);
    if (!match)
        return text + QStringLiteral(".");
    if (*match)
        return text + QStringLiteral(". This Mac runs the same build")
               + (host.isEmpty() ? QString()
                                 : QStringLiteral(" (") + host.join(QStringLiteral(", ")) + QStringLiteral(")"))
               + QStringLiteral(".");
    // With no host version or build to name, the sentence still has to say that the builds differ,
    // hence the fallback phrase.
    return text + QStringLiteral(". This Mac runs ")
           + (host.isEmpty() ? QStringLiteral("a different build") : host.join(QStringLiteral(", ")))
           + QStringLiteral("; OCLP will need to patch again.");
}

// Lists the facts about the package on offer, in display order: the release, the prerelease
// warning, then the notes for a Mac entered by hand. The list is empty when there is no offer and
// OpenCore is not needed, so a Mac that does not use this route gets no message about a missing
// download.
QList<Fact> offerFacts(const PreparationInputs &in)
{
    const PreparationState state(in);
    const CompatibilityAssessment &assessment = in.assessment;
    const bool manual = in.manual;
    QList<Fact> facts;
    if (const std::optional<PatcherDownloadOffer> offer = state.reviewedOffer()) {
        const bool stable = offer->channel == QLatin1String("stable");
        facts << Fact(offer->version + QStringLiteral(" — ")
                          + (stable ? QStringLiteral("stable release") : QStringLiteral("prerelease"))
                          + QStringLiteral(", published ") + DateText::medium(offer->publishedAt) + QStringLiteral("."),
                      true, QStringLiteral("patcher-release"));
        if (offer->channel == QLatin1String("prerelease"))
            facts << Fact(
                QStringLiteral("Dortania warns this prerelease can cause instability, crashes and data loss."), true);
        // The patcher runs on this Mac but must build for another, so the target model has to be
        // chosen by hand in its settings. The second note keeps an OCLP installed here from being
        // read as a fact about that other Mac.
        if (manual) {
            facts << Fact(QStringLiteral("You're preparing for ")
                              + assessment.modelId.value_or(QStringLiteral("another Mac"))
                              + QStringLiteral(" using THIS Mac. In OCLP Settings, select that target model before "
                                               "Build and Install OpenCore. Host settings are not proof of the "
                                               "destination's configuration."),
                          true, QStringLiteral("patcher-manual-target"));
            if (in.patcher && in.patcher->isInstalled())
                facts << Fact(QStringLiteral("OCLP is available on this Mac. Its installed state does not describe the "
                                             "Mac you entered."),
                              true);
        }
    } else if (state.needsOpenCore()) {
        facts << Fact(QStringLiteral("No OCLP download is offered for this Mac and version."), true);
    }
    return facts;
}

// Lists what is known about the patcher on the Mac running the app, followed by the result of the
// release check.
QList<Fact> thisMacFacts(const PreparationInputs &in)
{
    QList<Fact> facts;
    // This Mac's patcher says nothing about a Mac entered by hand.
    if (!in.manual && in.patcher) {
        const PatcherStatus &patcher = *in.patcher;
        // The version falls back from the installed version to the app's own version, and then to
        // an empty string.
        if (patcher.isInstalled())
            facts << Fact(QStringLiteral("Installed on this Mac: OCLP ")
                              + patcher.installedVersion.value_or(patcher.appVersion.value_or(QString()))
                              + QStringLiteral("."),
                          true, QStringLiteral("patcher-installed"));
        // bootedVersion is dereferenced without its own check, so this relies on
        // isBootedThroughOpenCore() being true only when a version is present. The model is
        // optional and its bracketed part is dropped when absent.
        if (patcher.isBootedThroughOpenCore())
            facts << Fact(QStringLiteral("This Mac started up through OpenCore built by OCLP ") + *patcher.bootedVersion
                              + (patcher.bootedModel
                                     ? QStringLiteral(" (as ") + *patcher.bootedModel + QStringLiteral(")")
                                     : QString())
                              + QStringLiteral("."),
                          true);
        // A recorded patch is reported however the Mac started. Its absence is worth a line only
        // on a Mac started through OpenCore; elsewhere nothing is said.
        if (const std::optional<QString> line = rootPatchLine(patcher, in.osVersion, in.osBuild))
            facts << Fact(*line, false, QStringLiteral("patcher-rootpatch"));
        else if (patcher.isBootedThroughOpenCore())
            facts << Fact(QStringLiteral("No OCLP root patches are recorded on this system."), true,
                          QStringLiteral("patcher-rootpatch"));
    }
    // This sits outside the check for a Mac entered by hand because it concerns the releases, not
    // this Mac, so it is shown in both cases.
    if (in.releaseCheck)
        facts << Fact(*in.releaseCheck, true, QStringLiteral("patcher-release-check"));
    return facts;
}

// Lays out the OpenCore step in the order it is carried out: reach OCLP, pick the target model if
// needed, build, install to the USB, confirm. patcherAccess() changes just the first part; the
// instructions below are the same for each way of reaching the patcher. The section gets no object
// name here, leaving the caller to set one.
QWidget *beginnerOpenCore(const PreparationInputs &in, const PreparationControls &controls, QWidget *parent)
{
    const PreparationState state(in);
    const bool found = installerFound(state);
    auto *section = new QWidget(parent);
    auto *layout = stacked(section, Theme::Space::s);

    switch (patcherAccess(in)) {
    case PatcherAccess::OpenInstalled: {
        auto *open = new NativeButton(
            QStringLiteral("Open OCLP"), NativeButton::Role::Primary, QStringLiteral("opencore-open-oclp"),
            [controls = &controls] { controls->preflight().openInstalledPatcher(); }, section);
        // OpenCore goes onto the USB after the installer has been created, so the button stays
        // visible but disabled until the installer files are found.
        open->setEnabled(found);
        addLeading(layout, open);
        break;
    }
    case PatcherAccess::InstallSavedPackage:
        addLeading(layout,
                   new NativeButton(
                       QStringLiteral("Install OCLP…"), NativeButton::Role::Primary, QStringLiteral("patcher-open"),
                       [controls = &controls] { controls->openSavedInstaller(); }, section));
        break;
    case PatcherAccess::GetPackageFirst:
        // The download card exists only with a reviewed offer, so the text may point to it in this
        // branch alone. The break skips the release page link, which belongs to the case without
        // an offer.
        if (state.reviewedOffer()) {
            layout->addWidget(wrapped(
                QStringLiteral(
                    "Get the verified OCLP package using the download card above, then install it before this step."),
                Theme::Font::body(), Theme::Color::text, section));
            break;
        }
        // Without a reviewed package there is no download card to point to: say why.
        layout->addWidget(wrapped(in.assessment.patcherPackageUnreviewed()
                                      ? QStringLiteral("No reviewed OCLP package is included in this version of "
                                                       "Tessary. Get OCLP from its official release page, then install "
                                                       "it before this step.")
                                      : PatcherCard::noPackageReason(in.assessment),
                                  Theme::Font::body(), Theme::Color::text, section,
                                  QStringLiteral("opencore-get-oclp-official")));
        addLeading(layout,
                   new LinkButton(QStringLiteral("OCLP Releases on GitHub"), LinkButton::Kind::External,
                                  QStringLiteral("opencore-oclp-releases"),
                                  opening(controls, QString::fromLatin1(OfficialLinks::oclpReleases)), section));
        break;
    }
    layout->addWidget(wrapped(QStringLiteral("OpenCore helps your older Mac start the installer. Add it to the USB’s "
                                             "EFI partition after creating the installer."),
                              Theme::Font::body(), Theme::Color::text, section));
    if (in.manual)
        layout->addWidget(makeFactLabel(Fact(QStringLiteral("In OCLP Settings, select destination ")
                                                 + in.assessment.modelId.value_or(QStringLiteral("model"))
                                                 + QStringLiteral(" before building."),
                                             false, QStringLiteral("patcher-manual-target"), Tone::Info),
                                        section));

    // The steps sit in a widget of their own so they can be found by name as a group and keep a
    // spacing separate from the rest of the section.
    auto *steps = new QWidget(section);
    steps->setObjectName(QStringLiteral("opencore-instructions"));
    auto *stepsLayout = stacked(steps, kStepSpacing);
    stepsLayout->addWidget(RouteMap::workflowLine(QStringLiteral("hammer.fill"),
                                                  QStringLiteral("Build and Install OpenCore → Build"),
                                                  QStringLiteral("Wait for the build to finish."), steps));
    stepsLayout->addWidget(
        RouteMap::workflowLine(QStringLiteral("externaldrive"), QStringLiteral("Install OpenCore → Install to Disk"),
                               QStringLiteral("Select the external USB physical disk, not the internal disk."), steps));
    stepsLayout->addWidget(
        RouteMap::workflowLine(QStringLiteral("square.stack.3d.up"), QStringLiteral("Select that USB’s EFI partition"),
                               QStringLiteral("Not the installer data volume. Wait until OCLP finishes."), steps));
    layout->addWidget(steps);

    // The confirmation appears once there is an installer USB that OpenCore could have been added
    // to. It is tied to the review key, so it lapses when that key changes.
    if (found)
        addLeading(layout,
                   reviewToggle(QStringLiteral("I completed these steps in OCLP"),
                                QStringLiteral("opencore-handoff-reviewed"), in.handoffReviewedFor, state.reviewKey(),
                                controls, &PreparationControls::setHandoffReviewed, section));
    addLeading(layout, new LinkButton(QStringLiteral("Dortania’s illustrated guide"), LinkButton::Kind::External,
                                      QStringLiteral("opencore-official-guide"),
                                      opening(controls, kDocumentationSite + kBuildGuidePath), section));
    return section;
}

namespace {

// The handoff before the installer USB exists: make it or fetch the installer, or check one
// already made.
void addPrepareHandoff(QVBoxLayout *layout, const PreparationState &state, const PreparationViewState &view,
                       const PreparationControls &controls, QWidget *section)
{
    const PreparationInputs &in = state.inputs();
    const std::optional<LocalInstaller> host = hostInstallerOf(in);
    // An installer already on this Mac leads straight to choosing a USB, ahead of a download.
    // While a fetch is running it is passed over, and the download action's control is asked for
    // instead; that may be null, in which case no main button is added.
    if (host && !in.fetchingAppleInstaller) {
        addLeading(layout,
                   new NativeButton(
                       QStringLiteral("Next: Choose USB…"), NativeButton::Role::Primary,
                       QStringLiteral("installation-next-create"),
                       [controls = &controls, installer = *host] { controls->prepareAppleInstallerUSB(installer); },
                       section));
    } else if (QWidget *download =
                   InstallerReadiness::downloadActionControl(InstallationScene{state, view}, controls, section)) {
        addLeading(layout, download);
    }
    // Added whichever branch ran above, so progress has its place even when no main button is
    // shown.
    layout->addWidget(controls.appleInstallerProgress(section));
    // The offer is captured as it was when the button was built and may be empty, in which case
    // the check is started without one.
    auto *check = new NativeButton(
        in.verifyingRecoveryUSB ? QStringLiteral("Checking…") : QStringLiteral("Check Existing USB"),
        NativeButton::Role::Secondary, QStringLiteral("installation-check-existing"),
        [controls = &controls, offer = state.reviewedOffer()] { controls->preflight().verifyRecoveryUSB(offer); },
        section);
    // Disabled along with the changed label, so this button cannot start a second check while one
    // is running.
    check->setEnabled(!in.verifyingRecoveryUSB);
    addLeading(layout, check);
    layout->addWidget(wrapped(
        QStringLiteral("Connect a matching installer USB or prepare one below. File checks do not test startup."),
        Theme::Font::supporting(), Theme::Color::text, section));
}

} // namespace

// Builds the next-step panel: eyebrow, the part for the current Handoff, then the closing notes.
// The compact layout leaves out the large "Next" buttons for OpenCore and for installing. The view
// state is taken by non-const reference because the callbacks write to it long after this function
// has returned.
QWidget *installationHandoff(const PreparationInputs &in, PreparationViewState &view,
                             const PreparationControls &controls, QWidget *parent)
{
    const PreparationState state(in);
    const bool found = installerFound(state);
    const Handoff kind = handoff(state);
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("installation-handoff"));
    auto *layout = stacked(section, Theme::Space::s);
    layout->addWidget(wrapped(eyebrow(found, view.compact), Theme::Font::label(), Theme::Color::link, section,
                              QStringLiteral("installation-handoff-eyebrow")));

    // Kept as a std::function because both the preview link and the Install button take a copy. It
    // refers to the caller's view object and not to a local, so it stays usable after the function
    // returns.
    const std::function<void()> showGuide = [&view, controls = &controls] {
        view.showingInstallGuide = true;
        controls->viewChanged();
    };
    // This captures the function's locals by reference, so it may be called here during layout but
    // must not be stored in a widget; what the link keeps is its copy of showGuide.
    const auto previewLink = [&] {
        addLeading(layout,
                   new LinkButton(QStringLiteral("Preview installation instructions"), LinkButton::Kind::Command,
                                  QStringLiteral("installation-preview-guide"), showGuide, section));
    };
    switch (kind) {
    case Handoff::AddOpenCore: {
        if (!view.compact)
            addLeading(layout, new NativeButton(
                                   QStringLiteral("Next: Add OpenCore to USB"), NativeButton::Role::Primary,
                                   QStringLiteral("installation-next-opencore"),
                                   [&view, controls = &controls] {
                                       // The flag has to be set before viewChanged() is called,
                                       // otherwise the view would be refreshed with the steps
                                       // still hidden.
                                       view.showingOpenCoreSteps = true;
                                       controls->viewChanged();
                                   },
                                   section));
        layout->addWidget(wrapped(handoffStatus(state, kind), Theme::Font::supporting(), Theme::Color::text, section,
                                  QStringLiteral("installation-handoff-status")));
        // The compact layout has no button to open the steps with, so they are shown at once.
        // Otherwise they wait until showingOpenCoreSteps has been set by the button above.
        if (view.compact || view.showingOpenCoreSteps) {
            QWidget *steps = beginnerOpenCore(in, controls, section);
            steps->setObjectName(QStringLiteral("installation-opencore-steps"));
            layout->addWidget(steps);
        }
        previewLink();
        break;
    }
    // The main button already runs showGuide, the same action as the preview link, so that link is
    // not added for this step.
    case Handoff::Install:
        if (!view.compact)
            addLeading(layout, new NativeButton(QStringLiteral("Next: Install macOS"), NativeButton::Role::Primary,
                                                QStringLiteral("installation-next-install"), showGuide, section));
        layout->addWidget(wrapped(handoffStatus(state, kind), Theme::Font::supporting(), Theme::Color::text, section,
                                  QStringLiteral("installation-handoff-status")));
        break;
    case Handoff::Prepare:
        addPrepareHandoff(layout, state, view, controls, section);
        previewLink();
        break;
    }
    // Placed after the switch so that the note for a Mac entered by hand, and the backup reminder
    // after it, follow every step.
    if (in.manual)
        layout->addWidget(wrapped(InstallationGuide::shared().crossMac(), Theme::Font::supporting(), Theme::Color::text,
                                  section, QStringLiteral("installation-destination-handoff")));
    layout->addWidget(wrapped(QStringLiteral("Keep a restorable backup. Review compatibility before installing; "
                                             "erasing is a separate destructive choice."),
                              Theme::Font::supporting(), Theme::Color::secondaryText, section));
    return section;
}

// Describes what the kit holds and what may still need a connection. Root patches concern the
// OpenCore route, so other Macs get the kit line and nothing more.
QWidget *offlineRecoveryDetails(const PreparationInputs &in, PreparationViewState &view,
                                const PreparationControls &controls, QWidget *parent)
{
    const PreparationState state(in);
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("installation-offline"));
    auto *layout = stacked(section, Theme::Space::s);
    layout->addWidget(wrapped(QStringLiteral("Kit: START HERE, your plan, file checks, Tessary and the verified OCLP "
                                             "package when available."),
                              Theme::Font::supporting(), Theme::Color::text, section));
    if (!state.needsOpenCore())
        return section;
    // Either a saved package or a verified kit is enough to leave out the note about the missing
    // package. With neither, the offer decides between pointing to the card above and explaining
    // why there is none.
    if (!in.hasSavedPackage && !state.usbProgress().kitVerified) {
        if (state.reviewedOffer()) {
            layout->addWidget(makeFactLabel(Fact(QStringLiteral("The OCLP package isn’t in the kit yet. Get it in the "
                                                                "card above first."),
                                                 true, QStringLiteral("installation-oclp-missing-above")),
                                            section));
        } else {
            // Without a reviewed package the card above offers none to get: say why.
            layout->addWidget(PatcherCard::noPackageNote(
                in.assessment,
                Fact(QStringLiteral("The OCLP package isn’t in the kit. ")
                         + PatcherCard::noPackageReason(in.assessment),
                     true, QStringLiteral("installation-oclp-not-reviewed")),
                QStringLiteral("installation-oclp-releases"),
                [controls = &controls](const QString &address) { controls->openLink(address); }, section));
        }
    }
    layout->addWidget(makeFactLabel(Fact(QStringLiteral("Additional root-patch downloads may need internet. OCLP alone "
                                                        "does not guarantee offline patching."),
                                         false, QStringLiteral("installation-offline-limitation"), Tone::Caution),
                                    section));
    // The open state lives in the view state rather than in the button, so it is kept when these
    // widgets are built anew.
    auto *disclosure =
        new DisclosureButton(QStringLiteral("Prepare for recovery without Wi-Fi"), view.offlineDetailsExpanded,
                             QStringLiteral("installation-offline-details"), section);
    QObject::connect(disclosure, &DisclosureButton::toggled, disclosure, [&view, controls = &controls](bool expanded) {
        view.offlineDetailsExpanded = expanded;
        controls->viewChanged();
    });
    addLeading(layout, disclosure);
    // The details are created just while the disclosure is open, so toggling it shows nothing new
    // until the section is rebuilt after viewChanged().
    if (view.offlineDetailsExpanded) {
        layout->addWidget(wrapped(
            QStringLiteral("Before disconnecting, note the destination model, exact macOS version and build. In OCLP, "
                           "check Post-Install Root Patch for required packages; keep a tested Ethernet or tethered "
                           "connection available. Tessary does not download or verify KDK or MetallibSupportPkg."),
            Theme::Font::body(), Theme::Color::text, section));
        layout->addWidget(
            wrapped(QStringLiteral(
                        "Sequoia or newer with Ivy Bridge, Haswell or NVIDIA Kepler graphics may need an exact-build "
                        "MetallibSupportPkg. AMD Legacy GCN on Ventura or newer may need a KDK. Use Dortania’s "
                        "model/GPU table and package links; don’t guess from the Mac’s year."),
                    Theme::Font::supporting(), Theme::Color::text, section));
        addLeading(layout, new LinkButton(QStringLiteral("Required packages & official download links"),
                                          LinkButton::Kind::External, QStringLiteral("installation-patch-packages"),
                                          opening(controls, kDocumentationSite + kPackagesPath), section));
    }
    // It stands outside the disclosure, so it can be seen and changed while the details are
    // closed. It uses the same review key as the OCLP confirmation but its own stored value, so
    // ticking one leaves the other alone.
    addLeading(layout, reviewToggle(QStringLiteral("I reviewed patch downloads and have a recovery connection"),
                                    QStringLiteral("installation-offline-reviewed"), in.offlineReviewedFor,
                                    state.reviewKey(), controls, &PreparationControls::setOfflineReviewed, section));
    return section;
}

// Stacks the offer's facts, the download state, the facts about this Mac and a row of links. The
// facts about this Mac come before the early return, so they appear even when there is no offer.
QWidget *patcherDetail(const PreparationInputs &in, const PreparationControls &controls, QWidget *parent)
{
    const PreparationState state(in);
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("patcher-detail"));
    auto *layout = stacked(section, Theme::Space::xs);
    for (const Fact &fact : offerFacts(in))
        layout->addWidget(makeFactLabel(fact, section));
    const std::optional<PatcherDownloadOffer> offer = state.reviewedOffer();
    if (offer)
        layout->addWidget(PatcherCard::downloadState(*offer, in.savedPackage, in.download, in.downloadVersion,
                                                     controls.preflight(), section));
    for (const Fact &fact : thisMacFacts(in))
        layout->addWidget(makeFactLabel(fact, section));
    // The links below belong to an offer, and the release check dereferences it, so this return
    // must stay ahead of them.
    if (!offer)
        return section;
    auto *links = rowLayout(Theme::Space::l);
    // Revealing the package waits until no download is running, even if a saved package is already
    // there.
    if (in.hasSavedPackage && !in.isDownloading())
        links->addWidget(new LinkButton(
            QStringLiteral("Show in ") + SystemNames::current().fileManagerTitle, LinkButton::Kind::Command,
            QStringLiteral("patcher-reveal"), [controls = &controls] { controls->revealSavedPackage(); }, section));
    // The callback takes its own copy of the offer, since the local one is gone when the link is
    // pressed. The label reflects whether a check was running when the row was built.
    links->addWidget(new LinkButton(
        in.checkingReleases ? QStringLiteral("Checking…") : QStringLiteral("Check for a Newer Release"),
        LinkButton::Kind::Command, QStringLiteral("patcher-check-release"),
        [controls = &controls, offer = *offer] { controls->checkForNewerRelease(offer); }, section));
    // The page comes from the network: it opens only through the https-only opener.
    if (in.newerReleasePage)
        links->addWidget(new LinkButton(QStringLiteral("Release Notes on GitHub"), LinkButton::Kind::External,
                                        QStringLiteral("patcher-newer-page"),
                                        opening(controls, in.newerReleasePage->toString()), section));
    // The stretch takes up the spare width, keeping the links together at the leading edge however
    // many of them are present.
    links->addStretch(1);
    layout->addLayout(links);
    return section;
}

} // namespace corbelan::OpenCoreGuidance
