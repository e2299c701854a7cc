/*
 * Checks what the installer-readiness functions show for a given preparation state and what their
 * buttons then do. A test fills PreparationInputs, sceneOf() turns them into a scene, and the
 * function under test builds a widget or a value from that scene. Presses go through
 * ProgramControls into a test program's models, where the results are read back. The inputs and
 * those models are separate: a press changes the models alone, so a test that wants the new state
 * drawn must copy it into the inputs and build the scene again.
 */
#include "views/preparation/InstallerReadiness.h"

#include "ControlsTesting.h"
#include "PreparationTesting.h"

#include "design/ExternalLink.h"
#include "design/InteractiveControl.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/StatusChip.h"
#include "models/AppModel.h"
#include "models/PlannerModel.h"
#include "models/PreflightModel.h"

#include <QLabel>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan {
namespace {

using testing::installerDrive;
using testing::preparationAssessment;
using testing::scanOf;

// The default version is the one savedRecord() and installedPatcher() also use, so a test that
// combines them describes a single release. Change the three together.
PatcherDownloadOffer offer(const QString &version = QStringLiteral("2.4.1"))
{
    PatcherDownloadOffer o;
    o.version = version;
    o.channel = QStringLiteral("stable");
    return o;
}

// Sets no path. A test that presses the reveal link has to fill it in first, as the package card
// test does.
PatcherDownloadRecord savedRecord()
{
    PatcherDownloadRecord record;
    record.version = QStringLiteral("2.4.1");
    return record;
}

CompatibilityAssessment openCoreAssessment()
{
    CompatibilityAssessment a = preparationAssessment(QStringLiteral("experimental"), true);
    // Starts from an empty record, replacing whatever the fixture put there, so the download offer
    // is the one thing set in it. The optional must also hold a value before the next line reaches
    // through it.
    a.compatibility = CompatibilityRecord{};
    a.compatibility->oclp.download = offer();
    return a;
}

// Builds the state from the inputs on each call, which is why the tests call it again after every
// change to their inputs.
InstallationScene sceneOf(const PreparationInputs &in, PreparationViewState view = {})
{
    return {PreparationState(in), std::move(view)};
}

PatcherStatus installedPatcher()
{
    PatcherStatus status;
    status.appVersion = QStringLiteral("2.4.1");
    return status;
}

// What the program did after a press, read off its models: what it announced, the kit error line,
// Apple's list error and the pages it asked to open.
class Effects
{
public:
    // The program is kept by reference and must outlive this object. Create it before the press:
    // announcements and opened pages are caught as they happen and cannot be recovered later.
    explicit Effects(testing::ProgramControls &program)
        : m_program(program)
    {
        QObject::connect(&program.program.model(), &AppModel::announcementRequested, &m_context,
                         [this](const QString &message) { m_seen << QStringLiteral("announced:") + message; });
        ExternalLink::setOpener([this](const QUrl &url) { m_seen << QStringLiteral("opened:") + url.toString(); });
    }
    // The opener is shared by the whole process and its lambda captures this object. Left in
    // place, a link pressed in a later test would write into a destroyed list.
    ~Effects() { ExternalLink::setOpener({}); }
    // The connected lambdas write to the original's list, so a copy would miss later events, and
    // its destructor would remove the opener the original still relies on.
    Effects(const Effects &) = delete;
    Effects &operator=(const Effects &) = delete;

    // Events come first, in the order they happened, then the two errors as they stand at the time
    // of the call. Expected lists must follow that order: the "not-read" case has the announcement
    // before the Apple error.
    [[nodiscard]] QStringList seen() const
    {
        QStringList seen = m_seen;
        const PreflightModel &preflight = m_program.program.preflight();
        if (preflight.kitError())
            seen << QStringLiteral("kit error:") + *preflight.kitError();
        if (preflight.appleInstallerError())
            seen << QStringLiteral("apple error:") + *preflight.appleInstallerError();
        return seen;
    }

private:
    testing::ProgramControls &m_program;
    // Receiver of the announcement connection. Qt drops the connection when it is destroyed, so
    // the lambda cannot outlive this object.
    QObject m_context;
    QStringList m_seen;
};

// Used in two directions: as the answer expected from the controller after a press, and as an
// error fed into the inputs that the alternates list must repeat word for word.
const QString kAppleToolMissing = QStringLiteral("Apple’s full installers are listed and downloaded by macOS’s "
                                                 "softwareupdate tool, which isn’t available on this system.");

TEST(InstallerReadinessDownloadAction, FiveRowsByObjectName)
{
    // 15.10 stands between the others, so taking the first or last entry would fail the "listed"
    // case. 14.7 is not a version of the target, macOS 15, so a list holding it alone has been
    // read but offers nothing to fetch.
    const QList<AppleFullInstaller> listed = {testing::appleInstaller(QStringLiteral("15.1"), 14'900'000'000),
                                              testing::appleInstaller(QStringLiteral("15.10"), 15'100'000'000),
                                              testing::appleInstaller(QStringLiteral("14.7"), 13'000'000'000)};
    struct Case
    {
        const char *name;
        bool fetching;
        // No value means Apple's list has not been read; an empty list means it was read and held
        // nothing. The two lead to different buttons, "Find" and Apple's download page.
        std::optional<QList<AppleFullInstaller>> apple;
        bool checking;
        bool openCore;
        bool patcherInstalled;
        const char *id; // empty: nothing shown
        const char *title;
        bool enabled;
        // What the press did, as Effects sees it on this system (Apple's tool is missing here).
        QStringList effects;
    };
    // Seven cases, five outcomes: no control, or one of four object names. "path-find-installer"
    // appears enabled and disabled. The last two cases each lack one half of what the OCLP button
    // needs, a patcher installed and a plan on the patcher route, and both fall through to Apple's
    // page.
    const Case cases[] = {
        {"fetching", true, listed, false, false, false, "", "", false, {}},
        // The fetch asks the controller, which finds Apple's tool missing and says so on its list line.
        {"listed",
         false,
         listed,
         false,
         false,
         false,
         "installer-fetch",
         "Download macOS 15.10…",
         true,
         {QStringLiteral("apple error:") + kAppleToolMissing}},
        // "Find" loads the list: the same answer, and an announcement for the press.
        {"not-read",
         false,
         std::nullopt,
         false,
         false,
         false,
         "path-find-installer",
         "Find macOS Sequoia Download",
         true,
         {QStringLiteral("announced:") + kAppleToolMissing, QStringLiteral("apple error:") + kAppleToolMissing}},
        {"reading", false, std::nullopt, true, false, false, "path-find-installer", "Checking Apple…", false, {}},
        // The program's own reading of this Mac has no patcher, so opening it says so.
        {"oclp-installed",
         false,
         QList<AppleFullInstaller>{listed[2]},
         false,
         true,
         true,
         "installer-open-oclp",
         "Download with OCLP…",
         true,
         {QStringLiteral("kit error:OpenCore Legacy Patcher isn’t installed here. Download the reviewed official "
                         "package first.")}},
        {"apple-page",
         false,
         QList<AppleFullInstaller>{},
         false,
         true,
         false,
         "installer-apple-options",
         "Apple’s Installer Downloads ↗",
         true,
         {QStringLiteral("opened:https://support.apple.com/en-us/102662")}},
        {"apple-page-without-opencore",
         false,
         QList<AppleFullInstaller>{},
         false,
         false,
         true,
         "installer-apple-options",
         "Apple’s Installer Downloads ↗",
         true,
         {QStringLiteral("opened:https://support.apple.com/en-us/102662")}},
    };
    for (const Case &c : cases) {
        PreparationInputs in;
        in.assessment = c.openCore ? openCoreAssessment() : preparationAssessment(QStringLiteral("official"));
        in.appleInstallers = c.apple;
        in.fetchingAppleInstaller = c.fetching;
        in.checkingAppleInstallers = c.checking;
        if (c.patcherInstalled)
            in.patcher = installedPatcher();
        // A new program for each case, because the errors a press leaves on the models would show
        // up in the next case's effects. Declared before the effects and the control, it is
        // destroyed after both.
        testing::ProgramControls program;
        const Effects effects(program);
        std::unique_ptr<QWidget> control(InstallerReadiness::downloadActionControl(sceneOf(in), program.controls));
        if (QString::fromUtf8(c.id).isEmpty()) {
            EXPECT_EQ(control, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->objectName(), QString::fromUtf8(c.id)) << c.name;
        EXPECT_EQ(control->isEnabled(), c.enabled) << c.name;
        // The control's concrete type varies by case, so the press goes through the shared base.
        // This points into the object the unique_ptr owns.
        auto *control2 = qobject_cast<InteractiveControl *>(control.get());
        ASSERT_NE(control2, nullptr) << c.name;
        if (auto *native = qobject_cast<NativeButton *>(control.get())) {
            EXPECT_EQ(native->title(), QString::fromUtf8(c.title)) << c.name;
        }
        if (c.enabled) {
            // Building the control must have no effect of its own; otherwise the comparison after
            // the press could not be credited to the press.
            ASSERT_EQ(effects.seen(), QStringList{}) << c.name;
            control2->activate();
            program.program.settle();
            EXPECT_EQ(effects.seen(), c.effects) << c.name;
        }
    }
}

TEST(InstallerReadinessDownloadAction, PickedVersionElseNewest)
{
    PreparationInputs in;
    in.assessment = preparationAssessment(QStringLiteral("official"));
    in.appleInstallers = QList<AppleFullInstaller>{testing::appleInstaller(QStringLiteral("15.2"), 1),
                                                   testing::appleInstaller(QStringLiteral("15.10.1"), 1)};
    PreparationViewState view;
    view.selectedAppleVersion = QStringLiteral("15.2");
    EXPECT_EQ(InstallerReadiness::downloadAction(sceneOf(in, view)).installer->version, "15.2");
    view.selectedAppleVersion = QStringLiteral("15.3");
    EXPECT_EQ(InstallerReadiness::downloadAction(sceneOf(in, view)).installer->version, "15.10.1")
        << "a version no longer listed falls back to the newest";
}

// "Other installer options" opened onto no version says why: Apple's list is being read, could not
// be read, was never read, or has nothing for the target.
TEST(InstallerReadinessAlternates, SayWhyNoVersionIsListed)
{
    testing::ProgramControls program;
    // Returns the text of the explanatory line, or no value when the line is absent, so a missing
    // line is told apart from an empty one. The text is copied out before the widget is destroyed.
    const auto shownLine = [&program](const PreparationInputs &in) -> std::optional<QString> {
        PreparationViewState view;
        view.appleOptionsExpanded = true;
        const std::unique_ptr<QWidget> alternates(
            InstallerReadiness::alternates(sceneOf(in, view), program.controls, {}));
        const auto *line = alternates->findChild<QLabel *>(QStringLiteral("installer-options-none"));
        return line ? std::optional<QString>(line->text()) : std::nullopt;
    };
    PreparationInputs in;
    in.assessment = preparationAssessment(QStringLiteral("official"));
    EXPECT_EQ(shownLine(in), "Apple’s installer list hasn’t been read yet. Choose Check Again to read it.");
    in.checkingAppleInstallers = true;
    EXPECT_EQ(shownLine(in), "Checking Apple’s installer list…");
    // Each reason is withdrawn before the next is set, so one applies at a time. Which would win
    // if several held together is not settled here.
    in.checkingAppleInstallers = false;
    in.appleInstallerError = kAppleToolMissing;
    EXPECT_EQ(shownLine(in), kAppleToolMissing);
    in.appleInstallerError.reset();
    in.appleInstallers = QList<AppleFullInstaller>{testing::appleInstaller(QStringLiteral("14.7"), 1)};
    EXPECT_EQ(shownLine(in), "Apple’s installer list has no full installer of macOS Sequoia.");
    in.appleInstallers->append(testing::appleInstaller(QStringLiteral("15.2"), 1));
    EXPECT_EQ(shownLine(in), std::nullopt) << "a listed version needs no excuse";
}

// The model name comes from the assessment fixture. Without a model the arrow goes too, leaving
// the target name alone.
TEST(InstallerReadinessKitRequest, PlanLabelNamesTheModelWhenThereIsOne)
{
    CompatibilityAssessment assessment = openCoreAssessment();
    EXPECT_EQ(InstallerReadiness::planLabel(assessment), "MacBookPro11,4 → macOS Sequoia");
    assessment.modelId.reset();
    EXPECT_EQ(InstallerReadiness::planLabel(assessment), "macOS Sequoia");
}

TEST(InstallerReadinessReview, ResetsAfterARevisionBump)
{
    PreparationInputs in;
    in.assessment = preparationAssessment(QStringLiteral("official"));
    // The confirm button is enabled only while a matching installer drive is in the scan; the end
    // of this test removes it to show the other side.
    in.recoveryUSB = scanOf({installerDrive()});
    testing::ProgramControls program;
    PlannerModel &planner = *program.program.model().planner();

    std::unique_ptr<QWidget> review(InstallerReadiness::completionReview(sceneOf(in), program.controls));
    auto *button = review->findChild<NativeButton *>(QStringLiteral("installation-confirm"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title(), "Mark Guidance Reviewed");
    EXPECT_TRUE(button->isEnabled());
    button->activate();
    ASSERT_TRUE(planner.installationReviewedFor());
    // The planner stores a key rather than a yes or no. A state built afresh from the same inputs
    // gives the same key, which is how a later scene recognises its own review.
    EXPECT_EQ(*planner.installationReviewedFor(), PreparationState(in).reviewKey());
    // Carries the planner's answer back into the inputs by hand; without this the rebuilt review
    // would still read as unreviewed.
    in.installationReviewedFor = planner.installationReviewedFor();

    review.reset(InstallerReadiness::completionReview(sceneOf(in), program.controls));
    // The reset destroyed the previous widget and its button with it, so the pointer has to be
    // looked up again.
    button = review->findChild<NativeButton *>(QStringLiteral("installation-confirm"));
    EXPECT_EQ(button->title(), "Guidance Reviewed ✓");
    button->activate();
    EXPECT_EQ(planner.installationReviewedFor(), std::nullopt) << "pressed again, the review is cleared";

    // The inputs still hold the key from the first press, although the planner has just cleared
    // its own. The title therefore goes back because the new revision no longer matches that key,
    // not because the key is gone.
    in.installerCreationRevision += 1;
    review.reset(InstallerReadiness::completionReview(sceneOf(in), program.controls));
    EXPECT_EQ(review->findChild<NativeButton *>(QStringLiteral("installation-confirm"))->title(),
              "Mark Guidance Reviewed")
        << "a new installer creation voids the earlier review";

    // With no scan the button stays in place but disabled, and a label gives the reason.
    in.recoveryUSB.reset();
    review.reset(InstallerReadiness::completionReview(sceneOf(in), program.controls));
    EXPECT_FALSE(review->findChild<NativeButton *>(QStringLiteral("installation-confirm"))->isEnabled());
    QStringList texts;
    for (QLabel *label : review->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Check a matching installer USB first.")));
}

TEST(InstallerReadinessFindings, TellsNoScanFromNoUsableDrive)
{
    PreparationInputs in;
    in.assessment = preparationAssessment(QStringLiteral("official"));
    EXPECT_EQ(InstallerReadiness::usbFindings(sceneOf(in)).first(),
              Fact(QStringLiteral("Not checked · connect your USB, then choose Check USB."), false,
                   QStringLiteral("installation-no-usb")));
    // A scan that found no drives, as opposed to no scan at all, which the check above covers with
    // the value left unset.
    in.recoveryUSB = scanOf({});
    EXPECT_EQ(InstallerReadiness::usbFindings(sceneOf(in)).first().text,
              "No usable USB found · connect your installer USB and check again.");

    in.assessment = openCoreAssessment();
    RecoveryUSBReport drive = installerDrive();
    // With the EFI partition not mounted, the OpenCore finding must read as not checked, in a
    // neutral tone, rather than as a failure.
    drive.efiMounted = false;
    in.recoveryUSB = scanOf({drive});
    const QList<Fact> facts = InstallerReadiness::usbFindings(sceneOf(in));
    QStringList ids;
    // A fact without an id becomes an empty string here, so it would break the comparison below
    // instead of being passed over. That comparison also fixes the order of the findings.
    for (const Fact &fact : facts)
        ids << fact.id.value_or(QString());
    EXPECT_EQ(ids, (QStringList{"installation-finding-installer", "installation-finding-kit",
                                "installation-finding-openCore"}));
    EXPECT_TRUE(facts[2].text.startsWith(QStringLiteral("OpenCore: Not checked · "))) << facts[2].text.toStdString();
    EXPECT_EQ(facts[2].tone, Tone::Neutral);
}

TEST(InstallerReadinessPackageCard, OfferDownloadAndSavedPackage)
{
    testing::ProgramControls program;
    PreparationInputs in;
    in.assessment = openCoreAssessment();
    // The assessment still carries an offer; the catalog-only scope alone makes the card withhold
    // it.
    in.assessment.assessmentScope = QStringLiteral("catalog-only");
    std::unique_ptr<QWidget> card(InstallerReadiness::packageCard(sceneOf(in), program.controls));
    EXPECT_EQ(card->objectName(), "installation-oclp-readiness");
    EXPECT_NE(card->findChild<QLabel *>(QStringLiteral("installation-oclp-unavailable")), nullptr)
        << "no reviewed offer beyond the reported hardware";
    EXPECT_EQ(card->findChild<StatusChip *>()->title(), "Package needed");

    // Back to a confirmed plan. The three variants below are copies of this one, so none inherits
    // another's download state unless it is copied over explicitly.
    in.assessment = openCoreAssessment();
    PreparationInputs verifying = in;
    verifying.download = PatcherDownloader::State::verifying();
    card.reset(InstallerReadiness::packageCard(sceneOf(verifying), program.controls));
    auto *get = card->findChild<NativeButton *>(QStringLiteral("installation-get-oclp"));
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->title(), "Downloading OCLP…");
    EXPECT_FALSE(get->isEnabled());
    EXPECT_EQ(card->findChild<NativeButton *>(QStringLiteral("patcher-cancel")), nullptr)
        << "a verifying package cannot be cancelled";

    // While the package transfers, its progress and status lines show under the button.
    PreparationInputs transferring = in;
    // A transfer in progress, 1024 of 4096, a quarter done. Unlike the verifying state above, it
    // must offer a cancel button.
    transferring.download = PatcherDownloader::State::downloading(1024, 4096);
    transferring.downloadVersion = QStringLiteral("2.4.1");
    card.reset(InstallerReadiness::packageCard(sceneOf(transferring), program.controls));
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("patcher-progress")), nullptr);
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("patcher-status")), nullptr);
    EXPECT_NE(card->findChild<NativeButton *>(QStringLiteral("patcher-cancel")), nullptr);

    PreparationInputs saved = in;
    saved.savedPackage = savedRecord();
    saved.savedPackage->path = QStringLiteral("/home/me/Downloads/OpenCore-Patcher.pkg");
    saved.patcher = installedPatcher();
    // Keeps the unfinished transfer alongside the saved package, so the missing progress line
    // below shows that the saved package takes precedence, not merely that nothing was
    // downloading.
    saved.download = transferring.download;
    saved.downloadVersion = transferring.downloadVersion;
    card.reset(InstallerReadiness::packageCard(sceneOf(saved), program.controls));
    EXPECT_EQ(card->findChild<StatusChip *>()->title(), "Verified package");
    EXPECT_EQ(card->findChild<NativeButton *>(QStringLiteral("installation-get-oclp")), nullptr);
    EXPECT_NE(card->findChild<QLabel *>(QStringLiteral("installation-oclp-ready")), nullptr);
    EXPECT_NE(card->findChild<QLabel *>(QStringLiteral("installation-oclp-installed")), nullptr);
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("patcher-progress")), nullptr)
        << "a saved package hides the download-state lines";
    card->findChild<LinkButton *>(QStringLiteral("installation-reveal-oclp"))->activate();
    EXPECT_EQ(program.program.asked.last(), "/home/me/Downloads/OpenCore-Patcher.pkg")
        << "the saved package is shown in the file manager";
}

} // namespace
} // namespace corbelan
