#include "views/troubleshooting/StartupTroubleshooting.h"

#include "design/DisclosureButton.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/ThemedLabel.h"
#include "views/common/PaneLayout.h"
#include "views/troubleshooting/TopicDetailState.h"

#include <QVBoxLayout>

namespace corbelan {

namespace {

ThemedLabel *bodyText(const QString &text, QWidget *parent)
{
    return textLabel(text, Theme::Font::body(), Theme::Color::text, parent);
}

// A disclosure with the text it shows below it while open.
void addDisclosure(QVBoxLayout *layout, QWidget *parent, const QString &title, const QString &identifier, bool expanded,
                   QWidget *revealed, std::function<void(bool)> remember)
{
    auto *disclosure = new DisclosureButton(title, expanded, identifier, parent);
    layout->addWidget(disclosure, 0, Qt::AlignLeft);
    revealed->setVisible(expanded);
    layout->addWidget(revealed);
    QObject::connect(disclosure, &DisclosureButton::toggled, revealed,
                     [revealed, remember = std::move(remember)](bool open) {
                         remember(open);
                         revealed->setVisible(open);
                     });
}

QWidget *officialLink(const QString &title, const QString &url, QWidget *parent)
{
    return new LinkButton(
        title, LinkButton::Kind::External, QStringLiteral("startup-help-official"), [url] { ExternalLink::open(url); },
        parent);
}

} // namespace

StartupTroubleshooting::StartupTroubleshooting(const InstallationGuide::Route &route, TopicDetailState &state,
                                               QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *layout = stacked(this, Theme::Space::m);

    if (route.help) {
        for (int position = 0; position < route.help->steps.size(); ++position) {
            const InstallationGuide::Step &step = route.help->steps.at(position);
            addDisclosure(layout, this, step.title, QStringLiteral("startup-help-%1").arg(position + 1),
                          state.expandedSteps.contains(position), bodyText(step.detail, this),
                          [&state, position](bool open) {
                              if (open)
                                  state.expandedSteps.insert(position);
                              else
                                  state.expandedSteps.remove(position);
                          });
        }
        layout->addWidget(officialLink(route.help->reference, route.help->url, this), 0, Qt::AlignLeft);
    } else {
        layout->addWidget(bodyText(route.missing, this));
        layout->addWidget(officialLink(route.reference, route.url, this), 0, Qt::AlignLeft);
    }

    ThemedLabel *restart = bodyText(route.restart, this);
    restart->setObjectName(QStringLiteral("startup-restarts"));
    addDisclosure(layout, this, QStringLiteral("It keeps returning after a restart"),
                  QStringLiteral("startup-help-restarts"), state.restartsExpanded, restart,
                  [&state](bool open) { state.restartsExpanded = open; });
}

} // namespace corbelan
