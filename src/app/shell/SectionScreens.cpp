#include "SectionScreens.h"

#include "design/ThemedLabel.h"
#include "views/common/PaneLayout.h"
#include "views/evidence/EvidenceView.h"
#include "views/overview/OverviewPage.h"
#include "views/troubleshooting/TroubleshootingView.h"

#include <QVBoxLayout>

namespace corbelan {

// TODO: the sections without a screen of their own yet show only their title.
QWidget *makeSectionScreen(AppSection section, AppModel &model, Preferences &preferences, QWidget *parent)
{
    switch (section) {
    case AppSection::Overview:
        return new OverviewPage(model, preferences, parent);
    case AppSection::Troubleshooting:
        return new TroubleshootingView(model, parent);
    case AppSection::Evidence:
        return new EvidenceView(model, preferences, parent);
    default:
        break;
    }
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading =
        new ThemedLabel(title(section), Theme::Font::paneTitle(), Theme::Color::text, ThemedLabel::Wrap::Off, content);
    heading->setObjectName(QStringLiteral("section-title"));
    layout->addWidget(heading);
    layout->addStretch(1);
    auto *screen = new PaneColumn(content, PaneColumn::Top::Standard, parent);
    screen->setObjectName(QStringLiteral("section-") + rawValue(section));
    return screen;
}

} // namespace corbelan
