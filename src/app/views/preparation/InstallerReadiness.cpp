/*
 * Turns one InstallationScene into the decisions and widgets that show how far the macOS
 * installer, the patcher package and the USB have got. The plain functions derive a result from
 * the scene, such as the next download action, the USB facts or the review key; the widget
 * functions draw those results and wire the clicks. Nothing is kept here between calls: a click
 * calls the preflight model or the controls, or hands a changed copy of the view state to a
 * callback. The widgets don't update themselves after that, so a new state shows only when they
 * are built again from a new scene.
 */
#include "views/preparation/InstallerReadiness.h"

#include "design/DisclosureButton.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/StatusChip.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/PreflightModel.h"
#include "views/common/Formats.h"
#include "views/common/PaneLayout.h"
#include "views/common/TargetTitle.h"
#include "views/preparation/PatcherCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan::InstallerReadiness {

namespace {

// Apple's article listing the full installers, and the patcher project's installer guide.
constexpr const char *kAppleInstallerDownloads = "https://support.apple.com/en-us/102662";
constexpr const char *kDortaniaInstallerGuide = "https://dortania.github.io/OpenCore-Legacy-Patcher/INSTALLER.html";

void addNote(QVBoxLayout *layout, const QString &text, QWidget *parent)
{
    layout->addWidget(textLabel(text, Theme::Font::supporting(), Theme::Color::secondaryText, parent));
}

// Why "Other installer options" lists no version: Apple's list is being read, could not be read,
// has not been read, or holds no installer of the target.
QString noOtherInstallers(const InstallationScene &scene)
{
    // The order matters: a check in progress hides the error of an earlier one, and an error is
    // told before the plain "not read yet". The last text is true only because the caller asks
    // after finding no choices for the target.
    const PreparationInputs &in = scene.state.inputs();
    if (in.checkingAppleInstallers)
        return QStringLiteral("Checking Apple’s installer list…");
    if (in.appleInstallerError)
        return *in.appleInstallerError;
    if (!in.appleInstallers)
        return QStringLiteral("Apple’s installer list hasn’t been read yet. Choose Check Again to read it.");
    return QStringLiteral("Apple’s installer list has no full installer of ") + targetTitle(scene.assessment())
           + QLatin1Char('.');
}

} // namespace

// Picks the single next step for getting the installer, from the most direct to the most general:
// a listed Apple installer, reading Apple's list, the installed patcher, then Apple's web page.
// The first case that applies wins, so reordering them changes what the user is offered.
DownloadAction downloadAction(const InstallationScene &scene)
{
    const PreparationInputs &extra = scene.state.inputs();
    // While an installer is being fetched a default action goes back, so no second fetch is
    // offered next to the running one.
    if (extra.fetchingAppleInstaller)
        return {};
    const QList<AppleFullInstaller> choices = scene.appleChoices(scene.assessment().targetMajor);
    if (!choices.isEmpty()) {
        // The first choice is the fallback, because the picked version may be unset or absent from
        // this target's list. With 14.6 and 14.5 listed in that order, a pick of 14.5 gives
        // "Download macOS 14.5…", while a pick of 13.6 or none gives 14.6.
        AppleFullInstaller chosen = choices.first();
        for (const AppleFullInstaller &entry : choices) {
            if (scene.view.selectedAppleVersion == entry.version) {
                chosen = entry;
                break;
            }
        }
        return {DownloadAction::Kind::FetchApple,
                QStringLiteral("Download macOS ") + chosen.version + QStringLiteral("…"),
                QStringLiteral("installer-fetch"), true, chosen};
    }
    // No choices can also mean that the list was never read. Then the action is to read it, and it
    // stays visible but disabled during the check. After a failed read that left no list it is
    // enabled again, so the user can retry.
    if (!scene.state.inputs().appleInstallers) {
        const bool checking = extra.checkingAppleInstallers;
        return {DownloadAction::Kind::FindApple,
                checking ? QStringLiteral("Checking Apple…")
                         : QStringLiteral("Find ") + targetTitle(scene.assessment()) + QStringLiteral(" Download"),
                QStringLiteral("path-find-installer"), !checking, std::nullopt};
    }
    // From here on the list has been read and holds nothing for the target. The patcher is offered
    // only if the plan needs OpenCore and the patcher is already installed; otherwise Apple's page
    // is the last resort.
    if (scene.state.needsOpenCore() && extra.patcherInstalled())
        return {DownloadAction::Kind::OpenPatcher, QStringLiteral("Download with OCLP…"),
                QStringLiteral("installer-open-oclp"), true, std::nullopt};
    return {DownloadAction::Kind::AppleDownloadsPage, QStringLiteral("Apple’s Installer Downloads"),
            QStringLiteral("installer-apple-options"), true, std::nullopt};
}

// Joins model and target with an arrow: model id "iMac18,3" gives "iMac18,3 → " and the target's
// title. Without a model id the title stands alone, with no dangling arrow.
QString planLabel(const CompatibilityAssessment &assessment)
{
    const QString target = targetTitle(assessment);
    return assessment.modelId ? *assessment.modelId + QStringLiteral(" → ") + target : target;
}

// Only the presence of a report in the kit counts; what the report says is not looked at.
bool freshCopy(const RecoveryUSBSummary &summary)
{
    return summary.kit.report.has_value();
}

// Gives one fact per summary row, or a single fact saying why there is no summary, so the column
// drawn from it has something to say even before a scan.
QList<Fact> usbFindings(const InstallationScene &scene)
{
    const std::optional<RecoveryUSBSummary> summary = scene.installationSummary();
    if (!summary) {
        // Drives that could not be read at all say so, as every other view of that scan does.
        const std::optional<RecoveryUSBScan> &scan = scene.state.inputs().recoveryUSB;
        // Three cases in order: a scan with a limitation shows that text, a scan without one found
        // no usable USB, and no scan at all asks for a check. Testing `scan` alone first would
        // hide the limitation behind "No usable USB found".
        return {Fact(scan && scan->limitation ? *scan->limitation
                     : scan ? QStringLiteral("No usable USB found · connect your installer USB and check again.")
                            : QStringLiteral("Not checked · connect your USB, then choose Check USB."),
                     false, QStringLiteral("installation-no-usb"))};
    }
    QList<Fact> facts;
    for (const USBSummaryRow &row : summary->rows) {
        // The id comes from the row's kind, so it stays the same when the wording or the order of
        // the rows changes. Two rows of one kind would share an id.
        const QString id = QStringLiteral("installation-finding-") + usbSummaryRowKindTable().toRaw(row.kind);
        // An unknown OpenCore finding is worded as "Not checked" with the row's detail and a
        // neutral tone, in place of the row's own value and tone, so that it reads as missing
        // knowledge and not as a result.
        if (row.kind == USBSummaryRow::Kind::OpenCore && summary->openCore.kind == USBOpenCoreFinding::Kind::Unknown)
            facts << Fact(QStringLiteral("OpenCore: Not checked · ") + row.detail, false, id, Tone::Neutral);
        else
            facts << Fact(row.title + QStringLiteral(": ") + row.value, false, id, row.tone);
    }
    return facts;
}

// A review counts only for the state it was made for. The stored key is compared with the current
// one, so when the review key changes the old review lapses without anyone having to clear it.
bool guidanceReviewed(const PreparationState &state)
{
    const std::optional<QString> &stored = state.inputs().installationReviewedFor;
    return stored && *stored == state.reviewKey();
}

// The value the review button hands over: no key when the current review stands, otherwise the
// current key. A key stored for another state counts as not reviewed, so the first press replaces
// it and does not clear it.
std::optional<QString> toggledReview(const PreparationState &state)
{
    if (guidanceReviewed(state))
        return std::nullopt;
    return state.reviewKey();
}

// Draws the patcher card from two independent optionals, the offered package and the saved one.
// The click handlers capture the address of `controls`, not a copy, so the controls must outlive
// the card.
QWidget *packageCard(const InstallationScene &scene, const PreparationControls &controls, QWidget *parent)
{
    const std::optional<PatcherDownloadOffer> offer = scene.state.reviewedOffer();
    const std::optional<PatcherDownloadRecord> &saved = scene.state.inputs().savedPackage;
    // Created without a parent on purpose: it is handed to groupedSurface with the real parent
    // once it is filled. The labels and buttons inside are parented to it, not to `parent`.
    auto *content = new QWidget;
    auto *layout =
        stacked(content, Theme::Space::s, QMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m));

    auto *header = rowLayout(Theme::Space::s);
    header->addWidget(new ThemedLabel(QStringLiteral("↓"), Theme::Font::rowTitle(), Theme::Color::accent,
                                      ThemedLabel::Wrap::Off, content));
    header->addWidget(new ThemedLabel(QStringLiteral("Get OpenCore Legacy Patcher"), Theme::Font::rowTitle(),
                                      Theme::Color::text, ThemedLabel::Wrap::On, content),
                      1);
    header->addWidget(saved ? new StatusChip(QStringLiteral("Verified package"), Tone::Positive, content)
                            : new StatusChip(QStringLiteral("Package needed"), Tone::Caution, content));
    layout->addLayout(header);

    // Without an offer there is no version to name or download, so the card gives the reason and a
    // link instead of a button. The other branch can dereference `offer` freely.
    if (!offer) {
        layout->addWidget(PatcherCard::noPackageNote(
            scene.assessment(),
            Fact(PatcherCard::noPackageReason(scene.assessment()), false,
                 QStringLiteral("installation-oclp-unavailable"), Tone::Caution),
            QStringLiteral("installation-oclp-card-releases"),
            [controls = &controls](const QString &address) { controls->openLink(address); }, content));
    } else {
        auto *row = rowLayout(Theme::Space::s);
        if (!saved) {
            // Two separate conditions apply: a download in progress disables the main button and
            // changes its title, while Cancel appears only when the transfer test holds. The click
            // handler holds its own copy of the offer, since the local one is gone by then.
            const bool downloading = scene.state.inputs().isDownloading();
            row->addWidget(fixedButton(
                downloading ? QStringLiteral("Downloading OCLP…")
                            : QStringLiteral("Download OCLP ") + offer->version + QStringLiteral("…"),
                NativeButton::Role::Primary, QStringLiteral("installation-get-oclp"),
                [controls = &controls, offer = *offer] { controls->preflight().startDownload(offer); }, content,
                !downloading));
            if (scene.state.inputs().downloadTransferring())
                row->addWidget(fixedButton(
                    QStringLiteral("Cancel"), NativeButton::Role::Secondary, QStringLiteral("patcher-cancel"),
                    [controls = &controls] { controls->preflight().cancelDownload(); }, content, true));
        } else {
            row->addWidget(
                makeFactLabel(Fact(QStringLiteral("Official OCLP ") + offer->version
                                       + QStringLiteral(" package verified and ready for folder or USB kits."),
                                   false, QStringLiteral("installation-oclp-ready"), Tone::Positive),
                              content),
                1);
            // The record is copied into the handler because `saved` refers into the scene's state,
            // which may be gone when the user clicks.
            row->addWidget(new LinkButton(
                QStringLiteral("Show"), LinkButton::Kind::Command, QStringLiteral("installation-reveal-oclp"),
                [controls = &controls, record = *saved] { controls->preflight().reveal(record); }, content));
        }
        row->addStretch();
        layout->addLayout(row);
        if (scene.state.inputs().patcherInstalled())
            layout->addWidget(makeFactLabel(
                Fact(QStringLiteral("OCLP is installed on this Mac. Its portable installer package is a separate "
                                    "download."),
                     true, QStringLiteral("installation-oclp-installed")),
                content));
        // Download progress matters only until a package is saved; after that the verified line
        // above takes its place.
        if (!saved)
            layout->addWidget(PatcherCard::downloadState(*offer, std::nullopt, scene.state.inputs().download,
                                                         scene.state.inputs().downloadVersion, controls.preflight(),
                                                         content));
    }
    // Only a package Tessary offers can go into the kit.
    addNote(layout,
            offer ? QStringLiteral("The package goes in your recovery kit. Later, use OCLP to install OpenCore on the "
                                   "external USB’s EFI. Downloading the package alone does not make the USB bootable.")
                  : QStringLiteral("Use OCLP to install OpenCore on the external USB’s EFI. Getting OCLP alone does "
                                   "not make the USB bootable."),
            content);

    SurfacePanel *panel = groupedSurface(content, parent);
    // The name goes on the outer panel, the widget the caller receives, and not on the inner
    // content.
    panel->setObjectName(QStringLiteral("installation-oclp-readiness"));
    return panel;
}

// Turns the action into a control. The result is null when there is nothing to offer, so callers
// must test it before adding it to a layout.
QWidget *downloadActionControl(const InstallationScene &scene, const PreparationControls &controls, QWidget *parent)
{
    const DownloadAction action = downloadAction(scene);
    switch (action.kind) {
    case DownloadAction::Kind::None:
        return nullptr;
    case DownloadAction::Kind::FetchApple:
        // Dereferencing the installer relies on downloadAction, which fills it for this kind and
        // leaves it empty for the others. A new path returning FetchApple must fill it too.
        return fixedButton(
            action.title, NativeButton::Role::Primary, action.id,
            [controls = &controls, installer = *action.installer] {
                controls->preflight().fetchAppleInstaller(installer);
            },
            parent, action.enabled);
    case DownloadAction::Kind::FindApple:
        return fixedButton(
            action.title, NativeButton::Role::Primary, action.id,
            [controls = &controls] { controls->preflight().checkAppleInstallers(); }, parent, action.enabled);
    case DownloadAction::Kind::OpenPatcher:
        return fixedButton(
            action.title, NativeButton::Role::Primary, action.id,
            [controls = &controls] { controls->preflight().openInstalledPatcher(); }, parent, action.enabled);
    case DownloadAction::Kind::AppleDownloadsPage:
        // A web page opens outside the app, hence a link and not a button. `enabled` is not
        // applied here; downloadAction sets it to true for this kind.
        return new LinkButton(
            action.title, LinkButton::Kind::External, action.id,
            [controls = &controls] { controls->openLink(QString::fromLatin1(kAppleInstallerDownloads)); }, parent);
    }
    return nullptr;
}

// Builds the secondary choices under the main download control. `changeView` receives a whole new
// view state; it may be empty, and then opening the disclosure or picking a version changes
// nothing in the view.
QWidget *alternates(const InstallationScene &scene, const PreparationControls &controls,
                    const std::function<void(const PreparationViewState &)> &changeView, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = stacked(column, Theme::Space::xs);
    const bool checking = scene.state.inputs().checkingAppleInstallers;
    auto *again = new LinkButton(
        checking ? QStringLiteral("Checking Apple…") : QStringLiteral("Check Again"), LinkButton::Kind::Command,
        QStringLiteral("installer-check-again"),
        [controls = &controls] { controls->preflight().checkAppleInstallers(); }, column);
    // Disabled while a check runs, so a second one can't be started from here.
    again->setEnabled(!checking);
    layout->addWidget(again, 0, Qt::AlignLeft);

    // The handlers run after this function has returned, so they capture a copy of the view and
    // not the scene. Each one alters a single field and passes the rest on as it was when drawn.
    const PreparationViewState view = scene.view;
    auto *disclosure = new DisclosureButton(QStringLiteral("Other installer options"), view.appleOptionsExpanded,
                                            QStringLiteral("installation-alternates"), column);
    // With `column` as the context object, Qt drops the connection when the column is destroyed.
    QObject::connect(disclosure, &DisclosureButton::toggled, column, [view, changeView](bool expanded) {
        PreparationViewState next = view;
        next.appleOptionsExpanded = expanded;
        // Calling an empty std::function throws, so the callback is tested first.
        if (changeView)
            changeView(next);
    });
    layout->addWidget(disclosure, 0, Qt::AlignLeft);
    // The rows below exist only when the column was built with the flag on. Toggling reports the
    // new flag, and the rows appear or go when the column is built again.
    if (!view.appleOptionsExpanded)
        return column;

    // The same list that downloadAction chooses from, so a version picked here is one it can
    // match.
    const QList<AppleFullInstaller> choices = scene.appleChoices(scene.assessment().targetMajor);
    if (choices.isEmpty())
        layout->addWidget(
            makeFactLabel(Fact(noOtherInstallers(scene), true, QStringLiteral("installer-options-none")), column));
    for (const AppleFullInstaller &entry : choices) {
        auto *version = new LinkButton(
            QStringLiteral("macOS ") + entry.version + QStringLiteral(" · ") + Formats::bytes(entry.sizeBytes),
            LinkButton::Kind::Command, QStringLiteral("installer-version-") + entry.version,
            [view, changeView, picked = entry.version] {
                PreparationViewState next = view;
                // Picking starts no download. It stores the version, and downloadAction then names
                // it in the main button: picking 14.5 leads to "Download macOS 14.5…".
                next.selectedAppleVersion = picked;
                if (changeView)
                    changeView(next);
            },
            column);
        layout->addWidget(version, 0, Qt::AlignLeft);
    }
    if (scene.state.needsOpenCore())
        layout->addWidget(
            new LinkButton(
                QStringLiteral("Dortania’s Installer Guide"), LinkButton::Kind::External,
                QStringLiteral("installer-dortania-guide"),
                [controls = &controls] { controls->openLink(QString::fromLatin1(kDortaniaInstallerGuide)); }, column),
            0, Qt::AlignLeft);
    return column;
}

QWidget *findingsColumn(const InstallationScene &scene, QWidget *parent)
{
    return makeFactColumn(usbFindings(scene), parent);
}

// Draws the review button with its notes. The key is worked out while building, so a press hands
// over the key of the state the user was looking at.
QWidget *completionReview(const InstallationScene &scene, const PreparationControls &controls, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = stacked(column, Theme::Space::s);
    const bool canReview = scene.state.canReviewInstallation();
    layout->addWidget(
        fixedButton(
            guidanceReviewed(scene.state) ? QStringLiteral("Guidance Reviewed ✓")
                                          : QStringLiteral("Mark Guidance Reviewed"),
            NativeButton::Role::Secondary, QStringLiteral("installation-confirm"),
            [controls = &controls, key = toggledReview(scene.state)] { controls->setInstallationReviewed(key); },
            column, canReview),
        0, Qt::AlignLeft);
    // The disabled button is explained by the first thing still missing: without a matching
    // installer that is the USB check, and with one it is the OpenCore step.
    if (!canReview)
        addNote(layout,
                scene.installerFound()
                    ? QStringLiteral("Complete the external OpenCore handoff or check its files before reviewing.")
                    : QStringLiteral("Check a matching installer USB first."),
                column);
    addNote(layout,
            QStringLiteral("Your review is saved for this session. It does not verify startup, installation or "
                           "working hardware. A recovery kit is optional."),
            column);
    return column;
}

} // namespace corbelan::InstallerReadiness
