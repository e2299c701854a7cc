#include "SectionScreens.h"

#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "views/common/PaneLayout.h"
#include "views/evidence/EvidenceView.h"
#include "views/health/HealthView.h"
#include "views/health/VitalsDashboard.h"
#include "views/health/workbench/WorkbenchView.h"
#include "views/overview/OverviewPage.h"
#include "views/preparation/PreparationPane.h"
#include "views/troubleshooting/TroubleshootingView.h"

#include <QVBoxLayout>

namespace corbelan {

namespace {

// A page that shows only its title, with the given object name.
QWidget *titlePage(const QString &title, const QString &identifier, QWidget *parent)
{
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

// TODO: the Workbench and the startup-items page are not built yet; until they are, those tabs
// show only their title.
QWidget *healthPage(AppModel &model, HealthModel &health, HealthTab tab, QWidget *parent)
{
    if (tab == HealthTab::Vitals)
        return new VitalsDashboard(model, health, HealthLinks::system(), parent);
    if (tab == HealthTab::Workbench)
        return new WorkbenchView(model, health, parent);
    return titlePage(title(tab), QStringLiteral("health-page-") + healthTabTable().toRaw(tab), parent);
}

} // namespace

// TODO: the sections without a screen of their own yet show only their title.
QWidget *makeSectionScreen(AppSection section, AppModel &model, Preferences &preferences, QWidget *parent)
{
    switch (section) {
    case AppSection::Health:
        if (HealthModel *health = model.health())
            return new HealthView(
                model, *health,
                [&model, health](HealthTab tab, QWidget *pageParent) {
                    return healthPage(model, *health, tab, pageParent);
                },
                {}, parent);
        break;
    case AppSection::Overview:
        return new OverviewPage(model, preferences, parent);
    case AppSection::Troubleshooting:
        return new TroubleshootingView(model, parent);
    case AppSection::Evidence:
        return new EvidenceView(model, preferences, parent);
    case AppSection::Preparation:
        return new PreparationPane(paneModel(model), programParts(model), parent);
    default:
        break;
    }
    return titlePage(title(section), QStringLiteral("section-") + rawValue(section), parent);
}

} // namespace corbelan
