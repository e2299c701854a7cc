#include "SectionScreens.h"

#include "design/PaneColumn.h"
#include "design/ThemedLabel.h"

#include <QVBoxLayout>

namespace corbelan {

// TODO: each section shows only its title until its screen is built; the screens take the app
// model and the preferences.
QWidget *makeSectionScreen(AppSection section, AppModel &, Preferences &, QWidget *parent)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new ThemedLabel(title(section), Theme::Font::paneTitle(), Theme::Color::text,
                                    ThemedLabel::Wrap::Off, content);
    heading->setObjectName(QStringLiteral("section-title"));
    layout->addWidget(heading);
    layout->addStretch(1);
    auto *screen = new PaneColumn(content, false, parent);
    screen->setObjectName(QStringLiteral("section-") + rawValue(section));
    return screen;
}

} // namespace corbelan
