/*
 * Provides the compact bar that names the next installation step, and gathers the content of the
 * installation guide sheet. InstallationNextStep decides whether the bar has anything to say and
 * whether OpenCore comes first. setInputs turns that into texts, visibility and the target of the
 * button, and can be called again with new inputs on the same bar.
 */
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

// Does not check visible, so the second set of texts also comes back for inputs that show no bar.
// setInputs tests that first.
CompactInstallationAction::Texts CompactInstallationAction::texts(const PreparationInputs &inputs)
{
    if (InstallationNextStep::addOpenCoreFirst(inputs))
        return {QStringLiteral("Installer found · OpenCore needed"), QStringLiteral("Next: Add OpenCore"),
                QStringLiteral("installation-next-opencore")};
    return {QStringLiteral("USB files found · boot not tested"), QStringLiteral("Next: Install macOS"),
            QStringLiteral("installation-next-install")};
}

// Label and button start empty and are filled by setInputs, which must come last because it uses
// both. Either function may be empty.
CompactInstallationAction::CompactInstallationAction(const PreparationInputs &inputs, std::function<void()> showGuide,
                                                     std::function<void()> showOpenCoreSteps, QWidget *parent)
    : QWidget(parent)
    , m_showGuide(std::move(showGuide))
    , m_showOpenCoreSteps(std::move(showOpenCoreSteps))
{
    setObjectName(QStringLiteral("installation-compact-action"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new Divider(Qt::Horizontal, this));

    auto *bar = new Backdrop(this, Theme::Color::surface);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m);
    row->setSpacing(Theme::Space::s);
    m_status =
        new ThemedLabel(QString(), Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, bar);
    m_status->setObjectName(QStringLiteral("installation-compact-status"));
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_status, 1);
    row->addSpacing(Theme::Space::xxs);
    m_button = new NativeButton(
        QString(), NativeButton::Role::Primary, QString(),
        [this] {
            // The choice is read at the click, so after a later setInputs the same button leads to
            // the step its title names.
            const std::function<void()> &action = m_openCoreFirst ? m_showOpenCoreSteps : m_showGuide;
            if (action)
                action();
        },
        bar);
    row->addWidget(m_button);
    outer->addWidget(bar);
    setInputs(inputs);
}

void CompactInstallationAction::setInputs(const PreparationInputs &inputs)
{
    // Must be set before show below, because show goes through setVisible, which refuses while
    // m_empty is true. When hidden, the bar keeps its old texts until inputs with a next step
    // arrive.
    m_empty = !visible(inputs);
    if (m_empty) {
        hide();
        return;
    }
    // Taken from the same inputs as the texts, so title and click target cannot disagree.
    m_openCoreFirst = InstallationNextStep::addOpenCoreFirst(inputs);
    const Texts words = texts(inputs);
    m_status->setText(words.status);
    m_button->setTitle(words.button);
    m_button->setIdentifier(words.identifier);
    show();
}

// Keeps an empty bar hidden when a parent or other caller asks to show it. Hiding is not
// restricted.
void CompactInstallationAction::setVisible(bool visible)
{
    QWidget::setVisible(visible && !m_empty);
}

// Without an assessment there is no content at all, since the need for OpenCore could not be
// stated. The guide comes from guideKey and needsOpenCore from the assessment, and nothing here
// compares them, so the caller must pass a matching pair.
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
