/*
 * Builds the page of one recorded session and keeps it current without rebuilding it. The
 * constructor draws everything once from the selected session and its analysis. After that
 * setStatus() rewrites the title and facts and lets drawComparison() redo only what changed, while
 * setHighlighted() moves the selection on the timeline and the cards. Buttons and the picker
 * change nothing here themselves: they call the model, or the callback that was passed in, and the
 * result comes back through those two setters. The findings, the timeline and the summary strip
 * are never redrawn, so a status with another analysis needs a new detail.
 */
#include "views/health/workbench/SessionDetail.h"

#include "design/DesignAccessibility.h"
#include "design/NativeButton.h"
#include "design/SectionHeading.h"
#include "design/TextField.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "health/SessionAnalyzerWording.h"
#include "health/VitalsFormat.h"
#include "models/HealthModel.h"
#include "views/common/Formats.h"
#include "views/common/WrappingRowLayout.h"
#include "views/health/instruments/FittedLabel.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/InstrumentPanel.h"
#include "views/health/workbench/BalancedGridLayout.h"
#include "views/health/workbench/FindingCard.h"
#include "views/health/workbench/HeadedRowLayout.h"
#include "views/health/workbench/OutlinedCard.h"
#include "views/health/workbench/SessionTimeline.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QVBoxLayout>

#include <cmath>

namespace corbelan {

namespace {

const QString kSeparator = QStringLiteral(" · ");

// A line of the comparison: cells of a fixed width, or an equal share of the rest where the width
// is 0. Narrower than `oneLine`, the metric goes above the figures.
void addCells(QWidget *line, int oneLine, const QList<std::pair<QWidget *, int>> &cells)
{
    // The caller passes the same `oneLine` for every line of a table, so heading and rows change
    // their arrangement at the same panel width.
    auto *layout = new HeadedRowLayout(Theme::Space::s, 2, oneLine, line);
    for (const auto &[cell, width] : cells) {
        if (width > 0)
            cell->setFixedWidth(width);
        // A fixed cell takes no stretch and a cell of width 0 takes a stretch of 1, so the two
        // value columns divide what the metric and change columns leave over.
        layout->addCell(cell, width > 0 ? 0 : 1);
    }
}

// The width the widest figure of the comparison needs, so that both columns hold it on one line.
int figureWidth(const QList<SessionComparison::Row> &rows)
{
    // This has to be the font comparisonRow() gives the figures, or the measured width would not
    // match the drawn one.
    const QFontMetrics metrics(Instrument::reading());
    int widest = 0;
    for (const SessionComparison::Row &row : rows)
        widest =
            std::max({widest, metrics.horizontalAdvance(row.before) + 1, metrics.horizontalAdvance(row.after) + 1});
    // The result is 0 when there are no rows; otherwise it is the widest text of either column
    // plus one pixel to spare.
    return widest;
}

// A column heading names a session whose title may be long: it wraps in its column rather than
// being cut, and the column keeps its share of the width.
ThemedLabel *columnHeading(const QString &text, const QString &name, QWidget *parent)
{
    // Wrapping, the ignored width hint and height-for-width work together here: without the last,
    // a layout would not ask how tall the wrapped title gets at its final width.
    auto *label =
        new ThemedLabel(text, Theme::Font::eyebrow(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, parent);
    label->setObjectName(name);
    // Ignored keeps a long session title from asking for more width than its column's share.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    // When only one of the two headings wraps, the shorter one still sits directly above its
    // figures.
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}

// Only a judged change gets a tone. Same and NotJudged share the secondary colour and are told
// apart by the text from changeText().
DynamicColor changeColour(SessionComparison::Row::Change change)
{
    switch (change) {
    case SessionComparison::Row::Change::Better:
        return Theme::Color::tone(Tone::Positive);
    case SessionComparison::Row::Change::Worse:
        return Theme::Color::tone(Tone::Caution);
    case SessionComparison::Row::Change::Same:
    case SessionComparison::Row::Change::NotJudged:
        break;
    }
    // Reached by Same and NotJudged through the break. The switch has no default, so a compiler
    // can warn when a new change is added without a colour.
    return Theme::Color::secondaryText;
}

} // namespace

ThemedLabel *supportingText(const QString &text, QWidget *parent)
{
    return new ThemedLabel(text, Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, parent);
}

// Collects the facts in a list and joins them at the end, so a missing one leaves no stray
// separator. Date and duration are there for every session; the model, the system and the way the
// recording ended are added only when known or worth telling.
QString SessionDetail::factLine(const PerformanceSession &session)
{
    QStringList parts{HealthModel::mediumDateTime(session.startedAt), SessionAnalyzer::duration(session.duration())};
    const SessionContext &context = session.context;
    // The readable name wins over the identifier, and with neither the line goes straight on to
    // the system version.
    if (context.modelName)
        parts << *context.modelName;
    else if (context.modelIdentifier)
        parts << *context.modelIdentifier;
    // An unset `unsupportedOS` counts as false, so the OpenCore remark appears only when the
    // context says so. It belongs to the version and is therefore appended to the same part, not
    // added as one of its own.
    if (context.osVersion)
        parts << QStringLiteral("macOS ") + *context.osVersion
                     + (context.unsupportedOS.value_or(false) ? QStringLiteral(" (via OpenCore)") : QString());
    // Other end reasons add nothing to the line.
    if (session.end == PerformanceSession::EndReason::TimeLimit)
        parts << QStringLiteral("Stopped at the 2-hour limit");
    else if (session.end == PerformanceSession::EndReason::Interrupted)
        parts << QStringLiteral("Interrupted");
    return parts.join(kSeparator);
}

// Returns the figures in the order summaryStrip() lays them out. The list keeps its length when
// readings are missing: a missing value becomes a dash or a phrase, so the strip has the same
// cells for every session.
QList<std::pair<QString, QString>> SessionDetail::stats(const SessionAnalysis &analysis)
{
    const QString none = QStringLiteral("—");
    QString limit = QStringLiteral("Not reported");
    // Three outcomes: no reading stays "Not reported", a minimum of 70 gives "Down to 70%", and a
    // minimum of 100 gives "Never limited".
    if (analysis.minimumSpeedLimit)
        limit = *analysis.minimumSpeedLimit < 100
                    ? QStringLiteral("Down to ") + QString::number(*analysis.minimumSpeedLimit) + QStringLiteral("%")
                    : QStringLiteral("Never limited");
    QString pressure = QStringLiteral("Not reported");
    // The text stays "Not reported" unless a worst pressure was recorded. Warning is worded as
    // "Elevated".
    if (analysis.worstPressure) {
        switch (*analysis.worstPressure) {
        case MemoryPressure::Normal:
            pressure = QStringLiteral("Normal");
            break;
        case MemoryPressure::Warning:
            pressure = QStringLiteral("Elevated");
            break;
        case MemoryPressure::Critical:
            pressure = QStringLiteral("Critical");
            break;
        }
    }
    return {
        {QStringLiteral("Average CPU"), analysis.averageCPU ? SessionAnalyzer::percent(*analysis.averageCPU) : none},
        {QStringLiteral("Peak CPU"), analysis.peakCPU ? SessionAnalyzer::percent(*analysis.peakCPU) : none},
        {QStringLiteral("Hottest CPU"), analysis.peakCPUCelsius ? SessionAnalyzer::celsius(*analysis.peakCPUCelsius)
                                                                : QStringLiteral("Not available")},
        {QStringLiteral("Peak fan"), analysis.peakFanRPM
                                         ? VitalsFormat::rpm(*analysis.peakFanRPM) + QStringLiteral(" rpm")
                                         : QStringLiteral("No fans read")},
        {QStringLiteral("Speed limit"), limit},
        {QStringLiteral("Memory pressure"), pressure},
    };
}

// Decides by start time which side the shown session is on and returns the earlier heading first.
// If the other session started at 10:00 and this one at 12:00, the pair is "EARLIER (other title)"
// and "LATER (THIS)".
std::pair<QString, QString> SessionDetail::headings(const QDateTime &thisStart, const PerformanceSessionSummary &other)
{
    // With equal start times the other session counts as the earlier one.
    if (other.startedAt <= thisStart)
        return {QStringLiteral("EARLIER (") + other.title + QStringLiteral(")"), QStringLiteral("LATER (THIS)")};
    return {QStringLiteral("EARLIER (THIS)"), QStringLiteral("LATER (") + other.title + QStringLiteral(")")};
}

// The first text is drawn, the second is read out. They differ only for NotJudged, where a dash
// would tell a listener nothing.
std::pair<QString, QString> SessionDetail::changeText(SessionComparison::Row::Change change)
{
    switch (change) {
    case SessionComparison::Row::Change::Better:
        return {QStringLiteral("Better"), QStringLiteral("Better")};
    case SessionComparison::Row::Change::Worse:
        return {QStringLiteral("Worse"), QStringLiteral("Worse")};
    case SessionComparison::Row::Change::Same:
        return {QStringLiteral("Same"), QStringLiteral("Same")};
    case SessionComparison::Row::Change::NotJudged:
        break;
    }
    return {QStringLiteral("—"), QStringLiteral("Not judged")};
}

// `shown` must hold both a selected session and an analysis, since both are dereferenced in the
// initialiser list without a test. The session, analysis and prompts are kept as copies, but the
// model is kept as a reference and must outlive this widget.
SessionDetail::SessionDetail(HealthModel &health, const HealthSessionsStatus &shown,
                             const std::optional<QString> &highlighted, Highlight setHighlighted,
                             const WorkbenchPrompts &prompts, QWidget *parent)
    : QWidget(parent)
    , m_health(health)
    , m_session(*shown.selected)
    , m_analysis(*shown.analysis)
    , m_prompts(prompts)
    , m_highlighted(highlighted)
{
    setObjectName(QStringLiteral("workbench-session"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Space::l);

    column->addWidget(actionRow());
    column->addLayout(titleBlock());
    column->addWidget(summaryStrip(m_analysis));
    // An empty layout reserves the place between the summary and the timeline, so the compare
    // panel can come and go later without disturbing the order of the column. It must exist before
    // drawComparison() runs.
    m_comparePlace = new QVBoxLayout;
    m_comparePlace->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_comparePlace);
    drawComparison(shown);

    m_timeline = new SessionTimeline(m_session, m_analysis.findings, highlighted, this);
    column->addWidget(m_timeline);
    addFindings(column, m_analysis.findings, std::move(setHighlighted));
    // A recording without busiest processes gets no panel at all rather than an empty one.
    if (!m_analysis.topProcesses.isEmpty()) {
        auto *panel = new InstrumentPanel(QStringLiteral("Busiest over the whole session"),
                                          QStringLiteral("workbench-top-processes"), this);
        panel->contentLayout()->addWidget(new ContributorTable(m_analysis.topProcesses, panel));
        column->addWidget(panel);
    }
    column->addWidget(supportingText(QStringLiteral("Saved in ")
                                         + Formats::homeShortened(m_health.sessionsFolder(), QDir::homePath())
                                         + QStringLiteral(", readable only by your account. Process names are "
                                                          "recorded; file paths, command arguments and window titles "
                                                          "are not."),
                                     this));
}

// The analysis is compared by value as well as the session's id, because the cards, timeline and
// strip were built from m_analysis and have no way to be updated. A changed title or comparison
// does not make this false.
bool SessionDetail::shows(const HealthSessionsStatus &shown) const
{
    return shown.selected && shown.analysis && shown.selected->id == m_session.id && *shown.analysis == m_analysis;
}

// Null while fewer than two sessions are kept, as the picker exists only together with the compare
// panel. Don't store the pointer: a later status can remove the picker.
QComboBox *SessionDetail::picker() const
{
    return m_picker.data();
}

// Does nothing for a status that shows() rejects, which also guarantees that `selected` is set
// before it is dereferenced below.
void SessionDetail::setStatus(const HealthSessionsStatus &shown)
{
    if (!shows(shown))
        return;
    // Stored before the redraw, because the facts, the picker and the table headings are all made
    // from m_session.
    m_session = *shown.selected;
    m_title->setText(m_session.title);
    m_facts->setText(factLine(m_session));
    drawComparison(shown);
}

// Back to the list, then rename, export and delete the shown session at the line's end; where
// they do not fit beside it, they go to a line of their own.
QWidget *SessionDetail::actionRow()
{
    // The id can be captured once because setStatus() accepts only the same session. The title can
    // change, so the callbacks below read it from m_session when clicked.
    const QUuid id = m_session.id;
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("workbench-actions"));
    auto *actions = new WrappingRowLayout(Theme::Space::s, Theme::Space::s, row);
    // Index 0 is the back button, which stays at the start; the buttons from index 1 on form the
    // trailing group.
    actions->setTrailingFrom(1);
    actions->addWidget(new NativeButton(
        QStringLiteral("‹ All Sessions"), NativeButton::Role::Secondary, QStringLiteral("workbench-back"),
        [this] { m_health.closeSession(); }, this));
    actions->addWidget(new NativeButton(
        QStringLiteral("Rename…"), NativeButton::Role::Secondary, QStringLiteral("workbench-rename"),
        [this, id] {
            // No title from the prompt means no rename. The label is not touched here: the new
            // title arrives with the next setStatus().
            if (const std::optional<QString> title = m_prompts.rename(window(), m_session.title))
                m_health.rename(id, *title);
        },
        this));
    actions->addWidget(new NativeButton(
        QStringLiteral("Export…"), NativeButton::Role::Secondary, QStringLiteral("workbench-export"),
        [this, id] { m_health.exportSession(id); }, this));
    actions->addWidget(new NativeButton(
        QStringLiteral("Delete…"), NativeButton::Role::Destructive, QStringLiteral("workbench-delete"),
        [this, id] {
            // The recording is deleted only after the prompt returns true. The question quotes the
            // current title, including one given since this page was opened.
            if (m_prompts.confirm(window(), QStringLiteral("Delete “") + m_session.title + QStringLiteral("”?"),
                                  QStringLiteral("The recording and its analysis are removed from this Mac."),
                                  QStringLiteral("Delete"), QStringLiteral("Cancel")))
                m_health.deleteSession(id);
        },
        this));
    return row;
}

// Creates the two labels that setStatus() later writes into. The returned layout has no parent yet
// and is owned by the column once the constructor adds it.
QVBoxLayout *SessionDetail::titleBlock()
{
    auto *block = new QVBoxLayout;
    block->setSpacing(4);
    m_title = new ThemedLabel(m_session.title, Theme::Font::verdict(), Theme::Color::text, ThemedLabel::Wrap::On, this);
    m_title->setObjectName(QStringLiteral("workbench-session-title"));
    block->addWidget(m_title);
    m_facts = supportingText(factLine(m_session), this);
    m_facts->setObjectName(QStringLiteral("workbench-session-facts"));
    block->addWidget(m_facts);
    return block;
}

// Turns each pair from stats() into a small stack of name above value. It is drawn once, which is
// enough because the figures depend only on the analysis.
QWidget *SessionDetail::summaryStrip(const SessionAnalysis &analysis)
{
    auto *strip = new OutlinedCard(Instrument::panel, Theme::Color::border, this);
    strip->setObjectName(QStringLiteral("workbench-summary"));
    // One row of six where they fit, else rows of three or two.
    auto *row = new BalancedGridLayout(Theme::Space::l, Theme::Space::m, strip);
    row->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    for (const auto &[name, value] : stats(analysis)) {
        auto *stat = new QWidget(strip);
        // The name and value are set on the surrounding widget so that they are read together. The
        // name is given in its normal spelling, while the label below draws it in capitals.
        stat->setAccessibleName(name);
        stat->setAccessibleDescription(value);
        markSummarised(stat, QAccessible::StaticText);
        auto *stack = new QVBoxLayout(stat);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(3);
        stack->addWidget(new ThemedLabel(name.toUpper(), Theme::Font::eyebrow(), Theme::Color::secondaryText,
                                         ThemedLabel::Wrap::Off, stat));
        auto *shown = new FittedLabel(value, Theme::Font::bodyMedium(), Theme::Color::text, kStatMinimumScale, stat);
        shown->setObjectName(QStringLiteral("workbench-stat-value"));
        stack->addWidget(shown);
        row->addWidget(stat);
    }
    return strip;
}

// One card per finding, in the analysis's order; a card's head toggles its highlight.
void SessionDetail::addFindings(QVBoxLayout *column, const QList<SessionFinding> &findings, Highlight setHighlighted)
{
    column->addWidget(new SectionHeading(QStringLiteral("What the recording shows"),
                                         QStringLiteral("Evidence from this session. Things that happen at the same "
                                                        "time are related in time; Tessary says so rather than "
                                                        "claiming a cause."),
                                         this));
    for (const SessionFinding &finding : findings) {
        // The callback outlives this loop, so it captures its own copy of the id instead of the
        // loop's reference.
        const QString findingId = finding.id();
        auto *card = new FindingCard(
            finding, m_highlighted == findingId,
            [this, setHighlighted, findingId] {
                // m_highlighted is read at the time of the click, not when the card is made. With
                // finding "a" highlighted, a click on "a" passes no finding and a click on "b"
                // passes "b". The member itself changes only in setHighlighted().
                setHighlighted(m_highlighted == findingId ? std::nullopt : std::optional<QString>(findingId));
            },
            this);
        m_cards.append({findingId, card});
        column->addWidget(card);
    }
}

// Brings the stored id, the timeline and the cards to the same state. An empty optional equals no
// id, so it deselects every card.
void SessionDetail::setHighlighted(const std::optional<QString> &highlighted)
{
    m_highlighted = highlighted;
    m_timeline->setHighlighted(highlighted);
    for (const auto &[id, card] : m_cards)
        card->setSelected(highlighted == id);
}

// The compare panel while at least two sessions are kept: the picker is kept and refilled, the
// content below it is drawn again only when the comparison changed.
void SessionDetail::drawComparison(const HealthSessionsStatus &status)
{
    // With only one session there is nothing to compare it with, so the panel is removed. It is
    // hidden at once because deleteLater() keeps it alive until control is back in the event loop.
    if (status.sessions.size() < 2) {
        if (m_compare) {
            m_compare->hide();
            m_compare->deleteLater();
        }
        // The pointers are cleared by hand, as a QPointer becomes null only when its object is
        // really destroyed. Until then a new call would take the dying panel for a usable one.
        m_compare.clear();
        m_picker.clear();
        m_comparisonContent.clear();
        return;
    }
    // A new panel has an empty picker and no content, so `made` forces both to be filled even if
    // the stored sessions and comparison equal the new ones.
    const bool made = !m_compare;
    if (made) {
        m_compare = new InstrumentPanel(QStringLiteral("Compare"), QStringLiteral("workbench-compare"), this);
        m_picker = new MenuPicker(QStringLiteral("Compare with"), QStringLiteral("workbench-compare-picker"));
        // As wide as its longest entry, up to the limit; entries beyond it are cut.
        m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_picker->setMaximumWidth(kPickerWidth);
        // In a narrow panel it gives way to the title, its entries cut short.
        m_picker->setMinimumWidth(kPickerMinimumWidth);
        // `activated` is emitted for a user's choice only. Refilling the picker or setting its
        // index in code therefore does not start another comparison.
        connect(m_picker, &QComboBox::activated, this, [this](int index) {
            const QString chosen = m_picker->itemData(index).toString();
            // The first entry carries no data and gives an empty string, which asks the model for
            // no comparison. Other entries carry the session's id as text.
            m_health.compare(chosen.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid(chosen)));
        });
        m_compare->setAccessory(m_picker);
        m_comparePlace->addWidget(m_compare);
    }
    // The comparison matters here too, since it decides which entry is selected. Leaving an
    // unchanged picker alone avoids clearing it on each status.
    if (made || status.sessions != m_sessions || status.comparison != m_comparison)
        fillPicker(status);
    if (made || status.comparison != m_comparison) {
        QWidget *content = comparisonContent(status.comparison);
        if (m_comparisonContent) {
            // replaceWidget() hands back the layout item of the old widget, which the caller owns.
            // Deleting that item does not delete the widget, so the widget is hidden and released
            // separately.
            delete m_compare->contentLayout()->replaceWidget(m_comparisonContent, content);
            m_comparisonContent->hide();
            m_comparisonContent->deleteLater();
        } else {
            m_compare->contentLayout()->addWidget(content);
        }
        m_comparisonContent = content;
    }
    // Stored last, because the tests above compare the new status with the one drawn before.
    m_sessions = status.sessions;
    m_comparison = status.comparison;
}

// "Choose a recording…", then every other session, newest first; the chosen one selected.
void SessionDetail::fillPicker(const HealthSessionsStatus &status)
{
    // Starts from nothing; the first item added to an empty combo box becomes the current one, so
    // the prompt stays selected when no comparison matches.
    m_picker->clear();
    m_picker->addItem(QStringLiteral("Choose a recording…"));
    for (const PerformanceSessionSummary &summary : status.sessions) {
        if (summary.id == m_session.id)
            continue;
        // The order of the status is kept. If A is shown and compared with C out of A, B and C,
        // the entries are the prompt, B and C; when C is added the count is 3, so index 2 is
        // selected.
        m_picker->addItem(summary.title + kSeparator + HealthModel::mediumDateTime(summary.startedAt),
                          summary.id.toString());
        if (status.comparison && status.comparison->other.id == summary.id)
            m_picker->setCurrentIndex(m_picker->count() - 1);
    }
}

// Gives either the table or a hint on how to use the comparison. Both are children of m_compare,
// so the panel has to exist before this is called.
QWidget *SessionDetail::comparisonContent(const std::optional<HealthComparison> &comparison)
{
    if (comparison)
        return comparisonTable(*comparison);
    auto *hint = supportingText(
        QStringLiteral("Compare this recording with another — for example before and after cleaning the fans, "
                       "changing the thermal paste or updating OpenCore Legacy Patcher. Record the same task "
                       "both times."),
        m_compare);
    hint->setObjectName(QStringLiteral("workbench-compare-hint"));
    return hint;
}

// The column headings, one row per compared figure, and the verdict.
QWidget *SessionDetail::comparisonTable(const HealthComparison &comparison)
{
    auto *content = new QWidget(m_compare);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Space::s);
    // The limit for one line adds up the two fixed columns, two figure columns and the three gaps
    // between four cells. With a widest figure of 60 that is 200 + 70 + 120 = 390, plus the gaps.
    const auto [earlier, later] = headings(m_session.startedAt, comparison.other);
    // Every line of the table is on one line, or every line has its metric above its figures.
    const int oneLine = kMetricWidth + kChangeWidth + 2 * figureWidth(comparison.result.rows) + 3 * Theme::Space::s;
    auto *header = new QWidget(content);
    // The empty widgets stand in for the metric and change columns, which keeps the two headings
    // above their figures.
    addCells(header, oneLine,
             {{new QWidget(header), kMetricWidth},
              {columnHeading(earlier, QStringLiteral("workbench-compare-earlier"), header), 0},
              {columnHeading(later, QStringLiteral("workbench-compare-later"), header), 0},
              {new QWidget(header), kChangeWidth}});
    column->addWidget(header);
    for (const SessionComparison::Row &row : comparison.result.rows)
        column->addWidget(comparisonRow(row, oneLine, content));
    column->addWidget(supportingText(comparison.result.summary(), content));
    return content;
}

// One compared figure, read as one element: the metric, both values and the change.
QWidget *SessionDetail::comparisonRow(const SessionComparison::Row &row, int oneLine, QWidget *parent)
{
    // `shown` goes into the visible mark, `spoken` into the accessible description.
    const auto [shown, spoken] = changeText(row.change);
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("workbench-compare-row"));
    line->setAccessibleName(row.metric);
    // Joined into one phrase, such as "80%, 60%, Better", so a listener gets both values and the
    // judgement in column order.
    line->setAccessibleDescription(row.before + QStringLiteral(", ") + row.after + QStringLiteral(", ") + spoken);
    markSummarised(line, QAccessible::StaticText);
    auto *mark = new ThemedLabel(shown, Theme::Font::label(), changeColour(row.change), ThemedLabel::Wrap::Off, line);
    mark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A figure wider than its column in a narrow panel wraps rather than being cut.
    addCells(
        line, oneLine,
        {{new ThemedLabel(row.metric, Theme::Font::body(), Theme::Color::secondaryText, ThemedLabel::Wrap::Off, line),
          kMetricWidth},
         {new ThemedLabel(row.before, Instrument::reading(), Theme::Color::text, ThemedLabel::Wrap::On, line), 0},
         {new ThemedLabel(row.after, Instrument::reading(), Theme::Color::text, ThemedLabel::Wrap::On, line), 0},
         {mark, kChangeWidth}});
    return line;
}

} // namespace corbelan
