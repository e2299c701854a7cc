#include "compat/advice/PreflightAdvisor.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace corbelan;

namespace corbelan {
// Failure messages name the step by its title.
void PrintTo(const PreflightStep &step, std::ostream *out)
{
    *out << step.title().toStdString() << " / " << step.reason().toStdString();
}
} // namespace corbelan

namespace {

using Step = PreflightStep;

const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

TimeMachineStatus timeMachine(TimeMachineStatus::State state, std::optional<qint64> hoursSinceBackup)
{
    TimeMachineStatus status;
    status.checkedAt = kNow;
    status.state = state;
    status.source = QString::fromLatin1(TimeMachineStatus::kSourcePreferences);
    if (hoursSinceBackup)
        status.lastBackup = kNow.addSecs(-*hoursSinceBackup * 3600);
    status.lastAttemptFailed = false;
    return status;
}

// An official upgrade of this Mac with every confirmation given and a backup from this morning.
PreflightInput readyInput()
{
    PreflightInput input;
    input.status = QStringLiteral("official");
    input.route = QStringLiteral("apple");
    input.targetName = QStringLiteral("Sonoma");
    input.targetMajor = 14;
    for (const char *task : {"backup", "storage", "recovery", "apps", "limitations"})
        input.checks.insert(QString::fromLatin1(task), true);
    input.deviceRoleKnown = true;
    input.timeMachine = timeMachine(TimeMachineStatus::State::Configured, 3);
    input.now = kNow;
    return input;
}

void patcherRoute(PreflightInput &input)
{
    input.status = QStringLiteral("experimental");
    input.route = QStringLiteral("oclp-stable");
}

void downgrade(PreflightInput &input)
{
    input.status = QStringLiteral("downgrade");
    input.targetName = QStringLiteral("Monterey");
    input.targetMajor = 12;
}

void offerPatcher(PreflightInput &input)
{
    input.patcherOffer = true;
    input.patcherVersion = QStringLiteral("2.1.0b2");
    input.patcherPrerelease = true;
}

void runningExperimental(PreflightInput &input)
{
    patcherRoute(input);
    input.targetRunning = true;
    input.postInstall = PostInstallNextAction::OpenPatcher;
}

PreflightPathItem item(const char *id, int number, bool done)
{
    return {QString::fromLatin1(id), number, QStringLiteral("Title"), QStringLiteral("Hint"), done};
}

struct NextCase
{
    const char *name;
    void (*change)(PreflightInput &);
    Step expected;
};

class NextStepTest : public ::testing::TestWithParam<NextCase>
{
};

TEST_P(NextStepTest, FirstApplicableRule)
{
    PreflightInput input = readyInput();
    GetParam().change(input);
    EXPECT_EQ(PreflightAdvisor::next(input), GetParam().expected);
}

const QDateTime kStaleBackup = kNow.addSecs(-10 * 24 * 3600);
const QDateTime kRecentBackup = kNow.addSecs(-3 * 3600);
const Step kConfirmBackup{Step::Confirm{QStringLiteral("backup")}};
const Step kSoftwareUpdate{Step::UpgradeWithSoftwareUpdate{QStringLiteral("Sonoma")}};
const Step kPostInstallGuide{Step::OpenGuide{Step::Guide::DortaniaPostInstall}};
const Step kDownloadPrerelease{Step::DownloadPatcher{QStringLiteral("2.1.0b2"), true}};

INSTANTIATE_TEST_SUITE_P(
    Rules, NextStepTest,
    ::testing::Values(
        NextCase{"blocked", [](PreflightInput &i) { i.status = QStringLiteral("blocked"); },
                 Step{Step::ReviewCompatibility{}}},
        NextCase{"status_in_other_case",
                 [](PreflightInput &i) {
                     i.status = QStringLiteral("Official");
                     i.checks.clear();
                 },
                 Step{Step::ReviewCompatibility{}}},
        NextCase{"ready_official", [](PreflightInput &) {}, kSoftwareUpdate},
        NextCase{"ready_official_entered_by_hand", [](PreflightInput &i) { i.manual = true; },
                 Step{Step::OpenGuide{Step::Guide::AppleInstall}}},
        // Backup gate.
        NextCase{"backup_unconfirmed_recent_backup", [](PreflightInput &i) { i.checks.remove(QStringLiteral("backup")); },
                 kConfirmBackup},
        NextCase{"backup_unconfirmed_last_attempt_failed",
                 [](PreflightInput &i) {
                     i.checks[QStringLiteral("backup")] = false;
                     i.timeMachine->lastAttemptFailed = true;
                 },
                 Step{Step::BackUpNow{kRecentBackup}}},
        NextCase{"backup_unconfirmed_stale",
                 [](PreflightInput &i) {
                     i.checks.remove(QStringLiteral("backup"));
                     i.timeMachine = timeMachine(TimeMachineStatus::State::Configured, 240);
                 },
                 Step{Step::BackUpNow{kStaleBackup}}},
        NextCase{"backup_unconfirmed_aging",
                 [](PreflightInput &i) {
                     i.checks.remove(QStringLiteral("backup"));
                     i.timeMachine = timeMachine(TimeMachineStatus::State::Configured, 72);
                 },
                 kConfirmBackup},
        NextCase{"backup_unconfirmed_never_backed_up",
                 [](PreflightInput &i) {
                     i.checks.remove(QStringLiteral("backup"));
                     i.timeMachine = timeMachine(TimeMachineStatus::State::Configured, std::nullopt);
                 },
                 Step{Step::BackUpNow{}}},
        NextCase{"backup_unconfirmed_not_configured",
                 [](PreflightInput &i) {
                     i.checks.remove(QStringLiteral("backup"));
                     i.timeMachine = timeMachine(TimeMachineStatus::State::NotConfigured, std::nullopt);
                 },
                 Step{Step::SetUpTimeMachine{}}},
        NextCase{"backup_unconfirmed_running",
                 [](PreflightInput &i) {
                     i.checks.remove(QStringLiteral("backup"));
                     i.timeMachine = timeMachine(TimeMachineStatus::State::Running, 240);
                 },
                 kConfirmBackup},
        NextCase{"backup_unconfirmed_no_reading",
                 [](PreflightInput &i) {
                     i.checks.remove(QStringLiteral("backup"));
                     i.timeMachine.reset();
                 },
                 kConfirmBackup},
        NextCase{"entered_by_hand_never_gets_time_machine",
                 [](PreflightInput &i) {
                     i.checks.remove(QStringLiteral("backup"));
                     i.manual = true;
                     i.timeMachine = timeMachine(TimeMachineStatus::State::NotConfigured, std::nullopt);
                 },
                 kConfirmBackup},
        NextCase{"backup_confirmed_time_machine_ignored",
                 [](PreflightInput &i) { i.timeMachine = timeMachine(TimeMachineStatus::State::NotConfigured, {}); },
                 kSoftwareUpdate},
        // Use of the Mac and confirmations.
        NextCase{"patcher_route_asks_use_first",
                 [](PreflightInput &i) {
                     patcherRoute(i);
                     i.deviceRoleKnown = false;
                     i.checks.clear();
                     i.checks[QStringLiteral("backup")] = true;
                 },
                 Step{Step::ChooseUse{}}},
        NextCase{"backup_before_use",
                 [](PreflightInput &i) {
                     patcherRoute(i);
                     i.deviceRoleKnown = false;
                     i.checks.clear();
                 },
                 kConfirmBackup},
        NextCase{"apple_route_never_asks_use", [](PreflightInput &i) { i.deviceRoleKnown = false; },
                 kSoftwareUpdate},
        NextCase{"storage_before_apps",
                 [](PreflightInput &i) {
                     i.checks[QStringLiteral("storage")] = false;
                     i.checks.remove(QStringLiteral("apps"));
                 },
                 Step{Step::Confirm{QStringLiteral("storage")}}},
        NextCase{"recovery_before_apps",
                 [](PreflightInput &i) {
                     i.checks.remove(QStringLiteral("recovery"));
                     i.checks.remove(QStringLiteral("apps"));
                 },
                 Step{Step::Confirm{QStringLiteral("recovery")}}},
        NextCase{"limitations_last", [](PreflightInput &i) { i.checks.remove(QStringLiteral("limitations")); },
                 Step{Step::Confirm{QStringLiteral("limitations")}}},
        // The path.
        NextCase{"path_patcher_on_offer",
                 [](PreflightInput &i) {
                     patcherRoute(i);
                     offerPatcher(i);
                     i.path = {item("usb", 1, true), item("patcher", 2, false), item("kit", 3, false)};
                 },
                 kDownloadPrerelease},
        NextCase{"path_patcher_already_downloaded",
                 [](PreflightInput &i) {
                     patcherRoute(i);
                     offerPatcher(i);
                     i.patcherDownloaded = true;
                     i.path = {item("patcher", 2, false)};
                 },
                 Step{Step::ContinuePath{item("patcher", 2, false)}}},
        NextCase{"path_installer_for_downgrade",
                 [](PreflightInput &i) {
                     downgrade(i);
                     i.path = {item("installer", 1, false)};
                 },
                 Step{Step::FindInstaller{QStringLiteral("Monterey")}}},
        NextCase{"path_installer_for_downgrade_entered_by_hand",
                 [](PreflightInput &i) {
                     downgrade(i);
                     i.manual = true;
                     i.path = {item("installer", 1, false)};
                 },
                 Step{Step::ContinuePath{item("installer", 1, false)}}},
        NextCase{"path_done_patcher_still_on_offer",
                 [](PreflightInput &i) {
                     patcherRoute(i);
                     offerPatcher(i);
                     i.path = {item("usb", 1, true), item("patcher", 2, true)};
                 },
                 Step{Step::OpenGuide{Step::Guide::Dortania}}},
        NextCase{"no_path_patcher_on_offer",
                 [](PreflightInput &i) {
                     patcherRoute(i);
                     offerPatcher(i);
                 },
                 kDownloadPrerelease},
        NextCase{"no_path_offer_without_version",
                 [](PreflightInput &i) {
                     patcherRoute(i);
                     offerPatcher(i);
                     i.patcherVersion.reset();
                 },
                 Step{Step::OpenGuide{Step::Guide::Dortania}}},
        NextCase{"no_path_downgrade_installer_missing",
                 [](PreflightInput &i) {
                     downgrade(i);
                     i.localInstallerMajors = {13, 14};
                 },
                 Step{Step::FindInstaller{QStringLiteral("Monterey")}}},
        NextCase{"no_path_downgrade_installer_here",
                 [](PreflightInput &i) {
                     downgrade(i);
                     i.localInstallerMajors = {14, 12.0};
                 },
                 Step{Step::OpenGuide{Step::Guide::AppleReinstall}}},
        NextCase{"no_path_downgrade_patcher_route",
                 [](PreflightInput &i) {
                     downgrade(i);
                     i.route = QStringLiteral("oclp-stable");
                     i.localInstallerMajors = {12};
                 },
                 Step{Step::OpenGuide{Step::Guide::Dortania}}},
        NextCase{"no_path_downgrade_entered_by_hand",
                 [](PreflightInput &i) {
                     downgrade(i);
                     i.manual = true;
                 },
                 Step{Step::OpenGuide{Step::Guide::AppleReinstall}}},
        NextCase{"downgrade_running_takes_no_branch",
                 [](PreflightInput &i) {
                     downgrade(i);
                     i.targetRunning = true;
                     i.checks.remove(QStringLiteral("storage"));
                 },
                 Step{Step::Confirm{QStringLiteral("storage")}}},
        // Installed branch.
        NextCase{"installed_all_held", [](PreflightInput &i) { i.targetRunning = true; },
                 Step{Step::OpenSoftwareUpdate{}}},
        NextCase{"installed_entered_by_hand",
                 [](PreflightInput &i) {
                     i.targetRunning = true;
                     i.manual = true;
                 },
                 Step{Step::OpenGuide{Step::Guide::AppleUpdate}}},
        NextCase{"installed_storage_not_asked",
                 [](PreflightInput &i) {
                     i.targetRunning = true;
                     i.checks.remove(QStringLiteral("storage"));
                 },
                 Step{Step::OpenSoftwareUpdate{}}},
        NextCase{"installed_apps_unheld",
                 [](PreflightInput &i) {
                     i.targetRunning = true;
                     i.checks.remove(QStringLiteral("apps"));
                     i.checks.remove(QStringLiteral("limitations"));
                 },
                 Step{Step::Confirm{QStringLiteral("apps")}}},
        NextCase{"installed_backup_gate",
                 [](PreflightInput &i) {
                     i.targetRunning = true;
                     i.checks.clear();
                     i.timeMachine = timeMachine(TimeMachineStatus::State::NotConfigured, std::nullopt);
                 },
                 Step{Step::SetUpTimeMachine{}}},
        // Post-install branch.
        NextCase{"post_install_patcher_installed",
                 [](PreflightInput &i) {
                     runningExperimental(i);
                     offerPatcher(i);
                     i.patcherInstalled = true;
                     i.checks.clear();
                 },
                 Step{Step::OpenPatcher{}}},
        NextCase{"post_install_saved_package",
                 [](PreflightInput &i) {
                     runningExperimental(i);
                     offerPatcher(i);
                     i.patcherDownloaded = true;
                 },
                 Step{Step::InstallSavedPatcher{QStringLiteral("2.1.0b2")}}},
        NextCase{"post_install_package_on_offer",
                 [](PreflightInput &i) {
                     runningExperimental(i);
                     offerPatcher(i);
                 },
                 kDownloadPrerelease},
        NextCase{"post_install_nothing_to_get",
                 [](PreflightInput &i) {
                     runningExperimental(i);
                     i.checks.clear();
                 },
                 kPostInstallGuide},
        NextCase{"post_install_hardware_all_held",
                 [](PreflightInput &i) {
                     runningExperimental(i);
                     offerPatcher(i);
                     i.patcherInstalled = true;
                     i.postInstall = PostInstallNextAction::CheckHardwareFeatures;
                 },
                 kPostInstallGuide},
        NextCase{"post_install_hardware_backup_gate",
                 [](PreflightInput &i) {
                     runningExperimental(i);
                     i.postInstall = PostInstallNextAction::CheckHardwareFeatures;
                     i.checks.remove(QStringLiteral("backup"));
                     i.timeMachine = timeMachine(TimeMachineStatus::State::Configured, 240);
                 },
                 Step{Step::BackUpNow{kStaleBackup}}},
        NextCase{"post_install_hardware_limitations",
                 [](PreflightInput &i) {
                     runningExperimental(i);
                     i.postInstall = PostInstallNextAction::CheckHardwareFeatures;
                     i.checks.remove(QStringLiteral("storage"));
                     i.checks.remove(QStringLiteral("limitations"));
                 },
                 Step{Step::Confirm{QStringLiteral("limitations")}}},
        NextCase{"post_install_by_hand_package_on_offer",
                 [](PreflightInput &i) {
                     runningExperimental(i);
                     i.manual = true;
                     offerPatcher(i);
                     i.checks.clear();
                 },
                 kDownloadPrerelease},
        NextCase{"post_install_by_hand_hardware_asks_tasks",
                 [](PreflightInput &i) {
                     runningExperimental(i);
                     i.manual = true;
                     i.postInstall = PostInstallNextAction::CheckHardwareFeatures;
                     offerPatcher(i);
                     i.checks.remove(QStringLiteral("recovery"));
                 },
                 Step{Step::Confirm{QStringLiteral("recovery")}}},
        NextCase{"post_install_by_hand_all_held",
                 [](PreflightInput &i) {
                     runningExperimental(i);
                     i.manual = true;
                     i.patcherInstalled = true;
                 },
                 kPostInstallGuide}),
    CaseName());

} // namespace
