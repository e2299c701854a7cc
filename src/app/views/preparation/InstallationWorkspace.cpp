/*
 * Builds the installation area for the current plan. A snapshot of the state picks one of five
 * layouts; the matching build method fills a body widget, and two general links close the area.
 * Rows are chosen while building, so controls don't alter them directly: a disclosure copies the
 * view state, flips its flag, stores the copy and reports the change through changeView(). The
 * static functions work out texts and facts without widgets, and the step builders turn them into
 * rows. Scroll jumps are matched to rows last, once the body is filled.
 */
#include "views/preparation/InstallationWorkspace.h"

#include "views/preparation/InstallationCard.h"

#include "compat/advice/VerdictPresentation.h"
#include "design/DisclosureButton.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/ScrollAnchors.h"
#include "design/SectionHeading.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/PreflightModel.h"
#include "views/common/Formats.h"
#include "views/common/PaneLayout.h"
#include "views/common/TargetTitle.h"
#include "views/preparation/AfterInstall.h"
#include "views/preparation/InstallationStyles.h"
#include "views/preparation/InstallerReadiness.h"
#include "views/preparation/OpenCoreGuidance.h"
#include "views/preparation/RecoveryArea.h"
#include "views/preparation/RecoveryKitStatus.h"
#include "views/preparation/RouteMap.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

using Route = PreparationState::Route;

ThemedLabel *bodyText(const QString &text, QWidget *parent)
{
    return textLabel(text, Theme::Font::body(), Theme::Color::text, parent);
}

ThemedLabel *supportingText(const QString &text, QWidget *parent)
{
    return textLabel(text, Theme::Font::supporting(), Theme::Color::secondaryText, parent);
}

// The layout made by stacked() is deliberately dropped here; add() and addLeading() reach it again
// through the widget.
QWidget *column(QWidget *parent, int spacing)
{
    auto *widget = new QWidget(parent);
    static_cast<void>(stacked(widget, spacing));
    return widget;
}

// Keeps the item at its natural width on the left, where add() lets it fill the column. The cast
// is unchecked, so the owner must have a vertical box layout, as those from column() do.
void addLeading(QWidget *owner, QWidget *item)
{
    static_cast<QVBoxLayout *>(owner->layout())->addWidget(item, 0, Qt::AlignLeft);
}

void add(QWidget *owner, QWidget *item)
{
    static_cast<QVBoxLayout *>(owner->layout())->addWidget(item);
}

bool hasKitReport(const std::optional<RecoveryUSBSummary> &summary)
{
    return summary && summary->kit.report.has_value();
}

} // namespace

// Maps the route to a layout. The Official route alone has two: with no installer on a USB and the
// alternative folded it offers Software Update, and either an installer found or the opened
// alternative switches it to the steps.
InstallationWorkspace::Layout InstallationWorkspace::layoutFor(const InstallationScene &scene)
{
    switch (scene.state.route()) {
    case Route::OfficialOnTarget:
        return Layout::AlreadySupported;
    case Route::OpenCoreOnTarget:
        return Layout::PostInstall;
    case Route::Unconfirmed:
        return Layout::ConfirmRoute;
    case Route::Official:
        if (!scene.installerFound() && !scene.view.usbAlternativeExpanded)
            return Layout::SoftwareUpdate;
        return Layout::StepByStep;
    case Route::Downgrade:
    case Route::OpenCore:
        return Layout::StepByStep;
    }
    // Reached just for a value outside the cases above. Asking the user to confirm the route is
    // the fallback, as it prepares nothing.
    return Layout::ConfirmRoute;
}

// The name becomes the body's object name, so it tells from outside which layout was drawn.
QString InstallationWorkspace::layoutName(Layout layout)
{
    switch (layout) {
    case Layout::AlreadySupported:
        return QStringLiteral("installation-layout-already-supported");
    case Layout::PostInstall:
        return QStringLiteral("installation-layout-post-install");
    case Layout::ConfirmRoute:
        return QStringLiteral("installation-layout-confirm-route");
    case Layout::SoftwareUpdate:
        return QStringLiteral("installation-layout-software-update");
    case Layout::StepByStep:
        return QStringLiteral("installation-layout-steps");
    }
    return {};
}

// Works out the texts of the four cards without making widgets. stepContent() later picks the
// content by card number, so the numbers here and the cases there must stay in step.
QList<InstallationWorkspace::StepCard> InstallationWorkspace::stepCards(const InstallationScene &scene)
{
    const PreparationState &state = scene.state;
    const bool found = scene.installerFound();
    const bool openCore = state.needsOpenCore();

    QString download;
    // The order sets the precedence: a running download hides the other states, and an installer
    // on the USB outranks one in Applications because it makes the download unnecessary.
    if (scene.state.inputs().fetchingAppleInstaller)
        download = QStringLiteral("Downloading on this Mac");
    else if (found)
        download = QStringLiteral("Found on USB · download not needed");
    else if (scene.hostInstaller())
        download = QStringLiteral("Found in Applications");
    else
        download = QStringLiteral("Not downloaded");

    QString addOpenCore;
    if (!openCore) {
        addOpenCore = QStringLiteral("OpenCore not needed");
    } else {
        const std::optional<RecoveryUSBSummary> followed = state.followedUSB();
        const std::optional<QString> &handoff = state.inputs().handoffReviewedFor;
        // Files seen on the drive outrank the user's own confirmation, and both name what remains
        // unproven. Without either, the text depends on whether there is an installer USB to add
        // OpenCore to.
        if (followed && followed->openCore.kind == USBOpenCoreFinding::Kind::Found)
            addOpenCore = QStringLiteral("Found · configuration not verified");
        else if (handoff && *handoff == state.reviewKey())
            addOpenCore = QStringLiteral("User confirmed · not boot-tested");
        else if (found)
            addOpenCore = QStringLiteral("Next: open OCLP");
        else
            addOpenCore = QStringLiteral("Create the installer USB first");
    }

    QString check;
    // A check in progress comes first, so results of an earlier scan are not shown as current
    // while the new one runs. A scan without a verified kit points to the findings instead of
    // calling itself done.
    if (state.inputs().verifyingRecoveryUSB)
        check = QStringLiteral("Checking…");
    else if (state.usbProgress().kitVerified)
        check = QStringLiteral("Verified · recovery files");
    else if (state.inputs().recoveryUSB)
        check = QStringLiteral("Review the findings below");
    else
        check = QStringLiteral("Not checked");

    // The third card stays on the Apple route with a different title and symbol instead of being
    // dropped, so checking the USB is step 4 on each route.
    return {
        {1, QStringLiteral("arrow.down.circle.fill"), QStringLiteral("Download ") + targetTitle(scene.assessment()),
         download, QStringLiteral("installation-step-1")},
        {2, QStringLiteral("externaldrive.fill"), QStringLiteral("Create installer USB"),
         found ? QStringLiteral("Found · keep this installer") : QStringLiteral("Choose your USB drive"),
         QStringLiteral("installation-step-2")},
        {3, openCore ? QStringLiteral("power.circle.fill") : QStringLiteral("checkmark.shield.fill"),
         openCore ? QStringLiteral("Add OpenCore") : QStringLiteral("Apple-supported startup"), addOpenCore,
         QStringLiteral("installation-step-3")},
        {4, QStringLiteral("lifepreserver.fill"), QStringLiteral("Check USB & save recovery kit"), check,
         QStringLiteral("installation-step-4")},
    };
}

// Gives the title and the line under it. Without an installer or a known model, on a route that
// needs no OpenCore, the detail reads "Destination: unconfirmed · Apple-supported route" and the
// title starts with "Prepare an installer for".
std::pair<QString, QString> InstallationWorkspace::stepsHeading(const InstallationScene &scene)
{
    const CompatibilityAssessment &a = scene.assessment();
    const QString title =
        (scene.installerFound() ? QStringLiteral("Install ") : QStringLiteral("Prepare an installer for "))
        + targetTitle(a);
    const QString detail =
        QStringLiteral("Destination: ") + a.modelId.value_or(QStringLiteral("unconfirmed")) + QStringLiteral(" · ")
        + (scene.state.needsOpenCore() ? QStringLiteral("OpenCore route") : QStringLiteral("Apple-supported route"));
    return {title, detail};
}

// Collects cautions in a fixed order: downgrade, prerelease, then compatibility findings.
// buildSteps() tells the downgrade entry apart by its id, so that id must match the one it
// compares with.
QList<Fact> InstallationWorkspace::warnings(const InstallationScene &scene)
{
    const CompatibilityAssessment &a = scene.assessment();
    QList<Fact> facts;
    // Strictly newer, with both versions known: from 15 to 14 warns, while 14 to 14 or an unknown
    // version does not.
    if (a.currentOs && a.targetMajor && *a.currentOs > *a.targetMajor)
        facts << Fact(QStringLiteral("Going back to ") + targetTitle(a)
                          + QStringLiteral(" usually requires erasing the destination Mac and restoring your files. "
                                           "Keep a backup you know how to restore before starting."),
                      false, QStringLiteral("installation-downgrade-warning"), Tone::Caution);
    if (const std::optional<PatcherDownloadOffer> offer = scene.state.reviewedOffer();
        offer && offer->channel == QLatin1String("prerelease"))
        facts << Fact(
            QStringLiteral("OCLP ") + offer->version
                + QStringLiteral(" is a prerelease. Review compatibility; crashes and data loss are possible."),
            false, QStringLiteral("installation-prerelease-visible"), Tone::Caution);
    // Other severities are left out here; the closing link to the evidence section is where the
    // user goes to review compatibility.
    for (const CompatibilityFinding &finding : keyFindings(a)) {
        if (finding.severity != QLatin1String("blocker") && finding.severity != QLatin1String("requirement"))
            continue;
        // The finding's own id is appended, which keeps the labels apart when several findings are
        // listed.
        facts << Fact(finding.title + QStringLiteral(": ") + finding.detail, false,
                      QStringLiteral("installation-requirement-") + finding.id, Tone::Caution);
    }
    return facts;
}

// Describes the installation drive, or gives an empty list when there is none. The drive's own
// line is present for any drive; the layout caution before it and the version caution after it
// depend on the readings.
QList<Fact> InstallationWorkspace::driveFacts(const InstallationScene &scene)
{
    const std::optional<RecoveryUSBReport> drive = scene.state.installationDrive();
    if (!drive)
        return {};
    QList<Fact> facts;
    // The caution needs installer files to be present, because its advice is to keep them. One
    // unconfirmed reading out of the two is enough to raise it.
    if (drive->installerFiles == USBEvidence::Found
        && (drive->gptLayout != USBEvidence::Found || drive->efiPartition != USBEvidence::Found))
        facts << Fact(QStringLiteral("Installer files are present, but GUID and EFI were not confirmed. This USB is "
                                     "not ready for reuse. Keep its files safe before choosing whether to erase and "
                                     "recreate it."),
                      false, QStringLiteral("installation-invalid-layout"), Tone::Caution);
    facts << Fact(drive->name + QStringLiteral(" · ") + drive->id
                      + (drive->sizeBytes ? QStringLiteral(" · ") + Formats::bytes(*drive->sizeBytes) : QString()),
                  false, QStringLiteral("installation-drive"));
    const QString &target = scene.assessment().targetName;
    // Compared without regard to case, so "sonoma" and "Sonoma" count as the same. A drive with no
    // installer name raises no caution. usbStep() looks for this id to add a link for changing the
    // macOS choice.
    if (drive->installerName && drive->installerName->compare(target, Qt::CaseInsensitive) != 0)
        facts << Fact(QStringLiteral("This USB contains macOS ") + *drive->installerName
                          + QStringLiteral("; your plan is for ") + target
                          + QStringLiteral(". Keep it while you review the macOS choice."),
                      false, QStringLiteral("installation-wrong-version"), Tone::Caution);
    return facts;
}

InstallationWorkspace::InstallationWorkspace(const PreparationState &state, PreparationViewState &view,
                                             const PreparationControls &controls, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_view(view)
    , m_controls(controls)
{
    setObjectName(QStringLiteral("installation-workspace"));
    m_layout = stacked(this, Theme::Space::m);
    // Comes last because it adds to m_layout and reads the state, view and controls set above.
    build();
}

// The single path by which controls here change the view state. The new state is stored before the
// callback runs, so a redraw started from it reads the new flags.
void InstallationWorkspace::changeView(const PreparationViewState &view)
{
    m_view = view;
    m_controls.viewChanged();
}

QWidget *InstallationWorkspace::place(QWidget *section, QVBoxLayout *layout)
{
    layout->addWidget(section);
    return section;
}

// Ties a disclosure to one flag of the view state through a member pointer, so one method serves
// them all. `open` draws it expanded without writing the flag; the flag changes when the user
// toggles the control. The rows it reveals are added by the caller, which tests the same flag.
DisclosureButton *InstallationWorkspace::disclosure(const QString &title, bool PreparationViewState::*flag,
                                                    const QString &id, QWidget *owner, bool open)
{
    auto *control = new DisclosureButton(title, m_view.*flag || open, id, owner);
    connect(control, &DisclosureButton::toggled, this, [this, flag](bool expanded) {
        // Copied when the toggle happens, not when the control is built, so changes made to other
        // flags in between are kept.
        PreparationViewState next = m_view;
        next.*flag = expanded;
        changeView(next);
    });
    return control;
}

void InstallationWorkspace::build()
{
    // One snapshot serves the choice of layout and the methods that take a scene, so they agree
    // with each other.
    const InstallationScene current = scene();
    const Layout layout = layoutFor(current);
    auto *body = new QWidget(this);
    body->setObjectName(layoutName(layout));
    auto *bodyLayout = stacked(body, Theme::Space::m);
    switch (layout) {
    case Layout::AlreadySupported:
        buildAlreadySupported(bodyLayout, body);
        break;
    case Layout::PostInstall:
        buildPostInstall(current, bodyLayout, body);
        break;
    case Layout::ConfirmRoute:
        buildConfirmRoute(bodyLayout, body);
        break;
    case Layout::SoftwareUpdate:
        buildSoftwareUpdate(bodyLayout, body);
        break;
    case Layout::StepByStep:
        buildSteps(current, bodyLayout, body);
        break;
    }
    // Has to follow the switch, because it searches the finished body for a row that already
    // answers the jump.
    landUnanchoredJump(body);
    m_layout->addWidget(body);
    m_layout->addWidget(new LinkButton(
                            QStringLiteral("Review compatibility & warnings"), LinkButton::Kind::Command,
                            QStringLiteral("issues-evidence"), [this] { m_controls.showSection(AppSection::Evidence); },
                            this),
                        0, Qt::AlignLeft);
    m_layout->addWidget(new LinkButton(
                            QStringLiteral("Expert Installer USB workspace"), LinkButton::Kind::Command,
                            QStringLiteral("preparation-create-usb"),
                            [this] { m_controls.showSection(AppSection::InstallerUSB); }, this),
                        0, Qt::AlignLeft);
}

// Attaches a scroll anchor to the row and gives it the request that the view state holds for this
// id. The row is returned so the call can wrap the widget while it is being added.
QWidget *InstallationWorkspace::anchored(QWidget *row, const char *id) const
{
    (new ScrollJumpAnchor(row))->setRequest(PreparationState::anchor(m_view, QString::fromLatin1(id)));
    return row;
}

void InstallationWorkspace::landUnanchoredJump(QWidget *body) const
{
    const std::optional<QString> &target = m_view.jumpTarget;
    // A jump meant for another area, an absent target or a request number of zero or less leaves
    // the scroll position alone.
    if (!target || m_view.jumpRequest <= 0 || PreparationState::areaForJump(*target) != PreparationArea::Installation)
        return;
    // The search goes through all levels below the body, so anchors on nested rows count. An
    // anchor carrying the present request number has claimed the jump, and a second one on the
    // body would compete with it.
    for (const ScrollJumpAnchor *anchor : body->findChildren<ScrollJumpAnchor *>()) {
        if (anchor->request() == m_view.jumpRequest)
            return;
    }
    // This layout has no row for the jump (a patcher on Apple's route, an installer step on a Mac
    // already on its target): it lands on the layout's top, where the area says what applies.
    (new ScrollJumpAnchor(body))->setRequest(m_view.jumpRequest);
}

void InstallationWorkspace::buildAlreadySupported(QVBoxLayout *layout, QWidget *owner)
{
    place(AfterInstall::alreadySupportedMac(m_state.inputs(), m_controls, owner), layout);
    layout->addWidget(bodyText(QStringLiteral("No new installer is needed. Keep your recovery kit available."), owner));
    layout->addWidget(new LinkButton(
                          QStringLiteral("Open Recovery"), LinkButton::Kind::Command,
                          QStringLiteral("installation-open-recovery"),
                          [this] { m_controls.showArea(PreparationArea::Recovery); }, owner),
                      0, Qt::AlignLeft);
}

// Shows the checks for a Mac already on its target: the recovery section, help links by symptom,
// the optional kit and, when opened, offline preparation. The completion review closes the layout
// whether or not the details are open.
void InstallationWorkspace::buildPostInstall(const InstallationScene &scene, QVBoxLayout *layout, QWidget *owner)
{
    const CompatibilityAssessment &a = scene.assessment();
    layout->addWidget(new SectionHeading(QStringLiteral("Post-install checks for ") + targetTitle(a),
                                         QStringLiteral("Already installed on ")
                                             + a.modelId.value_or(QStringLiteral("your Mac"))
                                             + QStringLiteral(". A new installer USB is optional."),
                                         owner));
    place(AfterInstall::postInstallRecovery(m_state.inputs(), m_view, m_controls, owner), layout);

    QWidget *symptoms = column(owner, Theme::Space::xs);
    add(symptoms,
        textLabel(QStringLiteral("Something isn’t working?"), Theme::Font::label(), Theme::Color::text, symptoms));
    auto *links = rowLayout(Theme::Space::m);
    const struct
    {
        const char *title;
        const char *id;
        const char *topic;
    } topics[] = {{"Wi-Fi", "installation-help-wifi", "wifi"},
                  {"Graphics", "installation-help-graphics", "graphics"},
                  {"Startup", "installation-help-boot", "boot"}};
    for (const auto &topic : topics)
        links->addWidget(new LinkButton(
            QString::fromUtf8(topic.title), LinkButton::Kind::Command, QString::fromUtf8(topic.id),
            [this, name = QString::fromUtf8(topic.topic)] { m_controls.showTroubleshooting(name); }, symptoms));
    links->addStretch();
    // The row of links is a layout and not a widget, so add() can't take it.
    static_cast<QVBoxLayout *>(symptoms->layout())->addLayout(links);
    layout->addWidget(symptoms);

    layout->addWidget(new LinkButton(
                          QStringLiteral("Optional Recovery Kit"), LinkButton::Kind::Command,
                          QStringLiteral("installation-open-recovery"),
                          [this] { m_controls.showArea(PreparationArea::Recovery); }, owner),
                      0, Qt::AlignLeft);
    layout->addWidget(disclosure(QStringLiteral("Offline recovery & package preparation"),
                                 &PreparationViewState::recoveryDetailsExpanded,
                                 QStringLiteral("postinstall-recovery-details"), owner),
                      0, Qt::AlignLeft);
    // checkStep() and buildSteps() test this same flag, so details opened in one layout are also
    // open in the other.
    if (m_view.recoveryDetailsExpanded) {
        // The patcher package matters just on a route that uses OpenCore; the offline details
        // below it are shown on both.
        if (scene.state.needsOpenCore())
            layout->addWidget(InstallerReadiness::packageCard(scene, m_controls, owner));
        place(OpenCoreGuidance::offlineRecoveryDetails(m_state.inputs(), m_view, m_controls, owner), layout);
    }
    layout->addWidget(InstallerReadiness::completionReview(scene, m_controls, owner));
}

// Offers no preparation controls, just the way to the evidence, because the route is still
// unsettled.
void InstallationWorkspace::buildConfirmRoute(QVBoxLayout *layout, QWidget *owner)
{
    layout->addWidget(new SectionHeading(
        QStringLiteral("Confirm your installation route"),
        QStringLiteral("Review compatibility before preparing an installer for this destination."), owner));
    // Its own identifier: the closing "Review compatibility & warnings" link keeps "issues-evidence".
    layout->addWidget(new LinkButton(
                          QStringLiteral("Review Compatibility"), LinkButton::Kind::Command,
                          QStringLiteral("installation-review-compatibility"),
                          [this] { m_controls.showSection(AppSection::Evidence); }, owner),
                      0, Qt::AlignLeft);
}

// Shown while the USB alternative is folded, so the disclosure is drawn closed. Opening it sets
// the flag that makes layoutFor() choose the steps at the next drawing, which is why no rows are
// added under it here.
void InstallationWorkspace::buildSoftwareUpdate(QVBoxLayout *layout, QWidget *owner)
{
    place(AfterInstall::directAppleUpgrade(m_state.inputs(), m_controls, owner), layout);
    layout->addWidget(disclosure(QStringLiteral("Use an installer USB instead"),
                                 &PreparationViewState::usbAlternativeExpanded,
                                 QStringLiteral("installation-usb-alternative"), owner),
                      0, Qt::AlignLeft);
}

// Lays out the full guided route from top to bottom: heading, downgrade caution, handoff guidance,
// other cautions, route map, status details, the four steps and the section for after
// installation. Whether the steps are open affects the steps and what the last section is told.
void InstallationWorkspace::buildSteps(const InstallationScene &scene, QVBoxLayout *layout, QWidget *owner)
{
    const bool found = scene.installerFound();
    if (scene.state.route() == Route::Official) {
        layout->addWidget(new LinkButton(
                              QStringLiteral("‹ Software Update options"), LinkButton::Kind::Command,
                              QStringLiteral("installation-back-to-apple"),
                              [this] {
                                  PreparationViewState next = m_view;
                                  // With the flag cleared, layoutFor() returns to the Software
                                  // Update layout as long as no installer has been found on a USB.
                                  next.usbAlternativeExpanded = false;
                                  changeView(next);
                              },
                              owner),
                          0, Qt::AlignLeft);
    }
    const auto [title, detail] = stepsHeading(scene);
    layout->addWidget(new SectionHeading(title, detail, owner));
    // Computed once and walked twice. The downgrade caution goes above the guidance because it
    // warns of erasing the Mac; the second loop places the rest below, so each fact is shown once.
    const QList<Fact> cautions = warnings(scene);
    for (const Fact &fact : cautions) {
        if (fact.id == QLatin1String("installation-downgrade-warning"))
            layout->addWidget(makeFactLabel(fact, owner));
    }
    auto *inner = new QWidget;
    auto *innerLayout =
        stacked(inner, Theme::Space::s, QMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m));
    innerLayout->addWidget(OpenCoreGuidance::installationHandoff(m_state.inputs(), m_view, m_controls, inner));
    layout->addWidget(groupedSurface(inner, owner));
    for (const Fact &fact : cautions) {
        if (fact.id != QLatin1String("installation-downgrade-warning"))
            layout->addWidget(makeFactLabel(fact, owner));
    }
    layout->addWidget(RouteMap::card(scene.state, owner));
    layout->addWidget(disclosure(QStringLiteral("Status & file-check details"),
                                 &PreparationViewState::journeyDetailsExpanded,
                                 QStringLiteral("installation-status-details"), owner),
                      0, Qt::AlignLeft);
    // The status lines are built when wanted, not hidden, so a folded section costs no widgets.
    if (m_view.journeyDetailsExpanded)
        layout->addWidget(RouteMap::stepStatus(scene.state, owner));
    // Before an installer is found the steps stay open whatever the flag: the disclosure is drawn
    // open, and cannot be pressed to fold them.
    DisclosureButton *steps =
        disclosure(found ? QStringLiteral("Review preparation steps") : QStringLiteral("Preparation steps"),
                   &PreparationViewState::preparationStepsExpanded, QStringLiteral("installation-preparation-details"),
                   owner, !found);
    // Locked open until an installer is found. A press then can't store a flag that the layout
    // would ignore.
    steps->setEnabled(found);
    layout->addWidget(steps, 0, Qt::AlignLeft);
    if (!found)
        layout->addWidget(textLabel(QStringLiteral("These steps stay open until the installer is found on a USB; then "
                                                   "they can be folded here."),
                                    Theme::Font::supporting(), Theme::Color::secondaryText, owner,
                                    QStringLiteral("installation-preparation-open")));
    // The same rule as the disclosure's drawn state, so the arrow and the rows agree: open without
    // an installer, and afterwards as the flag says.
    const bool stepsOpen = !found || m_view.preparationStepsExpanded;
    if (stepsOpen) {
        // The package card precedes the numbered steps and belongs to none of them, so it carries
        // its own anchor for the patcher jump.
        if (scene.state.needsOpenCore())
            layout->addWidget(anchored(InstallerReadiness::packageCard(scene, m_controls, owner), "patcher"));
        // Content is built first with the area as its parent; the card then takes it over. All
        // four cards are built anew at each drawing.
        for (const StepCard &card : stepCards(scene)) {
            auto *step = new InstallationCard(card.number, card.symbol, card.title, card.status, card.id,
                                              stepContent(scene, card.number, owner), owner);
            // The jumps to getting the installer and to making the USB land on their steps.
            if (card.number == 1)
                anchored(step, "installer");
            else if (card.number == 2)
                anchored(step, "usb-create");
            layout->addWidget(step);
        }
    }
    // The last argument is true exactly when checkStep() has already placed the offline recovery
    // details above. With the steps folded it is false even if the flag is set, because nothing
    // was drawn there.
    place(AfterInstall::afterInstallation(m_state.inputs(), m_view, m_controls, owner,
                                          stepsOpen && m_view.recoveryDetailsExpanded),
          layout);
}

// Picks the content for a card number from stepCards(). Card 4 is served by the default, so a
// fifth card would get the USB check as well until it has a case of its own.
QWidget *InstallationWorkspace::stepContent(const InstallationScene &scene, int number, QWidget *owner)
{
    switch (number) {
    case 1:
        return downloadStep(scene, owner);
    case 2:
        return usbStep(scene, owner);
    case 3:
        return openCoreStep(scene, owner);
    default:
        return checkStep(scene, owner);
    }
}

// Shows at most one thing under the introduction: the installer in Applications, or the ways to
// get one. During a download neither appears, and with an installer on the USB but none in
// Applications the introduction stands alone.
QWidget *InstallationWorkspace::downloadStep(const InstallationScene &scene, QWidget *owner)
{
    QWidget *content = column(owner, Theme::Space::s);
    add(content, bodyText(QStringLiteral("Get the version you want to install. Downloads go to Applications on this "
                                         "preparation Mac first, not onto the USB."),
                          content));
    const std::optional<LocalInstaller> host = scene.hostInstaller();
    const bool fetching = scene.state.inputs().fetchingAppleInstaller;
    // The version is added when known, as in "name · 14.5"; otherwise the name stands by itself.
    if (host && !fetching)
        add(content,
            makeFactLabel(Fact(host->name + (host->version ? QStringLiteral(" · ") + *host->version : QString()), false,
                               QStringLiteral("installer-local")),
                          content));
    // The choices appear when there is no installer in either place and none on its way. They
    // change the view through the callback, so their changes take the same path as the
    // disclosures.
    if (!scene.installerFound() && !host && !fetching)
        add(content, InstallerReadiness::alternates(
                         scene, m_controls, [this](const PreparationViewState &view) { changeView(view); }, content));
    return content;
}

// Offers one of two actions: keep the installer that was found, or choose a drive to make one. The
// drive's facts follow in both cases, so a USB that holds another macOS is named before it could
// be erased.
QWidget *InstallationWorkspace::usbStep(const InstallationScene &scene, QWidget *owner)
{
    QWidget *content = column(owner, Theme::Space::s);
    const bool found = scene.installerFound();
    if (found) {
        addLeading(content,
                   fixedButton(
                       QStringLiteral("Keep Existing Installer USB"), NativeButton::Role::Secondary,
                       QStringLiteral("installer-use-existing"),
                       [this, offer = scene.state.reviewedOffer()] { m_controls.preflight().verifyRecoveryUSB(offer); },
                       content, true));
    } else {
        const std::optional<LocalInstaller> host = scene.hostInstaller();
        std::function<void()> choose;
        // Without a host installer the button is disabled and does nothing.
        if (host)
            choose = [this, installer = *host] { m_controls.prepareAppleInstallerUSB(installer); };
        addLeading(content, fixedButton(QStringLiteral("Choose USB…"), NativeButton::Role::Primary,
                                        QStringLiteral("installer-usb-assistant"), choose, content, host.has_value()));
    }
    for (const Fact &fact : driveFacts(scene)) {
        add(content, makeFactLabel(fact, content));
        // The link follows directly after the caution it belongs to, and leads to the section
        // where the macOS choice is made.
        if (fact.id == QLatin1String("installation-wrong-version"))
            addLeading(content, new LinkButton(
                                    QStringLiteral("Review macOS Choice"), LinkButton::Kind::Command,
                                    QStringLiteral("installation-review-macos"),
                                    [this] { m_controls.showSection(AppSection::Overview); }, content));
    }
    // Three texts: an installer was found, none on a route with OpenCore, and none on Apple's
    // route. The two without an installer state that creation erases the selected USB.
    add(content, bodyText(found ? QStringLiteral("Matching installer files were found. You can skip creation; startup "
                                                 "has not been tested.")
                          // A Mac that never starts through OpenCore is not told to add it.
                          : scene.state.needsOpenCore()
                              ? QStringLiteral("Download the installer first, then choose a drive. Creation erases the "
                                               "selected USB; add OpenCore and the recovery kit again afterward.")
                              : QStringLiteral("Download the installer first, then choose a drive. Creation erases the "
                                               "selected USB; add the recovery kit again afterward."),
                          content));
    return content;
}

// On Apple's route the step stays but tells the user to skip it, which matches the title
// stepCards() gives it there.
QWidget *InstallationWorkspace::openCoreStep(const InstallationScene &scene, QWidget *owner)
{
    QWidget *content = column(owner, Theme::Space::s);
    if (scene.state.needsOpenCore())
        place(OpenCoreGuidance::beginnerOpenCore(m_state.inputs(), m_controls, content),
              static_cast<QVBoxLayout *>(content->layout()));
    else
        add(content, bodyText(QStringLiteral("This destination supports ") + targetTitle(scene.assessment())
                                  + QStringLiteral(" through Apple. Skip OpenCore."),
                              content));
    return content;
}

// Gathers what concerns the finished USB: checking it, the findings, the recovery kit, the offline
// details and sharing the plan. Which rows appear follows from the scan, the kit destination and
// the two disclosure flags.
QWidget *InstallationWorkspace::checkStep(const InstallationScene &scene, QWidget *owner)
{
    QWidget *content = column(owner, Theme::Space::s);
    const PreparationInputs &in = scene.state.inputs();
    const std::optional<PreparationState::KitDestination> destination = scene.state.kitDestination();
    // Checking and saving both use the drive, so either one disables both buttons until it ends.
    const bool busy = in.verifyingRecoveryUSB || scene.state.inputs().savingKit();
    addLeading(content,
               fixedButton(
                   in.verifyingRecoveryUSB ? QStringLiteral("Checking…") : QStringLiteral("Check USB"),
                   destination ? NativeButton::Role::Secondary : NativeButton::Role::Primary,
                   QStringLiteral("opencore-check-again"),
                   [this, offer = scene.state.reviewedOffer()] { m_controls.preflight().verifyRecoveryUSB(offer); },
                   content, !busy));
    add(content, InstallerReadiness::findingsColumn(scene, content));

    const std::optional<RecoveryUSBSummary> followed = scene.state.followedUSB();
    // Without a report there is nothing to list, so the disclosure is left out instead of opening
    // onto an empty space. The test also makes the two dereferences below valid.
    if (hasKitReport(followed)) {
        addLeading(content,
                   disclosure(QStringLiteral("Kit contents & file checks"), &PreparationViewState::kitContentsExpanded,
                              QStringLiteral("installation-kit-contents"), content));
        if (m_view.kitContentsExpanded)
            add(content, new RecoveryKitInventory(*followed->kit.report, scene.state.needsOpenCore(), content));
    }
    // The save button exists just while the state names a destination for the kit; its handler
    // passes no drive, so the choice is left to the called control.
    if (destination) {
        addLeading(content, fixedButton(
                                scene.state.inputs().savingKit() ? QStringLiteral("Saving…")
                                                                 : QStringLiteral("Save Recovery Kit to USB"),
                                NativeButton::Role::Primary, QStringLiteral("installation-save-kit"),
                                [this] { m_controls.addKitToUSB(); }, content, !busy));
        add(content, supportingText(QStringLiteral("Adds a separate folder without erasing the installer."), content));
    }
    if (in.kitOperation) {
        // The status may be null when there is nothing to say about the operation, and then no row
        // is added.
        if (QWidget *status = RecoveryArea::folderKitStatus(*in.kitOperation, scene.state, m_controls, m_view, content))
            add(content, status);
    }
    addLeading(content, disclosure(QStringLiteral("Offline recovery & patch downloads"),
                                   &PreparationViewState::recoveryDetailsExpanded,
                                   QStringLiteral("installation-recovery-details"), content));
    // Drawing the details here is what buildSteps() reports to the section after installation, so
    // the two conditions have to change together.
    if (m_view.recoveryDetailsExpanded)
        place(OpenCoreGuidance::offlineRecoveryDetails(m_state.inputs(), m_view, m_controls, content),
              static_cast<QVBoxLayout *>(content->layout()));
    addLeading(content, new LinkButton(
                            QStringLiteral("Save Plan to Phone"), LinkButton::Kind::Command,
                            QStringLiteral("installation-share-plan"), [this] { m_controls.sharePlan(); }, content));
    return content;
}

} // namespace corbelan
