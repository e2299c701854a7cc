/*
 * Builds the card for one finding of a session, and the table of processes shown inside it. The
 * card's content is fixed at construction from the finding: a clickable head first, then the
 * contributors, next steps and reasoning, each only where the finding has them. Only the selection
 * changes later, through setSelected(), which recolours the card and leaves its child widgets in
 * place. The table works out one name width and one line threshold for all its rows, so that they
 * break into two lines together.
 */
#include "views/health/workbench/FindingCard.h"

#include "design/DesignAccessibility.h"
#include "design/InteractiveControl.h"
#include "design/StatusGlyph.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "health/SessionAnalyzerWording.h"
#include "health/VitalsFormat.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/SegmentedMeter.h"
#include "views/health/instruments/WhyDisclosure.h"
#include "views/health/workbench/HeadedRowLayout.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corbelan {

namespace {

constexpr int kIndent = 30;
constexpr int kGlyphSize = 18;
// The name column: as wide as the longest name within these bounds; longer names wrap, so the
// bars of every row start at the same place.
constexpr int kNameMinimumWidth = 140;
constexpr int kNameMaximumWidth = 240;
constexpr int kShareWidth = 128;
constexpr int kMemoryWidth = 72;
// The shortest bar beside the name; narrower, the name goes above the bar and the figures.
constexpr int kMeterMinimumWidth = 60;

// Measures in the body font, which the name labels also use; the two must stay the same for the
// width to hold. The extra pixel gives the text a little slack so that a name of exactly that
// width does not wrap. A widest name of 90 pixels gives 140, one of 300 gives 240, and an empty
// list gives the minimum.
int nameColumnWidth(const QList<SessionContributor> &contributors)
{
    const QFontMetrics metrics(Theme::Font::body());
    int widest = 0;
    for (const SessionContributor &contributor : contributors)
        widest = std::max(widest, metrics.horizontalAdvance(contributor.name) + 1);
    return std::clamp(widest, kNameMinimumWidth, kNameMaximumWidth);
}

// The content may come without a parent: adding it to the layout makes the holder its parent, and
// the holder in turn gets its parent when the caller adds it to a layout.
QWidget *indented(QWidget *content)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(kIndent, 0, 0, 0);
    layout->addWidget(content, 1);
    return holder;
}

} // namespace

// The row's text shows both figures, but the description carries one. It uses the same test for a
// share as the visible row, so a row with a bar is described by its share.
QString ContributorTable::accessibleValue(const SessionContributor &contributor)
{
    if (contributor.cpuShare > 0)
        return SessionAnalyzer::percent(contributor.cpuShare) + QStringLiteral(" of CPU work");
    return VitalsFormat::bytes(contributor.peakMemoryBytes);
}

ContributorTable::ContributorTable(const QList<SessionContributor> &contributors, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    const int nameWidth = nameColumnWidth(contributors);
    // Every row of the table is on one line, or every row has its name above its figures. A table
    // of memory alone has no bars to make room for.
    const bool shares = std::any_of(contributors.cbegin(), contributors.cend(),
                                    [](const SessionContributor &contributor) { return contributor.cpuShare > 0; });
    // The least width for everything side by side. With shares there are four cells and three
    // gaps, so a name column of 140 needs 140 + 60 + 128 + 72 = 400 plus the gaps. Without them,
    // the name, the flexible space and the memory make three cells and two gaps.
    const int oneLine = shares ? nameWidth + kMeterMinimumWidth + kShareWidth + kMemoryWidth + 3 * Theme::Space::m
                               : nameWidth + kMemoryWidth + 2 * Theme::Space::m;
    for (const SessionContributor &contributor : contributors) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("workbench-contributor"));
        row->setAccessibleName(contributor.name);
        // Together with the name, this gives the row a reading of its own as static text, in place
        // of a bar and separate figures.
        row->setAccessibleDescription(accessibleValue(contributor));
        markSummarised(row, QAccessible::StaticText);
        auto *line = new HeadedRowLayout(Theme::Space::m, 2, oneLine, row);
        auto *name = new ThemedLabel(contributor.name, Theme::Font::body(),
                                     contributor.isUnattributed ? Theme::Color::secondaryText : Theme::Color::text,
                                     ThemedLabel::Wrap::On, row);
        // A fixed width keeps the bars aligned from row to row, and holds when the name sits on
        // its own line too, because the layout respects a cell's minimum and maximum. The name has
        // to be the first cell, as that is the one the layout moves above the others.
        name->setFixedWidth(nameWidth);
        line->addCell(name, 0);
        // Decided per row, unlike the threshold above: in a table with shares, a process without
        // one still gets the flexible space, which pushes its memory figure to the trailing edge
        // under the others.
        if (contributor.cpuShare > 0) {
            const DynamicColor color =
                contributor.isUnattributed ? Theme::Color::secondaryText.withAlpha(0.5) : Theme::Color::accent;
            line->addCell(new SegmentedMeter({{QStringLiteral("share"), contributor.cpuShare, color}}, 5, row), 1);
            auto *share =
                new ThemedLabel(SessionAnalyzer::percent(contributor.cpuShare) + QStringLiteral(" of CPU work"),
                                Instrument::reading(), Theme::Color::text, ThemedLabel::Wrap::Off, row);
            share->setFixedWidth(kShareWidth);
            share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addCell(share, 0);
        } else {
            line->addFlexibleSpace();
        }
        // A peak of zero leaves the text empty, but the label stays with its fixed width so that
        // the row has the same memory column as its neighbours.
        auto *memory = new ThemedLabel(
            contributor.peakMemoryBytes == 0 ? QString() : VitalsFormat::bytes(contributor.peakMemoryBytes),
            Instrument::reading(), Theme::Color::secondaryText, ThemedLabel::Wrap::Off, row);
        memory->setObjectName(QStringLiteral("workbench-contributor-memory"));
        memory->setFixedWidth(kMemoryWidth);
        memory->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addCell(memory, 0);
        column->addWidget(row);
    }
}

// The kind is tested before the level, so a quiet finding gets the check mark whatever level it
// carries. The switch has no default, which lets the compiler warn about an unhandled level; the
// last return covers values outside the enumerators.
FindingCard::Glyph FindingCard::glyph(const SessionFinding &finding)
{
    if (finding.kind == SessionFinding::Kind::Quiet)
        return {GlyphMark::Check, Tone::Positive};
    switch (finding.level) {
    case HealthLevel::Info:
        return {GlyphMark::Info, Tone::Info};
    case HealthLevel::Investigate:
    case HealthLevel::Limited:
        return {GlyphMark::Exclamation, Tone::Caution};
    case HealthLevel::Urgent:
        return {GlyphMark::Exclamation, Tone::Critical};
    }
    return {GlyphMark::Info, Tone::Info};
}

// A start before zero is shown as zero, so a window reaching back from an early moment, say from
// -5 to 10, reads as 0 to 10 seconds.
std::optional<QString> FindingCard::span(const SessionFinding &finding)
{
    if (finding.kind == SessionFinding::Kind::RootPatches || finding.kind == SessionFinding::Kind::Quiet)
        return std::nullopt;
    return VitalsFormat::elapsed(std::max(0.0, finding.start)) + QStringLiteral("–")
           + VitalsFormat::elapsed(finding.end);
}

FindingCard::FindingCard(const SessionFinding &finding, bool selected, std::function<void()> select, QWidget *parent)
    : OutlinedCard(Instrument::panel, Theme::Color::border, parent)
{
    const QString kind = sessionFindingKindTable().toRaw(finding.kind);
    setObjectName(QStringLiteral("workbench-finding-") + kind);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m);
    column->setSpacing(Theme::Space::s);

    m_head = new InteractiveControl(this);
    m_head->setObjectName(QStringLiteral("workbench-finding-head"));
    m_head->setAccessibleName(finding.title);
    // The card only hands the callback over and does not change its own selection on a click.
    // Whoever owns the selection has to answer with setSelected(), or the tint stays as it was.
    m_head->setAction(std::move(select));
    m_head->setCursor(Qt::PointingHandCursor);
    auto *headRow = new QHBoxLayout(m_head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(Theme::Space::m);
    const Glyph mark = glyph(finding);
    auto *status = new StatusGlyph(mark.mark, mark.tone, kGlyphSize, m_head);
    status->setContentsMargins(0, 1, 0, 0);
    headRow->addWidget(status, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(Theme::Space::s);
    // The title takes the spare width and may wrap, while the span keeps its own width and stays
    // level with the title's first line.
    titleLine->addWidget(
        new ThemedLabel(finding.title, Theme::Font::rowTitle(), Theme::Color::text, ThemedLabel::Wrap::On, m_head), 1);
    if (const std::optional<QString> time = span(finding)) {
        auto *spanLabel =
            new ThemedLabel(*time, Instrument::reading(), Theme::Color::secondaryText, ThemedLabel::Wrap::Off, m_head);
        spanLabel->setObjectName(QStringLiteral("workbench-finding-span"));
        titleLine->addWidget(spanLabel, 0, Qt::AlignTop);
    }
    texts->addLayout(titleLine);
    texts->addWidget(
        new ThemedLabel(finding.evidence, Theme::Font::body(), Theme::Color::text, ThemedLabel::Wrap::On, m_head));
    headRow->addLayout(texts, 1);
    column->addWidget(m_head);

    // This and the following sections are added to the card's column and not to the head, so they
    // lie outside the control that runs `select`.
    if (!finding.contributors.isEmpty())
        column->addWidget(indented(new ContributorTable(finding.contributors)));
    if (!finding.nextSteps.isEmpty()) {
        auto *steps = new QWidget;
        steps->setObjectName(QStringLiteral("workbench-finding-steps"));
        auto *list = new QVBoxLayout(steps);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(3);
        list->addWidget(new ThemedLabel(QStringLiteral("What you can do"), Theme::Font::label(), Theme::Color::text,
                                        ThemedLabel::Wrap::Off, steps));
        for (const QString &step : finding.nextSteps) {
            auto *line = new QHBoxLayout;
            line->setSpacing(6);
            line->addWidget(new ThemedLabel(QStringLiteral("•"), Theme::Font::supporting(), Theme::Color::secondaryText,
                                            ThemedLabel::Wrap::Off, steps),
                            0, Qt::AlignTop);
            line->addWidget(
                new ThemedLabel(step, Theme::Font::supporting(), Theme::Color::text, ThemedLabel::Wrap::On, steps), 1);
            list->addLayout(line);
        }
        column->addWidget(indented(steps));
    }
    if (finding.why) {
        // Without a level the disclosure shows the text alone; with one it puts the level's name
        // in front, which these two kinds leave out.
        const bool levelless =
            finding.kind == SessionFinding::Kind::Marker || finding.kind == SessionFinding::Kind::Quiet;
        column->addWidget(
            indented(new WhyDisclosure(*finding.why, levelless ? std::nullopt : std::optional(finding.level),
                                       QStringLiteral("workbench-why-") + kind)));
    }
    // Comes last because it needs `m_head`; it also replaces the neutral colours given to the base
    // class when the card starts selected.
    setSelected(selected);
}

// The caution tint stands for the selection and not for the finding's severity, which the glyph
// shows. The accessible description tells what the next activation will do, so it has to change
// together with the colours.
void FindingCard::setSelected(bool selected)
{
    m_selected = selected;
    setColors(selected ? Theme::Color::toneFill(Tone::Caution) : Instrument::panel,
              selected ? Theme::Color::toneBorder(Tone::Caution) : Theme::Color::border);
    m_head->setAccessibleDescription(selected ? QStringLiteral("Removes the highlight from the timeline")
                                              : QStringLiteral("Highlights this time on the timeline"));
}

} // namespace corbelan
