/*
 * Draws the evidence page as a tree of widgets that is built anew for each redraw. The constructor
 * follows the model's signals through a ScreenBinding, which is given snapshot() to take the state
 * and rebuild() to draw it. rebuild() calls page(), which stacks the sections for the assessment
 * it is handed. The section builders work from that assessment, while the subtitle, the way back
 * and the identity row also read the model. The open state of the technical details lives in
 * m_technicalExpanded, so a rebuilt page comes up as the user left it.
 */
#include "views/evidence/EvidenceView.h"

#include "compat/advice/VerdictPresentation.h"
#include "compat/engine/CompatibilityAssessment.h"
#include "design/DisclosureButton.h"
#include "design/Divider.h"
#include "design/GlyphMark.h"
#include "design/KeyValueRow.h"
#include "design/LinkButton.h"
#include "design/SectionHeading.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "models/Preferences.h"
#include "views/common/BulletText.h"
#include "views/common/DateText.h"
#include "views/common/KeptWidgets.h"
#include "views/common/PaneHeader.h"
#include "views/common/PaneLayout.h"
#include "views/common/ScreenBinding.h"
#include "views/common/SourceLinks.h"
#include "views/common/TargetTitle.h"
#include "views/common/VerdictGlyphs.h"
#include "views/evidence/EvidenceWording.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// Compared exactly with the engine's scope word. EvidenceWording::scopeValue() holds the same word
// in its own table, so the two must change together.
const QString kReportedHardware = QStringLiteral("reported-hardware");

// The patcher rows and the findings belong to the reported hardware only.
bool hasReportedEvidence(const CompatibilityAssessment &assessment)
{
    // Once this is true, callers may dereference assessment.compatibility without a check of their
    // own. A record alone is not enough: one that comes with the scope "catalog-only" still
    // answers false.
    return assessment.compatibility && assessment.assessmentScope == kReportedHardware;
}

// The title with its severity beside it, both on the title's first baseline.
QWidget *findingHeadline(const CompatibilityFinding &finding, QWidget *parent)
{
    auto *headline = new QWidget(parent);
    auto *title = textLabel(finding.title, Theme::Font::rowTitle(), Theme::Color::text, headline);
    auto *badge = new ThemedLabel(EvidenceWording::severityBadge(finding.severity), Theme::Font::eyebrow(),
                                  Theme::Color::secondaryText, ThemedLabel::Wrap::Off, headline);
    // The two fonts can have different ascents, so equal tops would leave the baselines apart. The
    // badge is pushed down by the difference: with ascents of 13 and 10, its top margin is 3.
    const QFontMetrics titleMetrics(title->font());
    badge->setContentsMargins(0, titleMetrics.ascent() - QFontMetrics(badge->font()).ascent(), 0, 0);
    // The title takes the width of its one line when there is room, so the badge follows its
    // text; with less room it wraps.
    title->setMaximumWidth(titleMetrics.horizontalAdvance(finding.title) + 1);
    auto *layout = new QHBoxLayout(headline);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::s);
    // With stretch 1 the title is first in line for free width, up to the maximum set above. Width
    // beyond that goes to the empty stretch at the end, which keeps the badge next to the title
    // rather than at the far edge.
    layout->addWidget(title, 1, Qt::AlignTop);
    layout->addWidget(badge, 0, Qt::AlignTop);
    layout->addStretch(0);
    return headline;
}

// The verdict's glyph and label in the verdict's tone.
QWidget *verdictLine(const CompatibilityAssessment &assessment, int glyphSize, QWidget *parent)
{
    // Taken once, so the glyph, its tone and the label come from the same reading of the
    // assessment and cannot contradict each other.
    const VerdictPresentation verdict = presentation(assessment);
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::s);
    layout->addWidget(new StatusGlyph(glyphMark(verdict.kind), verdict.tone, glyphSize, line), 0, Qt::AlignVCenter);
    layout->addWidget(textLabel(verdict.label, Theme::Font::rowTitle(), Theme::Color::tone(verdict.tone), line), 1,
                      Qt::AlignVCenter);
    return line;
}

// One row per source for the reported hardware (Apple, the patcher, Apple's security releases),
// then the releases Apple supports for this Mac.
void addSourceRows(QVBoxLayout *lines, const CompatibilityAssessment &assessment, QWidget *parent)
{
    // Captures by reference, which holds because the lambda is called only inside this function.
    const auto row = [&](const char *key, const QString &value, const std::optional<QString> &identifier) {
        lines->addWidget(new KeyValueRow(QString::fromUtf8(key), value, KeyValueRow::Text::Plain, identifier, parent));
    };
    // Without reported evidence the source rows are left out, but the official paths below can
    // still appear, since they do not come from the compatibility record.
    if (hasReportedEvidence(assessment)) {
        const CompatibilityRecord &record = *assessment.compatibility;
        row("Apple", EvidenceWording::appleValue(assessment), QStringLiteral("evidence-apple"));
        row("OpenCore Legacy Patcher", EvidenceWording::patcherValue(record.oclp), QStringLiteral("evidence-oclp"));
        // Without a value the row is left out whole rather than shown with a blank.
        if (const std::optional<QString> security = EvidenceWording::securityValue(record))
            row("Security updates", *security, QStringLiteral("evidence-security"));
    }
    if (!assessment.officialPaths.isEmpty())
        row("Apple supports", EvidenceWording::officialPaths(assessment.officialPaths), std::nullopt);
}

} // namespace

// What the page shows of the models.
struct EvidenceView::Shown
{
    // Empty while the model has no assessment; rebuild() then draws a blank page.
    std::optional<CompatibilityAssessment> assessment;
    // This field and the two below are not handed on to page(), whose builders read the same
    // values from the model. They are here so that a change in one of them makes the snapshot
    // differ.
    QString displayName;
    bool manual = false;
    AppSection returnSection = AppSection::Overview;

    // Compares every field. A new model value shown on the page needs a field here and a line in
    // snapshot(), or a change in that value alone would go unnoticed.
    bool operator==(const Shown &) const = default;
};

// The model and the style are kept by reference and must outlive the view, while the preference is
// read once and not kept. m_kept is made in the initializer list, before the binding is set up,
// because rebuild() uses it without a check.
EvidenceView::EvidenceView(AppModel &model, const Preferences &preferences, QWidget *parent, const EvidenceStyle &style)
    : PaneScrollArea(parent)
    , m_model(model)
    , m_style(style)
    , m_technicalExpanded(preferences.showTechnicalDetails())
    , m_kept(std::make_unique<KeptWidgets>(this))
{
    setObjectName(QStringLiteral("evidence"));
    auto *binding = new ScreenBinding(this);
    // The navigation state is followed as well as the Mac and its assessment, because the back
    // control names the section to return to.
    binding->follow(m_model, &AppModel::macChanged)
        .follow(m_model, &AppModel::assessmentStateChanged)
        .follow(m_model.navigation(), &NavigationState::stateChanged);
    binding->draw<Shown>([this] { return snapshot(); }, [this](const Shown &shown) { rebuild(shown); });
    // Asks for the first page, which would otherwise have to wait for a signal from the model.
    binding->redraw();
}

// Defined here because the header only declares KeptWidgets, and std::unique_ptr needs the
// complete type to delete it.
EvidenceView::~EvidenceView() = default;

EvidenceView::Shown EvidenceView::snapshot() const
{
    Shown shown;
    shown.assessment = m_model.assessment();
    shown.displayName = m_model.displayName();
    shown.manual = m_model.manual();
    shown.returnSection = m_model.evidenceReturnSection();
    return shown;
}

// The sections read the model, which holds what `shown` was taken from while it is drawn.
void EvidenceView::rebuild(const Shown &shown)
{
    // The replacement must stay between beginRedraw() and endRedraw(), so that m_kept is told
    // before the old page goes and again once the new one is in place.
    m_kept->beginRedraw();
    // An empty widget takes the page's place when there is no assessment, so a page about an
    // earlier one does not stay up. page() takes a reference and so needs an assessment that
    // exists.
    replaceContent(shown.assessment ? page(*shown.assessment) : new QWidget, true);
    m_kept->endRedraw();
}

QWidget *EvidenceView::page(const CompatibilityAssessment &assessment)
{
    auto *stack = new QWidget;
    QVBoxLayout *layout = stacked(stack, m_style.spacing);
    layout->addWidget(new PaneHeader(QStringLiteral("Evidence & Sources"),
                                     EvidenceWording::subtitle(m_model.displayName(), assessment), nullptr, stack));
    layout->addWidget(backControl(), 0, Qt::AlignLeft);
    layout->addWidget(resultSection(assessment));
    // This check guards both sections, which dereference the compatibility record unchecked. The
    // inner checks then leave a section out when its list is empty, so that no heading stands over
    // an empty card.
    if (hasReportedEvidence(assessment)) {
        if (!assessment.compatibility->oclp.findings.isEmpty())
            layout->addWidget(findingsSection(assessment));
        if (!assessment.compatibility->oclp.conflicts.isEmpty())
            layout->addWidget(conflictsSection(assessment));
    }
    layout->addWidget(technicalSection(assessment));
    layout->addWidget(sourcesSection(assessment));
    // Takes up the spare height, so a short page keeps its sections together at the top instead of
    // spreading them out.
    layout->addStretch(1);
    return new PaneColumn(stack, PaneColumn::Top::Standard);
}

// Gives back two things: the padded widget as the result and, through `layout`, the box that its
// rows go into. The pointer the caller passes is overwritten, so its earlier value does not
// matter. The widget has no parent until the caller puts it on a surface.
QWidget *EvidenceView::cardContent(int spacing, QVBoxLayout *&layout) const
{
    auto *content = new QWidget;
    const int padding = m_style.cardPadding;
    layout = stacked(content, spacing, QMargins(padding, padding, padding, padding));
    return content;
}

QWidget *EvidenceView::backControl()
{
    // The label and the identifier name the section as it was when the page was drawn. The click
    // handler asks the model again, so it goes to the section that is current at that moment.
    const AppSection returnSection = m_model.evidenceReturnSection();
    return new LinkButton(QStringLiteral("← Back to ") + title(returnSection), LinkButton::Kind::Command,
                          QStringLiteral("evidence-back-") + rawValue(returnSection),
                          [this] { m_model.setSection(m_model.evidenceReturnSection()); });
}

QWidget *EvidenceView::resultSection(const CompatibilityAssessment &assessment)
{
    auto *section = new QWidget;
    QVBoxLayout *layout = stacked(section, m_style.sectionSpacing);
    layout->addWidget(new SectionHeading(QStringLiteral("Result"), std::nullopt, section));

    QVBoxLayout *lines = nullptr;
    // A spacing of 0 leaves the gaps to the addSpacing() calls below: the groups stand apart,
    // while the rows from addSourceRows() follow each other without extra space.
    QWidget *content = cardContent(0, lines);
    lines->addWidget(
        headingLabel(targetTitle(assessment), Theme::Font::section(), content, QStringLiteral("evidence-target")));
    lines->addSpacing(Theme::Space::s);
    lines->addWidget(verdictLine(assessment, m_style.verdictGlyphSize, content));
    lines->addSpacing(Theme::Space::xs);
    lines->addWidget(textLabel(assessment.summary, Theme::Font::body(), Theme::Color::text, content,
                               QStringLiteral("assessment-detail")));
    lines->addSpacing(Theme::Space::s);
    // This may add no row at all, when there is neither reported evidence nor an official path.
    // The spacing before and after it then adds up between the summary and the rationale.
    addSourceRows(lines, assessment, content);
    lines->addSpacing(Theme::Space::s);
    lines->addWidget(textLabel(assessment.evidenceRationale, Theme::Font::supporting(), Theme::Color::secondaryText,
                               content, QStringLiteral("evidence-basis")));

    layout->addWidget(groupedSurface(content, section));
    return section;
}

// Needs an assessment for which hasReportedEvidence() is true, as page() makes sure: the
// compatibility record is dereferenced here without a check.
QWidget *EvidenceView::findingsSection(const CompatibilityAssessment &assessment)
{
    auto *section = new QWidget;
    QVBoxLayout *layout = stacked(section, m_style.sectionSpacing);
    layout->addWidget(new SectionHeading(
        QStringLiteral("Things to check or work around"),
        QStringLiteral("Documented by Dortania for this Mac and macOS version. A limitation does not automatically "
                       "mean you can’t use OpenCore Legacy Patcher."),
        section));

    QVBoxLayout *entries = nullptr;
    QWidget *content = cardContent(0, entries);
    // The divider and its spacing go before every finding but the first, so three findings get two
    // dividers and none trails at the end of the card.
    bool first = true;
    for (const CompatibilityFinding &finding : assessment.compatibility->oclp.findings) {
        if (!first) {
            entries->addSpacing(Theme::Space::s);
            entries->addWidget(new Divider(Qt::Horizontal, content));
            entries->addSpacing(Theme::Space::s);
        }
        first = false;

        auto *entry = new QWidget(content);
        // The name is built from the finding's id and not from its position, so it stays the same
        // across redraws even if the findings change order.
        entry->setObjectName(QStringLiteral("evidence-finding-") + finding.id);
        QVBoxLayout *lines = stacked(entry, Theme::Space::xxs);
        lines->addWidget(findingHeadline(finding, entry));
        lines->addWidget(textLabel(finding.detail, Theme::Font::body(), Theme::Color::text, entry));
        lines->addWidget(sourceLinks(assessment.resolvedSources(finding.sources), entry));
        entries->addWidget(entry);
    }
    layout->addWidget(groupedSurface(content, section));
    return section;
}

// Has the same precondition as findingsSection(): the compatibility record must be there.
QWidget *EvidenceView::conflictsSection(const CompatibilityAssessment &assessment)
{
    auto *section = new QWidget;
    QVBoxLayout *layout = stacked(section, m_style.sectionSpacing);
    layout->addWidget(new SectionHeading(QStringLiteral("Where the sources disagree"), std::nullopt, section));

    QVBoxLayout *entries = nullptr;
    // Unlike the findings card, this one leaves the gaps to its layout: each text, its links and
    // the closing line sit the same distance apart, with no dividers.
    QWidget *content = cardContent(Theme::Space::s, entries);
    for (const SourceConflict &conflict : assessment.compatibility->oclp.conflicts) {
        entries->addWidget(textLabel(conflict.text, Theme::Font::body(), Theme::Color::text, content,
                                     QStringLiteral("evidence-conflict-") + conflict.id));
        entries->addWidget(sourceLinks(assessment.resolvedSources(conflict.sources), content));
    }
    // Added once after the loop, because the sentence speaks for all the conflicts above it.
    entries->addWidget(textLabel(QStringLiteral("Tessary uses the more cautious reading."), Theme::Font::supporting(),
                                 Theme::Color::secondaryText, content));
    layout->addWidget(groupedSurface(content, section));
    return section;
}

QWidget *EvidenceView::technicalSection(const CompatibilityAssessment &assessment)
{
    auto *section = new QWidget;
    QVBoxLayout *layout = stacked(section, m_style.sectionSpacing);
    layout->addWidget(
        textLabel(QStringLiteral("Preparation confirmations record your review. Tessary does not test app "
                                 "compatibility or prove backups are restorable."),
                  Theme::Font::supporting(), Theme::Color::secondaryText, section));

    // The button and the card below both start from m_technicalExpanded, so they agree on whether
    // the details are open from the first moment.
    auto *disclosure = new DisclosureButton(QStringLiteral("Technical details"), m_technicalExpanded,
                                            QStringLiteral("evidence-technical"), section);
    layout->addWidget(disclosure, 0, Qt::AlignLeft);

    // Built even while collapsed, so that opening the details only changes their visibility and
    // needs no redraw.
    QWidget *details = technicalCard(assessment);
    // The card is made without a parent. It must get one before setVisible(), because Qt shows a
    // parentless widget as a window of its own.
    details->setParent(section);
    details->setVisible(m_technicalExpanded);
    layout->addWidget(details);
    // `details` is the context object of the connection, so Qt drops the handler when the card is
    // destroyed and the captured pointer is not used after that. Writing the state back to
    // m_technicalExpanded is what carries it over to the next redraw.
    connect(disclosure, &DisclosureButton::toggled, details, [this, details](bool expanded) {
        m_technicalExpanded = expanded;
        details->setVisible(expanded);
    });
    return section;
}

// Unlike the findings and conflicts sections, this card is built for every scope, so it checks
// each optional part of the assessment before reading it and leaves out the rows that have no
// data.
QWidget *EvidenceView::technicalCard(const CompatibilityAssessment &assessment)
{
    QVBoxLayout *rows = nullptr;
    QWidget *content = cardContent(0, rows);
    const auto row = [&](const QString &key, const QString &value, KeyValueRow::Text text = KeyValueRow::Text::Plain,
                         const std::optional<QString> &identifier = std::nullopt) {
        rows->addWidget(new KeyValueRow(key, value, text, identifier, content));
    };
    row(QStringLiteral("Engine status"), EvidenceWording::engineStatus(assessment), KeyValueRow::Text::Monospaced);
    row(QStringLiteral("Scope"), EvidenceWording::scopeValue(assessment.assessmentScope));
    // The status alone cannot tell a typed-in Mac from a detected one, so the model's manual flag
    // goes along with it.
    row(QStringLiteral("Identity"), EvidenceWording::identityValue(assessment.identityStatus, m_model.manual()));
    row(QStringLiteral("Installed macOS"), EvidenceWording::installedMacOSValue(assessment.currentOSStatus));
    if (assessment.catalogSupport) {
        row(QStringLiteral("Catalog model"), EvidenceWording::catalogModel(*assessment.catalogSupport),
            KeyValueRow::Text::Plain, QStringLiteral("catalog-reference-ceiling"));
        row(QStringLiteral("First supported macOS"), EvidenceWording::firstSupportedMacOS(*assessment.catalogSupport));
    }
    if (assessment.compatibility)
        row(QStringLiteral("Sources verified"), DateText::medium(assessment.compatibility->verifiedAt));

    auto *notes = new QWidget(content);
    QVBoxLayout *bullets = stacked(notes, Theme::Space::xs);
    for (const QString &limitation : assessment.limitations)
        bullets->addWidget(new BulletText(limitation, notes));
    // Asks only for a record, not for the reported scope. A "check" finding is therefore listed
    // here even when page() leaves the findings section out, and appears in both places when that
    // section is shown.
    if (assessment.compatibility) {
        for (const CompatibilityFinding &finding : assessment.compatibility->oclp.findings) {
            if (finding.severity == QLatin1String("check"))
                bullets->addWidget(new BulletText(finding.title + QStringLiteral(". ") + finding.detail, notes));
        }
    }
    rows->addSpacing(Theme::Space::s);
    rows->addWidget(notes);
    return groupedSurface(content);
}

QWidget *EvidenceView::sourcesSection(const CompatibilityAssessment &assessment)
{
    auto *section = new QWidget;
    QVBoxLayout *layout = stacked(section, m_style.sectionSpacing);
    layout->addWidget(new SectionHeading(QStringLiteral("Sources"),
                                         QStringLiteral("Original documentation. Links open in your browser and need "
                                                        "internet."),
                                         section));
    // With no sources, a sentence takes the place of the links, so the heading does not stand over
    // nothing.
    if (!assessment.sources.isEmpty()) {
        layout->addWidget(sourceLinks(assessment.sources, section));
    } else {
        layout->addWidget(textLabel(QStringLiteral("No source documents apply to this scenario in Tessary’s catalog."),
                                    Theme::Font::body(), Theme::Color::secondaryText, section));
    }
    layout->addSpacing(Theme::Space::s);
    layout->addWidget(textLabel(EvidenceWording::knowledgeRevision(assessment), Theme::Font::supporting(),
                                Theme::Color::secondaryText, section, QStringLiteral("knowledge-revision")));
    return section;
}

} // namespace corbelan
