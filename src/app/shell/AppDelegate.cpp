/*
 * Brings the program up, connects its parts and carries out menu commands. Launch builds the model
 * first, then the quit rules, the main window with its menu, and the updater. Afterwards a command
 * goes from the menu to perform(), which checks it against menuState() and passes it to one of
 * four handlers by subject. The Settings and About windows are made on first request. Requests
 * that can arrive before launch has finished, such as showMainWindow() and bringForward(), check
 * for the object they need.
 */
#include "AppDelegate.h"

#include "AboutPanel.h"
#include "AppUpdater.h"
#include "DetailRootView.h"
#include "EditCommands.h"
#include "MainMenu.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "PreparationComposition.h"
#include "QuitController.h"
#include "SidebarView.h"
#include "SupportEmail.h"
#include "design/Announcer.h"
#include "design/Appearance.h"
#include "design/ApplicationPalette.h"
#include "design/ExternalLink.h"
#include "models/AppBrand.h"
#include "models/FileDialogs.h"
#include "models/HealthModel.h"
#include "models/PlainAlert.h"
#include "models/PlannerModel.h"
#include "models/Preferences.h"
#include "models/PreflightModel.h"
#include "platform/CodeSignatureChecking.h"
#include "platform/PlatformServices.h"
#include "process/DiagnosticsLog.h"
#include "settings/SettingsWindowController.h"
#include "system/BuildProvenance.h"
#include "views/common/ScreenBinding.h"
#include "views/downloads/RecoveryKitConfirmationSheet.h"
#include "views/overview/InstallerIconCache.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>

namespace corbelan {

namespace {

// A window system activates a window within a few frames; past this a later start is told that
// the window did not come forward, still well within the time that start waits for an answer.
constexpr std::chrono::milliseconds kWindowActivationWait{400};

// The one question the quit rules ask: whether to stop an installer USB being made.
bool askToStopInstallerUSB()
{
    QMessageBox alert(QApplication::activeWindow());
    alert.setObjectName(QStringLiteral("quit-installer-usb-question"));
    alert.setIcon(QMessageBox::Warning);
    setPlainAlertText(alert, QStringLiteral("A USB installer is still being made"),
                      QStringLiteral("If you quit now, Tessary stops it and the USB drive is left "
                                     "half-written. It won’t work as an installer until you create it again."));
    // Keep Creating is both the default and the only button with the reject role, so Return and
    // Escape alike leave the drive's creation running.
    QPushButton *keep = alert.addButton(QStringLiteral("Keep Creating"), QMessageBox::RejectRole);
    QPushButton *stop = alert.addButton(QStringLiteral("Stop and Quit"), QMessageBox::DestructiveRole);
    keep->setObjectName(QStringLiteral("quit-keep-creating"));
    stop->setObjectName(QStringLiteral("quit-stop-and-quit"));
    alert.setDefaultButton(keep);
    alert.exec();
    return alert.clickedButton() == stop;
}

// Asks before a quit cuts short work other than the installer USB's creation.
bool askToStopWork(PreflightModel::QuitSensitiveWork work)
{
    using Work = PreflightModel::QuitSensitiveWork;
    // The recovery kit's texts are the starting values and the branches below replace them for the
    // other two kinds. A new kind of work without a branch of its own would be announced as a
    // recovery kit.
    QString message = QStringLiteral("A recovery kit is still being saved");
    QString detail = QStringLiteral("If you quit now, Tessary stops it and the kit is left unfinished. Save it "
                                    "again before relying on it.");
    QString keepTitle = QStringLiteral("Keep Saving");
    if (work == Work::PatcherDownload) {
        message = QStringLiteral("OpenCore Legacy Patcher is still downloading");
        detail = QStringLiteral("If you quit now, Tessary stops the download. A package that wasn’t checked and "
                                "saved yet isn’t kept.");
        keepTitle = QStringLiteral("Keep Downloading");
    } else if (work == Work::InstallerUSBFinishing) {
        message = QStringLiteral("The installer USB is still being finished");
        detail = QStringLiteral("If you quit now, Tessary stops checking the USB drive and adding the recovery kit. "
                                "Check the drive again before relying on it.");
        keepTitle = QStringLiteral("Keep Finishing");
    }
    QMessageBox alert(QApplication::activeWindow());
    alert.setObjectName(QStringLiteral("quit-work-question"));
    alert.setIcon(QMessageBox::Warning);
    // The message may name a drive or a Mac: shown as given, never as markup.
    setPlainAlertText(alert, message, detail);
    QPushButton *keep = alert.addButton(keepTitle, QMessageBox::RejectRole);
    QPushButton *stop = alert.addButton(QStringLiteral("Stop and Quit"), QMessageBox::DestructiveRole);
    keep->setObjectName(QStringLiteral("quit-keep-working"));
    stop->setObjectName(QStringLiteral("quit-stop-and-quit"));
    alert.setDefaultButton(keep);
    alert.exec();
    // Only a click on Stop and Quit counts as consent; dismissing the alert in another way keeps
    // the work going.
    return alert.clickedButton() == stop;
}

// menuState() and openAppleGuide() both look for this id among the plan's references, so the
// menu's rule and the page that opens rest on the same entry.
const QString kAppleGuideReference = QStringLiteral("apple-download");

// There is no default label, so a compiler that warns about unhandled enumerators can point out a
// new appearance. The last return serves a value that matches none of them and follows the system.
AppearancePreference appearancePreference(Preferences::Appearance appearance)
{
    switch (appearance) {
    case Preferences::Appearance::System:
        return AppearancePreference::System;
    case Preferences::Appearance::Light:
        return AppearancePreference::Light;
    case Preferences::Appearance::Dark:
        return AppearancePreference::Dark;
    }
    return AppearancePreference::System;
}

void applyAppearance(Preferences::Appearance appearance)
{
    Appearance::shared().setPreference(appearancePreference(appearance));
}

// "Tessary 1.2 (45) · 0123456789ab": the program as the support report names it.
QString diagnosticsProgramLine()
{
    // Both values go into one arg() call, which replaces the two markers in a single pass; a
    // percent sign inside the version wouldn't be taken for a marker.
    QString line = QStringLiteral("Tessary %1 (%2)").arg(AppBrand::version(), AppBrand::build());
    if (const std::optional<QString> commit = AppBrand::sourceCommit())
        line += QStringLiteral(" · ") + AppBrand::shownCommit(*commit);
    return line;
}

// Copying gives nothing to see by itself: a sheet on the main window says it happened.
void confirmDiagnosticsCopied(QWidget *window)
{
    // Made on the heap because open() returns at once: an alert on the stack would be destroyed
    // when this function ends, before it could be read. It deletes itself when closed.
    auto *alert = new QMessageBox(window);
    alert->setObjectName(QStringLiteral("diagnostics-copied"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Information);
    setPlainAlertText(*alert, QStringLiteral("Diagnostics copied"),
                      QStringLiteral("Paste them into your support message."));
    alert->setStandardButtons(QMessageBox::Ok);
    alert->open();
}

} // namespace

// Only stores what it is given. The services, the model and the windows are made in
// applicationDidFinishLaunching().
AppDelegate::AppDelegate(std::unique_ptr<Preferences> preferences, std::function<AppModelServices()> makeServices,
                         std::function<void()> quitApplication, QObject *parent)
    : QObject(parent)
    , m_preferences(std::move(preferences))
    , m_makeServices(std::move(makeServices))
    , m_quitApplication(std::move(quitApplication))
{
}

AppDelegate::~AppDelegate()
{
    // A sheet still open (the kit confirmation) moves the focus as its window goes; the menu it
    // would validate goes with that window.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The windows observe the model: they go first.
    delete m_about.data();
    // The settings window was given references to the model and preferences and a plain pointer to
    // the updater, so it has to go before the members that own them.
    m_settings.reset();
    m_mainWindow.reset();
}

// The order of the steps matters. The appearance is set before any window exists, the model comes
// before the views that refer to it, and the main window comes before the menu, which is built on
// that window's menu bar. The quit controller must exist before bindMainWindow() routes the
// window's closing to it.
void AppDelegate::applicationDidFinishLaunching()
{
    // Set once by hand, because the signal connected below reports only later changes.
    applyAppearance(m_preferences->appearance());
    connect(m_preferences.get(), &Preferences::appearanceChanged, this, &applyAppearance);
    // Menus and dialogs the toolkit draws follow the appearance too; the palette goes with the delegate.
    new ApplicationPalette(this);
    AppModelServices services = m_makeServices();
    // The values assigned from here on replace whatever the factory put in these fields, so they
    // have to come after the call to it and before the services are moved into the model.
    services.programDescription = diagnosticsProgramLine();
    // Version 1.2 with build 45 gives "1.2 (45)"; without a build it is just "1.2", so no empty
    // parentheses appear.
    services.kitAppVersion = AppBrand::build().isEmpty()
                                 ? AppBrand::version()
                                 : QStringLiteral("%1 (%2)").arg(AppBrand::version(), AppBrand::build());
    services.chooseExportFile = askForSessionExportFile;
    m_model = std::make_unique<AppModel>(*m_preferences, std::move(services));
    // The model's first reading is already running; its announcement arrives later, on this thread.
    connect(m_model.get(), &AppModel::announcementRequested, this, &Announcer::announce);
    // A new installer list may hold apps whose icons the map cached as missing.
    PreflightModel *preflight = &m_model->preflight();
    connect(preflight, &PreflightModel::installerListReplaced, this, [] { InstallerIconCache::reset(); });
    // Pages from the network open only through the https-only opener.
    connect(preflight, &PreflightModel::webPageRequested, this,
            [](const QString &address) { ExternalLink::open(address); });

    // Most of these functions ask the model when they are called, so the quit rules decide on the
    // work running at that moment and not on what was running at launch.
    QuitOperations operations;
    operations.confirmStopInstallerUSB = askToStopInstallerUSB;
    // The operations run while the delegate, and so the model, exists.
    operations.installerUSBRunning = [this] { return m_model->preflight().installerUSBRunning(); };
    operations.stopInstallerUSBBeforeQuit = [this](std::chrono::seconds limit) {
        m_model->preflight().stopInstallerUSBBeforeQuit(limit);
    };
    operations.sensitiveWork = [this] { return m_model->preflight().quitSensitiveWork(); };
    operations.confirmStopWork = askToStopWork;
    operations.stopWork = [this] { m_model->preflight().stopWorkBeforeQuit(); };
    // Apple's fetch is stopped without asking; the quit waits for it to close.
    operations.fetchingAppleInstaller = [this] { return m_model->preflight().fetchingAppleInstaller(); };
    operations.cancelAppleInstallerFetch = [this] { m_model->preflight().cancelAppleInstallerFetch(); };
    operations.finishBeforeQuit = [this] {
        // There may be no health model, and then there is nothing to finish.
        if (HealthModel *health = m_model->existingHealth())
            health->finishBeforeQuit();
    };
    m_quit = new QuitController(
        std::move(operations),
        [this] {
            // The window's state is saved before the quit is carried out, while the window
            // certainly still exists.
            m_mainWindow->saveWindowState();
            m_quitApplication();
        },
        this);

    auto *sidebar = new SidebarView;
    auto *detail = new DetailRootView(*m_model, *m_preferences);
    m_mainWindow = std::make_unique<MainWindowController>(sidebar, detail, m_preferences->defaults());
    // The menu bar lives in the main window on this system; its keys work in every window.
    m_menu = new MainMenu(
        m_mainWindow->window()->menuBar(),
        [this](MenuCommand command, const std::optional<QString> &represented) { perform(command, represented); },
        [this] { return menuState(); }, this);
    bindMainWindow(sidebar);
    // A background check or a relaunch waits while a long operation runs.
    m_updater = std::make_unique<AppUpdater>([this] { return m_model && m_model->hasActiveOperation(); },
                                             std::make_shared<UnavailableUpdateFramework>());
    showMainWindow();
    // Comes last, so the main window has already been asked to show when the updater begins its
    // work.
    m_updater->start(AppBrand::information(), QCoreApplication::arguments());
}

// Connects the main window with the model in both directions. It needs m_quit, m_menu and
// m_mainWindow, so launch calls it after all three are set.
void AppDelegate::bindMainWindow(SidebarView *sidebar)
{
    AppModel &model = *m_model;
    NavigationState &navigation = model.navigation();
    MainWindowController &controller = *m_mainWindow;
    // Signals report only later changes, so the section shown at the start is copied by hand.
    // After that the sidebar sends choices to the model and takes its selection from the
    // navigation state, which lets a section chosen elsewhere show up here too.
    sidebar->setSection(navigation.section());
    connect(sidebar, &SidebarView::sectionChosen, &model, &AppModel::setSection);
    connect(&navigation, &NavigationState::stateChanged, sidebar,
            [sidebar](const Navigation &shown) { sidebar->setSection(shown.section); });
    connect(&controller, &MainWindowController::sidebarCollapsedChanged, &navigation,
            &NavigationState::setSidebarCollapsed);
    // The window's collapsed state is the source here: it is copied to the navigation once, and
    // the connection above passes on later changes.
    navigation.setSidebarCollapsed(controller.isSidebarCollapsed());
    controller.window()->setEscapeHandler([&model] { return model.handleEscape(); });
    // A kit copy asked for on any screen is confirmed in one sheet over the main window, with
    // the offer the preparation side works with.
    new KitConfirmationPresenter(
        model.preflight(), controller.window(), [&model] { return reviewedPatcherOffer(model); }, this);
    // Closing the main window is treated as a request to quit and goes through the same questions
    // as the Quit command.
    controller.window()->setCloseHandler([this] { m_quit->requestQuit(); });
    connect(controller.window(), &MainWindow::visibilityChanged, &model, [&model](bool visible) {
        // Asked for at each change of visibility, since the health model may be absent.
        if (HealthModel *health = model.health())
            health->setWindowVisible(visible);
    });

    connect(&model, &AppModel::macChanged, this, &AppDelegate::updateSubtitle);
    updateSubtitle();

    // Key equivalents act without the menu being opened, so the enable rules follow the families
    // they read, as a screen does: the Mac, the assessment and plan, the engine, the sheets and
    // section, the installer USB being made, and (for the Edit items) the focused control.
    auto *menuBinding = new ScreenBinding(this);
    menuBinding->follow(model, &AppModel::macChanged)
        .follow(model, &AppModel::assessmentStateChanged)
        .follow(model, &AppModel::planChanged)
        .follow(model.scenario(), &ScenarioAssessment::engineErrorChanged)
        .follow(navigation, &NavigationState::stateChanged)
        .follow(model.preflight(), &PreflightModel::connectedUSBChanged)
        .follow(*qApp, &QApplication::focusChanged);
    // The state handed to the drawing function is ignored, because m_menu was given its own way to
    // menuState(). redraw() below runs the binding once without waiting for a first change.
    menuBinding->draw<MenuState>([this] { return menuState(); }, [this](const MenuState &) { m_menu->validate(); });
    menuBinding->redraw();
}

void AppDelegate::updateSubtitle()
{
    // Without a profile the subtitle is made from the scanning and manual flags alone, with no
    // model identifier.
    const std::optional<HardwareProfile> &profile = m_model->profile();
    m_mainWindow->setSubtitle(
        mainWindowSubtitle(m_model->scanning(), m_model->manual(), profile ? profile->modelIdentifier : std::nullopt));
}

// Takes a fresh snapshot on each call and changes nothing, so it can be asked for as often as
// needed, even before the model exists.
MenuState AppDelegate::menuState() const
{
    MenuState state;
    state.updaterExists = m_updater != nullptr;
    state.updaterCanCheck = m_updater && m_updater->canCheckForUpdates();
    // Filled in before the check for a model, since the edit commands depend only on the focused
    // widget.
    state.editCommands = EditCommands::available(QApplication::focusWidget());
    if (!m_model)
        return state;
    const AppModel &model = *m_model;
    state.launched = true;
    state.hasPlanner = model.planner() != nullptr;
    state.scanning = model.scanning();
    state.showingManualEntry = model.navigation().showingManualEntry();
    state.canChangeScenario = model.canChangeScenario();
    state.hasEngineError = model.scenario().engineError().has_value();
    state.canReturnToDetected = model.canReturnToDetected();
    state.hasAssessment = model.assessment().has_value();
    // Without a planner there are no references to search, and planHasAppleGuide keeps its initial
    // value.
    if (const PlannerModel *planner = model.planner()) {
        const QList<SourceReference> &references = planner->document().references;
        state.planHasAppleGuide =
            std::any_of(references.begin(), references.end(),
                        [](const SourceReference &reference) { return reference.id == kAppleGuideReference; });
    }
    state.section = model.navigation().section();
    return state;
}

void AppDelegate::perform(MenuCommand command, const std::optional<QString> &represented)
{
    // Key equivalents reach here without the menu opening: the enable rules are asked again.
    if (!validateMenuItem(command, represented, false, menuState()).enabled)
        return;
    // Every command is listed and there is no default label, so a compiler with such warnings can
    // flag a new one here. The handlers can't help with that: their default branches silently
    // return.
    switch (command) {
    case MenuCommand::None:
        return;
    case MenuCommand::ShowAbout:
    case MenuCommand::CheckForUpdates:
    case MenuCommand::ShowSettings:
    case MenuCommand::ShowPrivacySettings:
    case MenuCommand::ShowSection:
    case MenuCommand::Quit:
    case MenuCommand::ToggleSidebar:
        performAppCommand(command, represented);
        return;
    case MenuCommand::SharePhonePlan:
    case MenuCommand::SavePhonePlan:
    case MenuCommand::CopyDiagnostics:
    case MenuCommand::ReadThisMacAgain:
    case MenuCommand::AssessDifferentModel:
    case MenuCommand::ReturnToThisMac:
        performMacCommand(command);
        return;
    case MenuCommand::OpenAppleGuide:
    case MenuCommand::OpenSupport:
    case MenuCommand::OpenPrivacyPolicy:
    case MenuCommand::EmailSupport:
        performHelpCommand(command);
        return;
    case MenuCommand::Hide:
    case MenuCommand::CloseWindow:
    case MenuCommand::Undo:
    case MenuCommand::Redo:
    case MenuCommand::Cut:
    case MenuCommand::Copy:
    case MenuCommand::Paste:
    case MenuCommand::Delete:
    case MenuCommand::SelectAll:
    case MenuCommand::ToggleFullScreen:
    case MenuCommand::Minimize:
    case MenuCommand::Zoom:
    case MenuCommand::BringAllToFront:
        performWindowCommand(command);
        return;
    }
}

void AppDelegate::performAppCommand(MenuCommand command, const std::optional<QString> &represented)
{
    switch (command) {
    case MenuCommand::ShowAbout:
        showAbout();
        return;
    case MenuCommand::CheckForUpdates:
        if (m_updater)
            m_updater->checkForUpdates();
        return;
    case MenuCommand::ShowSettings:
        showSettings();
        return;
    case MenuCommand::ShowPrivacySettings:
        // showSettings() takes a plain index, so the pane is cast to its number, 2, and
        // paneFromIndex() turns that back into Privacy.
        showSettings(int(SettingsWindowController::Pane::Privacy));
        return;
    case MenuCommand::ShowSection:
        // A command with no section attached, or with text that names no section, does nothing;
        // the window isn't brought up either.
        if (const std::optional<AppSection> section = represented ? appSectionFromRaw(*represented) : std::nullopt) {
            showMainWindow();
            m_model->setSection(*section);
        }
        return;
    case MenuCommand::Quit:
        m_quit->requestQuit();
        return;
    case MenuCommand::ToggleSidebar:
        m_mainWindow->toggleSidebar();
        return;
    default:
        // perform() names every command and hands over only the ones above.
        return;
    }
}

void AppDelegate::performMacCommand(MenuCommand command)
{
    switch (command) {
    case MenuCommand::SharePhonePlan:
        // Without a planner there is no plan to share, so the command ends quietly. Saving the
        // plan follows the same rule.
        if (PlannerModel *planner = m_model->planner())
            planner->sharePlan();
        return;
    case MenuCommand::SavePhonePlan:
        if (PlannerModel *planner = m_model->planner())
            planner->exportPlan();
        return;
    case MenuCommand::CopyDiagnostics:
        m_model->copyDiagnostics();
        // Shown after the copy has returned, so the message doesn't appear ahead of the act it
        // reports.
        confirmDiagnosticsCopied(m_mainWindow->window());
        return;
    case MenuCommand::ReadThisMacAgain:
        m_model->scan();
        return;
    case MenuCommand::AssessDifferentModel:
        showMainWindow();
        m_model->beginManualEntry();
        return;
    case MenuCommand::ReturnToThisMac:
        m_model->restoreDetected();
        return;
    default:
        // perform() names every command and hands over only the ones above.
        return;
    }
}

void AppDelegate::performHelpCommand(MenuCommand command)
{
    switch (command) {
    case MenuCommand::OpenAppleGuide:
        openAppleGuide();
        return;
    case MenuCommand::OpenSupport:
        // The page goes through ExternalLink, the opener also used for pages the preflight model
        // asks for.
        if (const std::optional<QUrl> page = AppBrand::support())
            ExternalLink::open(page->toString());
        return;
    case MenuCommand::OpenPrivacyPolicy:
        if (const std::optional<QUrl> page = AppBrand::privacy())
            ExternalLink::open(page->toString());
        return;
    case MenuCommand::EmailSupport:
        emailSupport();
        return;
    default:
        // perform() names every command and hands over only the ones above.
        return;
    }
}

void AppDelegate::performWindowCommand(MenuCommand command)
{
    // Both are null while no window of the program is active, so the commands below that use the
    // window check it first.
    QWidget *window = QApplication::activeWindow();
    QWidget *focus = QApplication::focusWidget();
    switch (command) {
    case MenuCommand::Hide:
        // Hiding is done by minimising each visible top-level window, which leaves the user a way
        // to get them back. Windows already hidden are passed over, because showMinimized() would
        // make them visible again.
        for (QWidget *topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->isVisible() && topLevel->isWindow())
                topLevel->showMinimized();
        }
        return;
    case MenuCommand::CloseWindow:
        if (window)
            window->close();
        return;
    case MenuCommand::Undo:
    case MenuCommand::Redo:
    case MenuCommand::Cut:
    case MenuCommand::Copy:
    case MenuCommand::Paste:
    case MenuCommand::Delete:
    case MenuCommand::SelectAll:
        // The editing commands go to the focused control, as the standard ones would.
        EditCommands::perform(focus, command);
        return;
    case MenuCommand::ToggleFullScreen:
        // The exclusive or flips the full-screen bit alone. A maximised window keeps its maximised
        // bit while full screen, so a second press returns it to maximised and not to its normal
        // size. Zoom flips the maximised bit in the same way.
        if (window)
            window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
        return;
    case MenuCommand::Minimize:
        if (window)
            window->showMinimized();
        return;
    case MenuCommand::Zoom:
        if (window)
            window->setWindowState(window->windowState() ^ Qt::WindowMaximized);
        return;
    case MenuCommand::BringAllToFront:
        // raise() changes only the stacking order, so this loop doesn't itself choose another
        // active window.
        for (QWidget *topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->isVisible() && topLevel->isWindow())
                topLevel->raise();
        }
        return;
    default:
        // perform() names every command and hands over only the ones above.
        return;
    }
}

void AppDelegate::showMainWindow()
{
    if (m_mainWindow)
        m_mainWindow->showWindow();
}

// Used when the program is started again while already running. Each answer is written to the
// diagnostics log before it is passed on, and done may be empty when nobody waits for it.
void AppDelegate::bringForward(const std::function<void(bool cameForward)> &done)
{
    // Captures done by value because whenInFront() gets a copy of this function and may call it
    // after bringForward() has returned.
    const auto answer = [done](bool cameForward, const QString &entry) {
        DiagnosticsLog::shared().record(QStringLiteral("app"), entry);
        if (done)
            done(cameForward);
    };
    if (!m_mainWindow) {
        answer(false, QStringLiteral("Tessary was opened again before its window was open."));
        return;
    }
    m_mainWindow->showWindow();
    m_mainWindow->whenInFront(kWindowActivationWait, [answer](bool inFront) {
        answer(inFront, inFront ? QStringLiteral("Tessary was opened again; its window came forward.")
                                : QStringLiteral("Tessary was opened again, but its window didn’t come forward."));
    });
}

// The controller is created on the first call and reused later. An index outside the panes, such
// as 7, becomes no choice at all: the window still opens, on the pane last shown.
void AppDelegate::showSettings(std::optional<int> pane)
{
    if (!m_settings)
        m_settings = std::make_unique<SettingsWindowController>(*m_model, *m_preferences, m_updater.get());
    m_settings->show(pane ? SettingsWindowController::paneFromIndex(*pane) : std::nullopt);
}

AboutPanel *AppDelegate::aboutPanel() const
{
    return m_about;
}

// Gathers the facts again on each request, so a panel that is already open also gets the current
// review date and model count.
void AppDelegate::showAbout()
{
    AboutFacts facts;
    facts.provenance = BuildProvenance::current(QCoreApplication::applicationDirPath(), false,
                                                *PlatformServices::system().codeSignatures)
                           .aboutLine();
    // Without a model or an assessment both fields keep their initial values, and the credits
    // leave out the line about reviewed data.
    if (m_model && m_model->assessment()) {
        facts.reviewedAt = m_model->assessment()->reviewedAt;
        facts.modelCount = m_model->scenario().models().size();
    }
    facts.sourceCommit = AppBrand::sourceCommit();
    // The panel deletes itself when closed. One still open gets new credits and comes to the
    // front, so there aren't two at once; otherwise a new one is built.
    if (m_about)
        m_about->setCredits(aboutCreditLines(facts));
    else
        m_about = new AboutPanel(AppBrand::version(), AppBrand::build(), aboutCreditLines(facts));
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

// Opens the first reference with the guide's id and stops there. Without a model, a planner or
// such a reference, nothing happens.
void AppDelegate::openAppleGuide()
{
    const PlannerModel *planner = m_model ? m_model->planner() : nullptr;
    if (!planner)
        return;
    for (const SourceReference &reference : planner->document().references) {
        if (reference.id == kAppleGuideReference) {
            ExternalLink::open(reference.url);
            return;
        }
    }
}

// Hands the mail program a message address built from the version, build, commit and system name.
// Nothing is opened when there is no address or the result isn't a valid URL.
void AppDelegate::emailSupport()
{
    const std::optional<QString> address = AppBrand::supportEmail();
    if (!address)
        return;
    const QUrl url = supportEmailUrl(*address, AppBrand::version(), AppBrand::build(), AppBrand::sourceCommit(),
                                     QSysInfo::prettyProductName());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

} // namespace corbelan
