/*
 * Shows one health warning as a callout, with an optional next step and a disclosure that explains
 * the warning's basis. The next step and the disclosure sit in one actions widget that is built
 * once and lives as long as this widget. The callout around it is replaced only when the warning's
 * look changes; otherwise setWarning rewrites the texts in place.
 */
#include "views/health/WarningCallout.h"

#include "design/Callout.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/health/instruments/WhyDisclosure.h"

#include <QVBoxLayout>

namespace corbelan {

namespace {

// Investigate and Limited share a look, so a change between them keeps the existing callout.
std::pair<Tone, GlyphMark> look(HealthLevel level)
{
    switch (level) {
    case HealthLevel::Info:
        return {Tone::Info, GlyphMark::Info};
    case HealthLevel::Investigate:
    case HealthLevel::Limited:
        return {Tone::Caution, GlyphMark::Exclamation};
    case HealthLevel::Urgent:
        return {Tone::Critical, GlyphMark::Exclamation};
    }
    return {Tone::Info, GlyphMark::Info};
}

// Empty without a next step; the callers hide the label in that case.
QString nextStepText(const VitalsWarning &warning)
{
    return warning.nextStep ? QStringLiteral("What you can do: ") + *warning.nextStep : QString();
}

// What the basis of a warning means, after its name.
QString explanation(Confidence confidence)
{
    switch (confidence) {
    case Confidence::ReportedByMacOS:
        return QStringLiteral("Tessary repeats macOS’s own assessment.");
    case Confidence::ReportedByKernel:
        return QStringLiteral("Tessary repeats the kernel’s own assessment.");
    case Confidence::Measured:
        return QStringLiteral("Read from this Mac’s sensors and system statistics.");
    case Confidence::Likely:
    case Confidence::Possible:
        break;
    }
    return QStringLiteral("The readings fit this explanation, but Tessary can’t rule out other causes.");
}

} // namespace

QString WarningCallout::whyText(Confidence confidence)
{
    return label(confidence) + QStringLiteral(". ") + explanation(confidence);
}

WarningCallout::WarningCallout(const VitalsWarning &warning, QWidget *parent)
    : QWidget(parent)
    , m_warning(warning)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_actions = new QWidget(this);
    auto *lines = new QVBoxLayout(m_actions);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(Theme::Space::xs);
    m_nextStep = new ThemedLabel(nextStepText(warning), Theme::Font::supporting(), Theme::Color::secondaryText,
                                 ThemedLabel::Wrap::On, m_actions);
    // The label is created even without a next step, so a later warning can bring one by showing
    // it.
    m_nextStep->setVisible(warning.nextStep.has_value());
    lines->addWidget(m_nextStep);
    // The string made from the id is set only here and setWarning does not renew it, so later
    // warnings should keep the same id.
    m_why = new WhyDisclosure(whyText(warning.confidence), warning.level, QStringLiteral("health-why-") + warning.id(),
                              m_actions);
    lines->addWidget(m_why);
    // Comes last because it reads the stored warning and hands over the finished actions widget.
    place();
}

void WarningCallout::setWarning(const VitalsWarning &warning)
{
    if (warning == m_warning)
        return;
    // Compared before the stored warning is overwritten, as the old look is lost afterwards.
    const bool retone = look(warning.level) != look(m_warning.level);
    m_warning = warning;
    m_nextStep->setText(nextStepText(warning));
    m_nextStep->setVisible(warning.nextStep.has_value());
    // Updated on both paths, because place() renews only the title and the detail and reuses the
    // actions as they are.
    m_why->setExplanation(whyText(warning.confidence), warning.level);
    if (retone) {
        place();
        return;
    }
    m_callout->titleLabel()->setText(warning.title);
    m_callout->messageLabel()->setText(warning.detail());
}

// A callout's tone is fixed when it is made: a warning that changes its level gets a new one,
// which takes over the same actions, disclosure included.
void WarningCallout::place()
{
    const auto [tone, mark] = look(m_warning.level);
    // The new callout receives the actions before the old one is discarded, so they are not
    // deleted along with it.
    auto *next = new Callout(tone, mark, m_warning.title, m_warning.detail(),
                             QStringLiteral("health-warning-") + m_warning.id(), m_actions, this);
    if (m_callout) {
        m_layout->removeWidget(m_callout);
        // Deletion waits for the event loop, so the old callout is hidden at once to keep both
        // from showing together.
        m_callout->hide();
        m_callout->deleteLater();
    }
    m_layout->addWidget(next);
    m_callout = next;
}

} // namespace corbelan
