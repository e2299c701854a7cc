#include "views/health/workbench/SessionDetail.h"

#include "design/DesignAccessibility.h"
#include "design/NativeButton.h"
#include "design/SectionHeading.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "health/SessionAnalyzerWording.h"
#include "health/VitalsFormat.h"
#include "models/HealthModel.h"
#include "views/common/Formats.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/InstrumentPanel.h"
#include "views/health/workbench/FindingCard.h"
#include "views/health/workbench/OutlinedCard.h"
#include "views/health/workbench/SessionTimeline.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace corbelan {

namespace {

const QString kSeparator = QStringLiteral(" · ");

ThemedLabel *supportingText(const QString &text, QWidget *parent)
{
    return new ThemedLabel(text, Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, parent);
}

} // namespace

QString SessionDetail::factLine(const PerformanceSession &session)
{
    QStringList parts{HealthModel::mediumDateTime(session.startedAt), SessionAnalyzer::duration(session.duration())};
    const SessionContext &context = session.context;
    if (context.modelName)
        parts << *context.modelName;
    else if (context.modelIdentifier)
        parts << *context.modelIdentifier;
    if (context.osVersion)
        parts << QStringLiteral("macOS ") + *context.osVersion
                     + (context.unsupportedOS.value_or(false) ? QStringLiteral(" (via OpenCore)") : QString());
    if (session.end == PerformanceSession::EndReason::TimeLimit)
        parts << QStringLiteral("Stopped at the 2-hour limit");
    else if (session.end == PerformanceSession::EndReason::Interrupted)
        parts << QStringLiteral("Interrupted");
    return parts.join(kSeparator);
}

QList<std::pair<QString, QString>> SessionDetail::stats(const SessionAnalysis &analysis)
{
    const QString none = QStringLiteral("—");
    QString limit = QStringLiteral("Not reported");
    if (analysis.minimumSpeedLimit)
        limit = *analysis.minimumSpeedLimit < 100
                    ? QStringLiteral("Down to ") + QString::number(*analysis.minimumSpeedLimit) + QStringLiteral("%")
                    : QStringLiteral("Never limited");
    QString pressure = QStringLiteral("Not reported");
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

std::pair<QString, QString> SessionDetail::headings(const QDateTime &thisStart, const PerformanceSessionSummary &other)
{
    if (other.startedAt <= thisStart)
        return {QStringLiteral("EARLIER (") + other.title + QStringLiteral(")"), QStringLiteral("LATER (THIS)")};
    return {QStringLiteral("EARLIER (THIS)"), QStringLiteral("LATER (") + other.title + QStringLiteral(")")};
}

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

SessionDetail::SessionDetail(HealthModel &health, const HealthSessionsStatus &shown,
                             const std::optional<QString> &highlighted, Highlight setHighlighted,
                             const WorkbenchPrompts &prompts, QWidget *parent)
    : QWidget(parent)
    , m_health(health)
    , m_session(*shown.selected)
    , m_prompts(prompts)
    , m_highlighted(highlighted)
{
    const PerformanceSession &session = m_session;
    const SessionAnalysis &analysis = *shown.analysis;
    setObjectName(QStringLiteral("workbench-session"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Space::l);

    column->addLayout(actionRow());

    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(4);
    auto *title =
        new ThemedLabel(session.title, Theme::Font::verdict(), Theme::Color::text, ThemedLabel::Wrap::On, this);
    title->setObjectName(QStringLiteral("workbench-session-title"));
    titleBlock->addWidget(title);
    auto *facts = supportingText(factLine(session), this);
    facts->setObjectName(QStringLiteral("workbench-session-facts"));
    titleBlock->addWidget(facts);
    column->addLayout(titleBlock);

    column->addWidget(summaryStrip(analysis));
    if (shown.sessions.size() >= 2)
        column->addWidget(comparisonPanel(shown));

    m_timeline = new SessionTimeline(session, analysis.findings, highlighted, this);
    column->addWidget(m_timeline);

    column->addWidget(new SectionHeading(QStringLiteral("What the recording shows"),
                                         QStringLiteral("Evidence from this session. Things that happen at the same "
                                                        "time are related in time; Tessary says so rather than "
                                                        "claiming a cause."),
                                         this));
    for (const SessionFinding &finding : analysis.findings) {
        const QString findingId = finding.id();
        auto *card = new FindingCard(
            finding, highlighted == findingId,
            [this, setHighlighted, findingId] {
                setHighlighted(m_highlighted == findingId ? std::nullopt : std::optional<QString>(findingId));
            },
            this);
        m_cards.append({findingId, card});
        column->addWidget(card);
    }

    if (!analysis.topProcesses.isEmpty()) {
        auto *panel = new InstrumentPanel(QStringLiteral("Busiest over the whole session"),
                                          QStringLiteral("workbench-top-processes"), this);
        panel->contentLayout()->addWidget(new ContributorTable(analysis.topProcesses, panel));
        column->addWidget(panel);
    }
    column->addWidget(supportingText(QStringLiteral("Saved in ")
                                         + Formats::homeShortened(m_health.sessionsFolder(), QDir::homePath())
                                         + QStringLiteral(", readable only by your account. Process names are "
                                                          "recorded; file paths, command arguments and window titles "
                                                          "are not."),
                                     this));
}

// Back to the list, then rename, export and delete the shown session.
QHBoxLayout *SessionDetail::actionRow()
{
    const QUuid id = m_session.id;
    auto *actions = new QHBoxLayout;
    actions->setSpacing(Theme::Space::s);
    actions->addWidget(new NativeButton(
        QStringLiteral("‹ All Sessions"), NativeButton::Role::Secondary, QStringLiteral("workbench-back"),
        [this] { m_health.closeSession(); }, this));
    actions->addStretch(1);
    actions->addWidget(new NativeButton(
        QStringLiteral("Rename…"), NativeButton::Role::Secondary, QStringLiteral("workbench-rename"),
        [this, id] {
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
            if (m_prompts.confirm(window(), QStringLiteral("Delete “") + m_session.title + QStringLiteral("”?"),
                                  QStringLiteral("The recording and its analysis are removed from this Mac."),
                                  QStringLiteral("Delete"), QStringLiteral("Cancel")))
                m_health.deleteSession(id);
        },
        this));
    return actions;
}

QWidget *SessionDetail::summaryStrip(const SessionAnalysis &analysis)
{
    auto *strip = new OutlinedCard(Instrument::panel, Theme::Color::border, this);
    strip->setObjectName(QStringLiteral("workbench-summary"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    row->setSpacing(Theme::Space::l);
    for (const auto &[name, value] : stats(analysis)) {
        auto *stat = new QWidget(strip);
        stat->setAccessibleName(name);
        stat->setAccessibleDescription(value);
        markSummarised(stat, QAccessible::StaticText);
        auto *stack = new QVBoxLayout(stat);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(3);
        stack->addWidget(new ThemedLabel(name.toUpper(), Theme::Font::eyebrow(), Theme::Color::secondaryText,
                                         ThemedLabel::Wrap::Off, stat));
        auto *shown =
            new ThemedLabel(value, Theme::Font::bodyMedium(), Theme::Color::text, ThemedLabel::Wrap::Off, stat);
        shown->setObjectName(QStringLiteral("workbench-stat-value"));
        stack->addWidget(shown);
        row->addWidget(stat, 1);
    }
    return strip;
}

void SessionDetail::setHighlighted(const std::optional<QString> &highlighted)
{
    m_highlighted = highlighted;
    m_timeline->setHighlighted(highlighted);
    for (const auto &[id, card] : m_cards)
        card->setSelected(highlighted == id);
}

QWidget *SessionDetail::comparisonPanel(const HealthSessionsStatus &status)
{
    auto *panel = new InstrumentPanel(QStringLiteral("Compare"), QStringLiteral("workbench-compare"), this);
    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("workbench-compare-picker"));
    m_picker->setAccessibleName(QStringLiteral("Compare with"));
    m_picker->setMaximumWidth(320);
    m_picker->addItem(QStringLiteral("Choose a recording…"));
    const std::optional<HealthComparison> &comparison = status.comparison;
    for (const PerformanceSessionSummary &summary : status.sessions) {
        if (summary.id == m_session.id)
            continue;
        m_picker->addItem(summary.title + kSeparator + HealthModel::mediumDateTime(summary.startedAt),
                          summary.id.toString());
        if (comparison && comparison->other.id == summary.id)
            m_picker->setCurrentIndex(m_picker->count() - 1);
    }
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QString chosen = m_picker->itemData(index).toString();
        m_health.compare(chosen.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid(chosen)));
    });
    panel->setAccessory(m_picker);

    auto *content = new QWidget(panel);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Space::s);
    if (!comparison) {
        column->addWidget(supportingText(
            QStringLiteral("Compare this recording with another — for example before and after cleaning the fans, "
                           "changing the thermal paste or updating OpenCore Legacy Patcher. Record the same task "
                           "both times."),
            content));
    } else {
        const auto makeRow = [](const QList<std::pair<QWidget *, int>> &cells) {
            auto *line = new QHBoxLayout;
            for (const auto &[cell, width] : cells) {
                if (width > 0)
                    cell->setFixedWidth(width);
                line->addWidget(cell, width > 0 ? 0 : 1);
            }
            return line;
        };
        const auto [earlier, later] = headings(m_session.startedAt, comparison->other);
        // A heading names a session whose title may be long: it wraps in its column rather than
        // being cut, and the column keeps its share of the width.
        const auto eyebrow = [content](const QString &text) {
            auto *label = new ThemedLabel(text, Theme::Font::eyebrow(), Theme::Color::secondaryText,
                                          ThemedLabel::Wrap::On, content);
            QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            policy.setHeightForWidth(true);
            label->setSizePolicy(policy);
            label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
            return label;
        };
        auto *earlierHeading = eyebrow(earlier);
        earlierHeading->setObjectName(QStringLiteral("workbench-compare-earlier"));
        auto *laterHeading = eyebrow(later);
        laterHeading->setObjectName(QStringLiteral("workbench-compare-later"));
        column->addLayout(
            makeRow({{new QWidget(content), 200}, {earlierHeading, 0}, {laterHeading, 0}, {new QWidget(content), 70}}));
        for (const SessionComparison::Row &row : comparison->result.rows) {
            const auto [shown, spoken] = changeText(row.change);
            const DynamicColor colour =
                row.change == SessionComparison::Row::Change::Better  ? Theme::Color::tone(Tone::Positive)
                : row.change == SessionComparison::Row::Change::Worse ? Theme::Color::tone(Tone::Caution)
                                                                      : Theme::Color::secondaryText;
            auto *mark = new ThemedLabel(shown, Theme::Font::label(), colour, ThemedLabel::Wrap::Off, content);
            mark->setAccessibleName(spoken);
            mark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            column->addLayout(makeRow({{new ThemedLabel(row.metric, Theme::Font::body(), Theme::Color::secondaryText,
                                                        ThemedLabel::Wrap::Off, content),
                                        200},
                                       {new ThemedLabel(row.before, Instrument::reading(), Theme::Color::text,
                                                        ThemedLabel::Wrap::Off, content),
                                        0},
                                       {new ThemedLabel(row.after, Instrument::reading(), Theme::Color::text,
                                                        ThemedLabel::Wrap::Off, content),
                                        0},
                                       {mark, 70}}));
        }
        column->addWidget(supportingText(comparison->result.summary(), content));
    }
    panel->contentLayout()->addWidget(content);
    return panel;
}

} // namespace corbelan
