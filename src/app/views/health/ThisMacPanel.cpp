/*
 * Turns a report on this Mac into rows of glyph and text, followed by optional buttons and a note
 * on the sources. setReport rebuilds all of it, from the constructor and on any later call. A
 * click on the patcher button passes the outcome of the link to showProblem, which writes into a
 * label that setReport creates together with the buttons. The placement and the source note are
 * static and depend only on the report, so the dashboard can ask where the panel belongs before it
 * makes one.
 */
#include "views/health/ThisMacPanel.h"

#include "design/DesignAccessibility.h"
#include "design/GlyphMark.h"
#include "design/NativeButton.h"
#include "design/StatusChip.h"
#include "design/StatusGlyph.h"
#include "design/ThemedLabel.h"
#include "views/common/ClearLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// The panel asks for a look rather than declaring a failure: a critical line (root patches that
// don't match, no graphics acceleration) draws the exclamation mark in its tone, as a caution line
// and a line without a verdict of its own (neutral) do.
GlyphMark lineMark(Tone tone)
{
    return tone == Tone::Critical ? GlyphMark::Exclamation
                                  : glyphMark(tone, QuietMarks{GlyphMark::Exclamation, GlyphMark::Info});
}

} // namespace

// The links and the style are kept by reference and must outlive the panel. The report is only
// read while drawing and isn't stored. setReport comes last because the rows and buttons use the
// members set above.
ThisMacPanel::ThisMacPanel(const PatchedMacReport &report, const HealthLinks &links,
                           std::function<void()> openTroubleshooting, QWidget *parent, const HealthPanelStyle &style)
    : InstrumentPanel(QStringLiteral("This Mac"), QStringLiteral("health-this-mac"), parent)
    , m_links(links)
    , m_openTroubleshooting(std::move(openTroubleshooting))
    , m_style(style)
{
    setReport(report);
}

ThisMacPanel::Placement ThisMacPanel::placement(const std::optional<PatchedMacReport> &report)
{
    if (!report)
        return Placement::Hidden;
    // Attention is tested before emptiness, so a report that needs it goes above the dials even
    // with no lines.
    if (report->needsAttention())
        return Placement::AboveDials;
    return report->lines.isEmpty() ? Placement::Hidden : Placement::BelowPanels;
}

QString ThisMacPanel::sourceNote(const PatchedMacReport &report)
{
    if (report.involvesPatcher())
        return QStringLiteral("From OCLP’s own records (NVRAM and its root-patch file), Tessary’s compatibility "
                              "catalog, and the graphics drivers macOS has loaded right now.");
    return QStringLiteral("From Tessary’s compatibility catalog and the graphics drivers macOS has loaded right now.");
}

void ThisMacPanel::setReport(const PatchedMacReport &report)
{
    setAccessory(report.needsAttention() ? new StatusChip(QStringLiteral("Needs attention"), Tone::Caution, this)
                                         : nullptr);
    QVBoxLayout *content = contentLayout();
    clearLayout(content);
    // The old label belonged to the content just cleared. Without this reset, a report that gets
    // no buttons would leave the pointer on it.
    m_problem = nullptr;
    for (const PatchedMacReport::Line &line : report.lines)
        content->addWidget(lineRow(line));
    // A report with lines but neither condition gets just its rows and the source note.
    if (report.involvesPatcher() || report.needsAttention()) {
        // The buttons are built before the problem label exists. That works because a click reads
        // m_problem when it happens, not when the row is made.
        content->addWidget(buttonRow(report));
        m_problem = new ThemedLabel(QString(), m_style.noteFont, Theme::Color::tone(Tone::Caution),
                                    ThemedLabel::Wrap::On, this);
        m_problem->setObjectName(QStringLiteral("health-this-mac-link-problem"));
        m_problem->hide();
        content->addWidget(m_problem);
    }
    content->addWidget(
        new ThemedLabel(sourceNote(report), m_style.noteFont, m_style.noteColor, ThemedLabel::Wrap::On, this));
}

QWidget *ThisMacPanel::lineRow(const PatchedMacReport::Line &line)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("health-this-mac-") + line.id());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_style.lineSpacing);
    auto *glyphColumn = new QVBoxLayout;
    // The top margin lowers the glyph towards the title's first line, and the stretch below keeps
    // it there when the text wraps and the row grows.
    glyphColumn->setContentsMargins(0, m_style.lineGlyphDrop, 0, 0);
    glyphColumn->addWidget(new StatusGlyph(lineMark(line.tone), line.tone, m_style.lineGlyphSize, row));
    glyphColumn->addStretch(1);
    layout->addLayout(glyphColumn);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(m_style.lineTextSpacing);
    texts->addWidget(new ThemedLabel(line.title, m_style.lineTitleFont, m_style.textColor, ThemedLabel::Wrap::On, row));
    texts->addWidget(new ThemedLabel(line.detail, m_style.noteFont, m_style.noteColor, ThemedLabel::Wrap::On, row));
    layout->addLayout(texts, 1);
    // The row carries both texts as one accessible name: title "A" and detail "B" become "A, B".
    row->setAccessibleName(line.title + QStringLiteral(", ") + line.detail);
    markSummarised(row, QAccessible::StaticText);
    return row;
}

QWidget *ThisMacPanel::buttonRow(const PatchedMacReport &report)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_style.buttonSpacing);
    if (report.involvesPatcher()) {
        // Looked up once per drawing: the button is left out when the app is in neither place.
        if (const std::optional<QUrl> app = m_links.openCorePatcherApp()) {
            // The click handler keeps its own copy of the URL, since the looked-up value ends with
            // this block. A click uses the place found at drawing time; only the next setReport
            // looks again.
            layout->addWidget(new NativeButton(
                QStringLiteral("Open OpenCore Legacy Patcher"), NativeButton::Role::Secondary,
                QStringLiteral("health-open-oclp"), [this, url = *app] { showProblem(m_links.openPatcherApp(url)); },
                row));
        }
    }
    // Added without a condition, so a report that needs attention but doesn't involve the patcher
    // has this button alone.
    layout->addWidget(new NativeButton(
        QStringLiteral("Troubleshooting…"), NativeButton::Role::Secondary,
        QStringLiteral("health-open-troubleshooting"),
        [this] {
            // The callback may be empty, and calling an empty std::function throws.
            if (m_openTroubleshooting)
                m_openTroubleshooting();
        },
        row));
    layout->addStretch(1);
    return row;
}

void ThisMacPanel::showProblem(const LinkOutcome &outcome)
{
    if (!m_problem)
        return;
    // The outcome replaces whatever the last click left: after a failure, a later success hides
    // the label again. Visibility follows opened(), not whether there is text.
    m_problem->setText(outcome.problem.value_or(QString()));
    m_problem->setVisible(!outcome.opened());
}

} // namespace corbelan
