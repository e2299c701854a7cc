/*
 * Turns a section value into the widget that shows it, wiring each screen to the models it needs.
 * makeSectionScreen is the single entry point; a section with no case, or Health without a health
 * model, ends at a plain title page. Health and Overview receive factories rather than finished
 * widgets, so their inner pages, sheet and card are built when those screens ask for them. The
 * factories refer to the models without owning them, so the models must outlive the screens.
 */
#include "SectionScreens.h"

#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "models/PreflightModel.h"
#include "shell/PreparationComposition.h"
#include "views/common/PaneLayout.h"
#include "views/downloads/DownloadsView.h"
#include "views/evidence/EvidenceView.h"
#include "views/health/HealthView.h"
#include "views/health/StartupItemsView.h"
#include "views/health/VitalsDashboard.h"
#include "views/health/workbench/WorkbenchView.h"
#include "views/library/MacLibrarySheet.h"
#include "views/overview/OverviewPage.h"
#include "views/preparation/PreparationPane.h"
#include "views/troubleshooting/TroubleshootingView.h"
#include "views/usb/ConnectedUSBBinding.h"
#include "views/usb/InstallerUSBScreen.h"

#include <QVBoxLayout>

namespace corbelan {

namespace {

// A page that shows only its title, with the given object name.
QWidget *titlePage(const QString &title, const QString &identifier, QWidget *parent)
{
    // Created without a parent because it is handed to the PaneColumn below, which takes it as its
    // content.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading =
        new ThemedLabel(title, Theme::Font::paneTitle(), Theme::Color::text, ThemedLabel::Wrap::Off, content);
    heading->setObjectName(QStringLiteral("section-title"));
    layout->addWidget(heading);
    layout->addStretch(1);
    auto *screen = new PaneColumn(content, PaneColumn::Top::Standard, parent);
    screen->setObjectName(identifier);
    return screen;
}

// Builds the page for one health tab when HealthView asks for it through the factory made in
// makeSectionScreen.
QWidget *healthPage(AppModel &model, HealthModel &health, HealthTab tab, QWidget *parent)
{
    switch (tab) {
    case HealthTab::Vitals:
        return new VitalsDashboard(model, health, HealthLinks::system(), parent);
    case HealthTab::Workbench:
        return new WorkbenchView(model, health, parent);
    case HealthTab::Startup:
        // Leaves the switch for the return below, so the startup page is also what a value outside
        // the listed tabs would get.
        break;
    }
    // The program's one way of showing a file, which says when no file manager could be asked.
    return new StartupItemsView(
        health, HealthLinks::system(), [&model](const QString &path) { return model.preflight().revealFile(path); },
        parent);
}

} // namespace

// Sections without a screen of their own show only their title.
QWidget *makeSectionScreen(AppSection section, AppModel &model, Preferences &preferences, QWidget *parent)
{
    switch (section) {
    case AppSection::Health:
        // The health model can be absent; the null check is what allows it to be dereferenced here
        // and in the page factory.
        if (HealthModel *health = model.health())
            return new HealthView(
                model, *health,
                [&model, health](HealthTab tab, QWidget *pageParent) {
                    return healthPage(model, *health, tab, pageParent);
                },
                [&model](QWidget *sheetParent) -> QDialog * { return new MacLibrarySheet(model, sheetParent); },
                parent);
        break;
    case AppSection::Overview: {
        // The compact card, without the offer to create an installer: the page has its own button.
        OverviewPage::USBCardFactory card = [&model](QWidget *cardParent) -> QWidget * {
            // Looked up when the card is built, not when the page is. The card takes the plain
            // model hooks, without the progress widget that programUSBHooks puts in for the
            // Installer USB page.
            PreflightModel &preflight = model.preflight();
            return makeConnectedUSBCard(model, preflight, modelHooks(model, preflight), false, cardParent);
        };
        return new OverviewPage(model, preferences, parent, std::move(card));
    }
    case AppSection::Troubleshooting:
        return new TroubleshootingView(model, parent);
    case AppSection::Evidence:
        return new EvidenceView(model, preferences, parent);
    case AppSection::InstallerUSB:
        // The full page gets the program's hooks, which include the status block for Apple's
        // installer download.
        return new InstallerUSBScreen(model, model.preflight(), programUSBHooks(model, model.preflight()), parent);
    case AppSection::Downloads:
        return DownloadsView::forModels(model, model.preflight(), parent);
    case AppSection::Preparation:
        return preparationPane(model, parent);
    default:
        break;
    }
    // The raw section value goes into the object name, so each fallback page can be told apart by
    // section even though all share the same layout.
    return titlePage(title(section), QStringLiteral("section-") + rawValue(section), parent);
}

} // namespace corbelan
