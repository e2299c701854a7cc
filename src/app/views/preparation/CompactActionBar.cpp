#include "views/preparation/CompactActionBar.h"

#include "design/Backdrop.h"
#include "design/Divider.h"
#include "design/NativeButton.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/preparation/InstallationNextStep.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

bool CompactInstallationAction::visible(const PreparationInputs &inputs)
{
    return InstallationNextStep::compactActionVisible(inputs);
}

CompactInstallationAction::Texts CompactInstallationAction::texts(const PreparationInputs &inputs)
{
    if (InstallationNextStep::addOpenCoreFirst(inputs))
        return {QStringLiteral("Installer found · OpenCore needed"), QStringLiteral("Next: Add OpenCore"),
                QStringLiteral("installation-next-opencore")};
    return {QStringLiteral("USB files found · boot not tested"), QStringLiteral("Next: Install macOS"),
            QStringLiteral("installation-next-install")};
}

CompactInstallationAction::CompactInstallationAction(const PreparationInputs &inputs, std::function<void()> showGuide,
                                                     std::function<void()> showOpenCoreSteps, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("installation-compact-action"));
    if (!visible(inputs)) {
        m_empty = true;
        hide();
        return;
    }
    const bool openCoreFirst = InstallationNextStep::addOpenCoreFirst(inputs);
    const Texts words = texts(inputs);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new Divider(Qt::Horizontal, this));

    auto *bar = new Backdrop(this, Theme::Color::surface);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m);
    row->setSpacing(Theme::Space::s);
    auto *status = new ThemedLabel(words.status, Theme::Font::supporting(), Theme::Color::secondaryText,
                                   ThemedLabel::Wrap::On, bar);
    status->setObjectName(QStringLiteral("installation-compact-status"));
    status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(status, 1);
    row->addSpacing(Theme::Space::xxs);
    std::function<void()> action = openCoreFirst ? std::move(showOpenCoreSteps) : std::move(showGuide);
    row->addWidget(new NativeButton(
        words.button, NativeButton::Role::Primary, words.identifier,
        [action] {
            if (action)
                action();
        },
        bar));
    outer->addWidget(bar);
}

void CompactInstallationAction::setVisible(bool visible)
{
    QWidget::setVisible(visible && !m_empty);
}

std::optional<InstallationGuideSheetContent> InstallationGuideSheetContent::make(
    const std::optional<CompatibilityAssessment> &plannerAssessment, const InstallationGuide &guides,
    const QString &guideKey, bool manual)
{
    if (!plannerAssessment)
        return std::nullopt;
    InstallationGuideSheetContent content;
    content.guide = guides.route(guideKey);
    content.manual = manual;
    content.needsOpenCore = plannerAssessment->requiresOpenCore();
    return content;
}

} // namespace corbelan
