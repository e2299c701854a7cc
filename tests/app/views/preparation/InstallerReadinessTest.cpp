#include "views/preparation/InstallerReadiness.h"

#include "PreparationTesting.h"

#include "design/ExternalLink.h"
#include "design/InteractiveControl.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/StatusChip.h"

#include <QLabel>
#include <QUrl>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::installerDrive;
using testing::preparationAssessment;
using testing::scanOf;

PatcherDownloadOffer offer(const QString &version = QStringLiteral("2.4.1"))
{
    PatcherDownloadOffer o;
    o.version = version;
    o.channel = QStringLiteral("stable");
    return o;
}

PatcherDownloadRecord savedRecord()
{
    PatcherDownloadRecord record;
    record.version = QStringLiteral("2.4.1");
    return record;
}

CompatibilityAssessment openCoreAssessment()
{
    CompatibilityAssessment a = preparationAssessment(QStringLiteral("experimental"), true);
    a.compatibility = CompatibilityRecord{};
    a.compatibility->oclp.download = offer();
    return a;
}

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

// Records what the controls call.
struct Recorder
{
    QStringList calls;
    std::optional<std::optional<QString>> stored;

    InstallationActions actions()
    {
        InstallationActions a;
        a.startDownload = [this](const PatcherDownloadOffer &o) { calls << QStringLiteral("download:") + o.version; };
        a.cancelDownload = [this] { calls << QStringLiteral("cancel"); };
        a.fetchAppleInstaller = [this](const AppleFullInstaller &i) { calls << QStringLiteral("fetch:") + i.version; };
        a.checkAppleInstallers = [this] { calls << QStringLiteral("check-apple"); };
        a.openInstalledPatcher = [this] { calls << QStringLiteral("open-oclp"); };
        a.revealPackage = [this](const PatcherDownloadRecord &r) { calls << QStringLiteral("reveal:") + r.version; };
        a.setInstallationReviewedFor = [this](const std::optional<QString> &key) { stored = key; };
        return a;
    }
};

TEST(InstallerReadinessDownloadAction, FiveRowsByObjectName)
{
    const QList<AppleFullInstaller> listed = {testing::appleInstaller(QStringLiteral("15.1"), 14'900'000'000),
                                              testing::appleInstaller(QStringLiteral("15.10"), 15'100'000'000),
                                              testing::appleInstaller(QStringLiteral("14.7"), 13'000'000'000)};
    struct Case
    {
        const char *name;
        bool fetching;
        std::optional<QList<AppleFullInstaller>> apple;
        bool checking;
        bool openCore;
        bool patcherInstalled;
        const char *id; // empty: nothing shown
        const char *title;
        bool enabled;
        const char *call;
    };
    const Case cases[] = {
        {"fetching", true, listed, false, false, false, "", "", false, ""},
        {"listed", false, listed, false, false, false, "installer-fetch", "Download macOS 15.10…", true, "fetch:15.10"},
        {"not-read", false, std::nullopt, false, false, false, "path-find-installer", "Find macOS Sequoia Download",
         true, "check-apple"},
        {"reading", false, std::nullopt, true, false, false, "path-find-installer", "Checking Apple…", false, ""},
        {"oclp-installed", false, QList<AppleFullInstaller>{listed[2]}, false, true, true, "installer-open-oclp",
         "Download with OCLP…", true, "open-oclp"},
        {"apple-page", false, QList<AppleFullInstaller>{}, false, true, false, "installer-apple-options",
         "Apple’s Installer Downloads ↗", true, "https://support.apple.com/en-us/102662"},
        {"apple-page-without-opencore", false, QList<AppleFullInstaller>{}, false, false, true,
         "installer-apple-options", "Apple’s Installer Downloads ↗", true, "https://support.apple.com/en-us/102662"},
    };
    QStringList opened;
    ExternalLink::setOpener([&opened](const QUrl &url) { opened << url.toString(); });
    for (const Case &c : cases) {
        PreparationInputs in;
        in.assessment = c.openCore ? openCoreAssessment() : preparationAssessment(QStringLiteral("official"));
        in.appleInstallers = c.apple;
        in.fetchingAppleInstaller = c.fetching;
        in.checkingAppleInstallers = c.checking;
        if (c.patcherInstalled)
            in.patcher = installedPatcher();
        Recorder recorder;
        opened.clear();
        std::unique_ptr<QWidget> control(InstallerReadiness::downloadActionControl(sceneOf(in), recorder.actions()));
        if (QString::fromUtf8(c.id).isEmpty()) {
            EXPECT_EQ(control, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->objectName(), QString::fromUtf8(c.id)) << c.name;
        EXPECT_EQ(control->isEnabled(), c.enabled) << c.name;
        auto *control2 = qobject_cast<InteractiveControl *>(control.get());
        ASSERT_NE(control2, nullptr) << c.name;
        if (auto *native = qobject_cast<NativeButton *>(control.get())) {
            EXPECT_EQ(native->title(), QString::fromUtf8(c.title)) << c.name;
        }
        if (c.enabled) {
            control2->activate();
            const QStringList seen = recorder.calls + opened;
            EXPECT_EQ(seen, QStringList{QString::fromUtf8(c.call)}) << c.name;
        }
    }
    ExternalLink::setOpener({});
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

TEST(InstallerReadinessKitRequest, HonoursTheIncludeFlag)
{
    PreparationInputs in;
    in.assessment = openCoreAssessment();
    QList<std::optional<PatcherDownloadRecord>> packagesAsked;
    const InstallerReadiness::KitContextSource context = [&](const std::optional<PatcherDownloadOffer> &o,
                                                             const std::optional<PatcherDownloadRecord> &saved) {
        packagesAsked << saved;
        OfflineKit::Context kit;
        kit.offer = o;
        kit.patcher = saved;
        return std::optional<OfflineKit::Context>(kit);
    };
    const InstallerReadiness::SavedPackageLookup lookup = [](const std::optional<PatcherDownloadOffer> &o) {
        return o ? std::optional<PatcherDownloadRecord>(savedRecord()) : std::nullopt;
    };
    bool spaceThrew = false;
    const InstallerReadiness::KitRequest request = InstallerReadiness::kitRequest(
        sceneOf(in), context, lookup, [&spaceThrew](const OfflineKit::Context &) -> std::optional<qint64> {
            spaceThrew = true;
            return std::nullopt;
        });
    const RecoveryToolsVolumeSelection selection{QStringLiteral("disk4"), QStringLiteral("Install macOS Sequoia"),
                                                 QStringLiteral("/media/usb"), 5'000'000'000};
    RecoveryUSBSummary summary;
    summary.kit = USBKitFinding::unreadable();

    const std::optional<PendingKitCopy> without = request(selection, summary, false);
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->context.patcher) << "a clear flag builds the kit without the saved package";
    EXPECT_EQ(without->context.offer->version, "2.4.1");
    EXPECT_FALSE(without->fresh) << "unreadable without a report";
    EXPECT_FALSE(without->requiredBytes);
    EXPECT_TRUE(spaceThrew);
    EXPECT_EQ(without->driveName, "Install macOS Sequoia");
    EXPECT_EQ(without->host, "this preparation Mac");
    EXPECT_EQ(without->planFor, "MacBookPro11,4 → macOS Sequoia");

    summary.kit = USBKitFinding::unreadable(RecoveryKitFolderReport{});
    const std::optional<PendingKitCopy> with = request(selection, summary, true);
    ASSERT_TRUE(with);
    EXPECT_EQ(with->context.patcher, savedRecord());
    EXPECT_TRUE(with->fresh) << "a kit report is there";

    const InstallerReadiness::KitRequest none = InstallerReadiness::kitRequest(
        sceneOf(in), [](const auto &, const auto &) { return std::optional<OfflineKit::Context>(); }, lookup);
    EXPECT_FALSE(none(selection, summary, true)) << "no kit context, no request";

    in.assessment.modelId.reset();
    EXPECT_EQ(InstallerReadiness::planLabel(in.assessment), "macOS Sequoia");
}

TEST(InstallerReadinessReview, ResetsAfterARevisionBump)
{
    PreparationInputs in;
    in.assessment = preparationAssessment(QStringLiteral("official"));
    in.recoveryUSB = scanOf({installerDrive()});
    Recorder recorder;

    std::unique_ptr<QWidget> review(InstallerReadiness::completionReview(sceneOf(in), recorder.actions()));
    auto *button = review->findChild<NativeButton *>(QStringLiteral("installation-confirm"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title(), "Mark Guidance Reviewed");
    EXPECT_TRUE(button->isEnabled());
    button->activate();
    ASSERT_TRUE(recorder.stored && *recorder.stored);
    in.installationReviewedFor = *recorder.stored;

    review.reset(InstallerReadiness::completionReview(sceneOf(in), recorder.actions()));
    button = review->findChild<NativeButton *>(QStringLiteral("installation-confirm"));
    EXPECT_EQ(button->title(), "Guidance Reviewed ✓");
    button->activate();
    EXPECT_EQ(*recorder.stored, std::nullopt) << "pressed again, the review is cleared";

    in.installerCreationRevision += 1;
    review.reset(InstallerReadiness::completionReview(sceneOf(in), recorder.actions()));
    EXPECT_EQ(review->findChild<NativeButton *>(QStringLiteral("installation-confirm"))->title(),
              "Mark Guidance Reviewed")
        << "a new installer creation voids the earlier review";

    in.recoveryUSB.reset();
    review.reset(InstallerReadiness::completionReview(sceneOf(in), recorder.actions()));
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
    in.recoveryUSB = scanOf({});
    EXPECT_EQ(InstallerReadiness::usbFindings(sceneOf(in)).first().text,
              "No usable USB found · connect your installer USB and check again.");

    in.assessment = openCoreAssessment();
    RecoveryUSBReport drive = installerDrive();
    drive.efiMounted = false;
    in.recoveryUSB = scanOf({drive});
    const QList<Fact> facts = InstallerReadiness::usbFindings(sceneOf(in));
    QStringList ids;
    for (const Fact &fact : facts)
        ids << fact.id.value_or(QString());
    EXPECT_EQ(ids, (QStringList{"installation-finding-installer", "installation-finding-kit",
                                "installation-finding-openCore"}));
    EXPECT_TRUE(facts[2].text.startsWith(QStringLiteral("OpenCore: Not checked · "))) << facts[2].text.toStdString();
    EXPECT_EQ(facts[2].tone, Tone::Neutral);
}

TEST(InstallerReadinessPackageCard, OfferDownloadAndSavedPackage)
{
    Recorder recorder;
    PreparationInputs in;
    in.assessment = openCoreAssessment();
    in.assessment.assessmentScope = QStringLiteral("catalog-only");
    std::unique_ptr<QWidget> card(InstallerReadiness::packageCard(sceneOf(in), recorder.actions(), {}));
    EXPECT_EQ(card->objectName(), "installation-oclp-readiness");
    EXPECT_NE(card->findChild<QLabel *>(QStringLiteral("installation-oclp-unavailable")), nullptr)
        << "no reviewed offer beyond the reported hardware";
    EXPECT_EQ(card->findChild<StatusChip *>()->title(), "Package needed");

    in.assessment = openCoreAssessment();
    PreparationInputs verifying = in;
    verifying.download = PatcherDownloader::State::verifying();
    card.reset(InstallerReadiness::packageCard(sceneOf(verifying), recorder.actions(), {}));
    auto *get = card->findChild<NativeButton *>(QStringLiteral("installation-get-oclp"));
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->title(), "Downloading OCLP…");
    EXPECT_FALSE(get->isEnabled());
    EXPECT_EQ(card->findChild<NativeButton *>(QStringLiteral("patcher-cancel")), nullptr)
        << "a verifying package cannot be cancelled";

    PreparationInputs transferring = in;
    transferring.download = PatcherDownloader::State::downloading(1024, 4096);
    bool linesAsked = false;
    InstallationSections sections;
    sections.downloadState = [&linesAsked](const PatcherDownloadOffer &) {
        linesAsked = true;
        return new QLabel(QStringLiteral("lines"));
    };
    card.reset(InstallerReadiness::packageCard(sceneOf(transferring), recorder.actions(), sections));
    card->findChild<NativeButton *>(QStringLiteral("patcher-cancel"))->activate();
    EXPECT_EQ(recorder.calls, QStringList{"cancel"});
    EXPECT_TRUE(linesAsked);

    PreparationInputs saved = in;
    saved.savedPackage = savedRecord();
    saved.patcher = installedPatcher();
    linesAsked = false;
    card.reset(InstallerReadiness::packageCard(sceneOf(saved), recorder.actions(), sections));
    EXPECT_EQ(card->findChild<StatusChip *>()->title(), "Verified package");
    EXPECT_EQ(card->findChild<NativeButton *>(QStringLiteral("installation-get-oclp")), nullptr);
    EXPECT_NE(card->findChild<QLabel *>(QStringLiteral("installation-oclp-ready")), nullptr);
    EXPECT_NE(card->findChild<QLabel *>(QStringLiteral("installation-oclp-installed")), nullptr);
    EXPECT_FALSE(linesAsked) << "a saved package hides the download-state lines";
    card->findChild<LinkButton *>(QStringLiteral("installation-reveal-oclp"))->activate();
    EXPECT_EQ(recorder.calls.last(), "reveal:2.4.1");
}

} // namespace
} // namespace corbelan
