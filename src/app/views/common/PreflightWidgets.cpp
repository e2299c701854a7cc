/*
 * Builds the widgets that show preparation status: fact labels, confirmable rows, step badges and
 * a progress bar. A row builds its parts once in its constructor; after that refresh() only
 * switches what is visible and relabels the confirmation button. A click on that button writes the
 * new answer through the caller's functions and then reads it back, so the caller's state decides
 * what the row shows. The badge and the bar paint themselves from theme colours.
 */
#include "views/common/PreflightWidgets.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/DisclosureButton.h"
#include "design/GlyphMark.h"
#include "design/NativeButton.h"
#include "design/ScrollAnchors.h"
#include "design/Spinner.h"
#include "design/StatusGlyph.h"
#include "design/Styles.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace corbelan {

// A tone decides the colour even for a secondary fact, while the font depends on `secondary`
// alone: a secondary fact with a tone is drawn in the supporting font and in the tone's colour.
ThemedLabel *makeFactLabel(const Fact &fact, QWidget *parent)
{
    const DynamicColor color = fact.tone        ? Theme::Color::tone(*fact.tone)
                               : fact.secondary ? Theme::Color::secondaryText
                                                : Theme::Color::text;
    auto *label = new ThemedLabel(fact.text, fact.secondary ? Theme::Font::supporting() : Theme::Font::body(), color,
                                  ThemedLabel::Wrap::On, parent);
    label->setObjectName(fact.id.value_or(QString()));
    return label;
}

ThemedLabel *controlAnswerLine(const std::optional<ControlAnswer> &answer, const QString &control,
                               const QString &subject, QWidget *parent)
{
    // Both the control and the subject must match, so an answer about an earlier subject does not
    // show up beside the same control drawn for a new one. The caller has to expect null here
    // before adding the line to a layout.
    if (!answer || answer->control != control || answer->subject != subject)
        return nullptr;
    // For a control named "download" the label's object name becomes "download-answer".
    return makeFactLabel(Fact(answer->text, false, control + QStringLiteral("-answer")), parent);
}

QWidget *makeFactColumn(const QList<Fact> &facts, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::xxs);
    for (const Fact &fact : facts)
        layout->addWidget(makeFactLabel(fact, column));
    return column;
}

// --- PreflightRow ---------------------------------------------------------------------------

// The summary lines with the Details disclosure under them.
QWidget *PreflightRow::buildSummaryBlock()
{
    m_summaryBlock = new QWidget(this);
    auto *summaryLayout = new QVBoxLayout(m_summaryBlock);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->setSpacing(Theme::Space::xs);
    auto *lines = new QWidget(m_summaryBlock);
    lines->setObjectName(QStringLiteral("summary-") + m_config.id);
    auto *linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(2);
    for (const QString &line : m_config.summary) {
        linesLayout->addWidget(new ThemedLabel(line, Theme::Font::supporting(), Theme::Color::secondaryText,
                                               ThemedLabel::Wrap::On, lines));
    }
    // The lines are joined into one accessible name for their container: "A" and "B" become "A B".
    lines->setAccessibleName(m_config.summary.join(QLatin1Char(' ')));
    markSummarised(lines, QAccessible::StaticText);
    summaryLayout->addWidget(lines);
    m_details = new DisclosureButton(QStringLiteral("Details"), false, QStringLiteral("details-") + m_config.id,
                                     m_summaryBlock);
    // The flag is stored before refresh(), which reads it both for the button's state and for the
    // visibility of the facts.
    connect(m_details, &DisclosureButton::toggled, this, [this](bool expanded) {
        m_expanded = expanded;
        refresh();
    });
    summaryLayout->addWidget(m_details, 0, Qt::AlignLeft);
    return m_summaryBlock;
}

PreflightRow::PreflightRow(Config config, QWidget *facts, QWidget *actions, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("row-") + m_config.id);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(Theme::Space::l, Theme::Space::m, Theme::Space::l, Theme::Space::m);
    outer->setSpacing(Theme::Space::m);

    auto *glyphFrame = new QWidget(this);
    glyphFrame->setFixedWidth(20);
    auto *glyphLayout = new QVBoxLayout(glyphFrame);
    // The 16-pixel glyph is centred in the 20-pixel frame, two pixels free on each side, and the
    // top margin lowers it by one pixel against the title.
    glyphLayout->setContentsMargins(0, 1, 0, 0);
    m_glyph = new StatusGlyph(GlyphMark::Info, m_config.tone, 16, glyphFrame);
    glyphLayout->addWidget(m_glyph, 0, Qt::AlignHCenter | Qt::AlignTop);
    glyphLayout->addStretch();
    outer->addWidget(glyphFrame, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(Theme::Space::xs);
    auto *title =
        new ThemedLabel(m_config.title, Theme::Font::rowTitle(), Theme::Color::text, ThemedLabel::Wrap::On, this);
    title->setObjectName(QStringLiteral("title-") + m_config.id);
    title->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(title);

    column->addWidget(buildSummaryBlock());

    m_factsBlock = new QWidget(this);
    auto *factsLayout = new QVBoxLayout(m_factsBlock);
    factsLayout->setContentsMargins(0, 0, 0, 0);
    factsLayout->setSpacing(Theme::Space::xs);
    if (facts) {
        // Reparenting hands ownership to the facts block, so the facts and the actions are hidden,
        // shown and deleted together with it.
        facts->setParent(m_factsBlock);
        factsLayout->addWidget(facts);
    }
    auto *actionRow = new QHBoxLayout;
    actionRow->setSpacing(Theme::Space::l);
    if (actions) {
        actions->setParent(m_factsBlock);
        actionRow->addWidget(actions, 0, Qt::AlignVCenter);
    }
    actionRow->addStretch();
    factsLayout->addLayout(actionRow);
    column->addWidget(m_factsBlock);

    // The button exists only when both the functions and the label are given. refresh() relies on
    // this: it dereferences confirmLabel after checking nothing but the button pointer.
    if (m_config.confirm && m_config.confirmLabel) {
        auto *confirmRow = new QHBoxLayout;
        confirmRow->setContentsMargins(0, 4, 0, 0);
        confirmRow->setSpacing(Theme::Space::s);
        // The title stays empty here; the refresh() that ends the constructor fills it in from the
        // current confirmation.
        m_confirmButton = new NativeButton(
            QString(), NativeButton::Role::Secondary, QStringLiteral("task-") + m_config.id,
            [this] {
                const Confirm &confirm = *m_config.confirm;
                // Toggles the value as it is at the time of the click, not as it was last drawn.
                // If `write` leaves the value unchanged, the refresh that follows shows the row as
                // before.
                confirm.write(!confirm.read());
                refresh();
            },
            this);
        confirmRow->addWidget(m_confirmButton, 0, Qt::AlignTop);
        confirmRow->addStretch();
        column->addLayout(confirmRow);
    }
    outer->addLayout(column, 1);

    m_anchor = new ScrollJumpAnchor(this);
    m_anchor->setRequest(m_config.highlight);
    // Must come after all the parts are built, since refresh() uses the glyph, the summary block,
    // the disclosure and the facts block without null checks.
    refresh();
}

// A row without `confirm` counts as unconfirmed. When `confirm` is set, its `read` must be
// callable; it is called afresh each time and the result is not cached.
bool PreflightRow::confirmed() const
{
    return m_config.confirm && m_config.confirm->read();
}

// Rows with these two ids keep their facts on screen after confirmation, and therefore do not show
// the summary block in their place.
bool PreflightRow::keepsFactsVisible() const
{
    return m_config.id == QLatin1String("backup") || m_config.id == QLatin1String("apps");
}

void PreflightRow::refresh()
{
    const bool isConfirmed = confirmed();
    if (isConfirmed)
        m_glyph->setStatus(GlyphMark::Check, Tone::Positive);
    else
        m_glyph->setStatus(glyphMark(m_config.tone, {.neutral = GlyphMark::Info}), m_config.tone);
    // An unconfirmed row shows its facts and no summary. A confirmed "storage" row with summary
    // lines shows those lines and the disclosure, and its facts return only while the disclosure
    // is expanded. A confirmed "backup" row goes on showing its facts alone.
    m_summaryBlock->setVisible(isConfirmed && !m_config.summary.isEmpty() && !keepsFactsVisible());
    m_details->setExpanded(m_expanded);
    m_factsBlock->setVisible(!isConfirmed || m_expanded || keepsFactsVisible());
    if (m_confirmButton) {
        m_confirmButton->setTitle(confirmTitle(m_config.id, isConfirmed));
        m_confirmButton->setAccessibleName(confirmAccessibleLabel(m_config.id, isConfirmed, *m_config.confirmLabel));
    }
}

// The ids "backup", "storage" and "apps" have their own wording; any other id gets the general
// pair at the end.
QString PreflightRow::confirmTitle(const QString &id, bool confirmed)
{
    if (id == QLatin1String("backup"))
        return confirmed ? QStringLiteral("Backup Plan Reviewed ✓") : QStringLiteral("Confirm Backup Plan");
    if (id == QLatin1String("storage"))
        return confirmed ? QStringLiteral("Confirmed ✓") : QStringLiteral("Confirm destination space");
    if (id == QLatin1String("apps"))
        return confirmed ? QStringLiteral("Reviewed ✓") : QStringLiteral("Mark reviewed");
    return confirmed ? QStringLiteral("Confirmed ✓") : QStringLiteral("Mark reviewed");
}

// The label is spoken after a prefix that says what activation does. For a "storage" row labelled
// "Enough space", that is "Enough space" before confirming and "Undo confirmation: Enough space"
// after.
QString PreflightRow::confirmAccessibleLabel(const QString &id, bool confirmed, const QString &label)
{
    if (id == QLatin1String("backup")) {
        return (confirmed ? QStringLiteral("Backup plan reviewed; activate to undo. ")
                          : QStringLiteral("Confirm Backup Plan. "))
               + label;
    }
    return confirmed ? QStringLiteral("Undo confirmation: ") + label : label;
}

// --- StepBadge ------------------------------------------------------------------------------

StepBadge::StepBadge(int number, State state, QWidget *parent)
    : QWidget(parent)
    , m_number(number)
    , m_state(state)
{
    setFixedSize(22, 22);
    markDecorative(this);
}

void StepBadge::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::shared().isDark();
    const QRectF square(0, 0, 22, 22);
    // A finished step shows the check mark in place of its number, so nothing below is drawn for
    // it.
    if (m_state == State::Done) {
        StatusGlyph::paint(painter, square, GlyphMark::Check, Tone::Positive, dark);
        return;
    }
    const bool current = m_state == State::Current;
    const QColor outline = (current ? Theme::Color::accent : Theme::Color::border).resolved(dark);
    painter.setPen(QPen(outline, 1.5));
    painter.setBrush(current ? QBrush(outline) : Qt::NoBrush);
    // The inset is half the 1.5-pixel pen. The ellipse runs from 0.75 to 21.25 and its stroke
    // reaches exactly 0 and 22, so the widget's edge does not clip it.
    painter.drawEllipse(square.adjusted(0.75, 0.75, -0.75, -0.75));
    // The current step's circle is filled with the accent colour, hence the white number; an
    // upcoming step has no fill and uses the secondary text colour.
    painter.setPen(current ? QColor(Qt::white) : Theme::Color::secondaryText.resolved(dark));
    painter.setFont(Theme::Font::system(12, QFont::DemiBold));
    painter.drawText(square, Qt::AlignCenter, QString::number(m_number));
}

// --- DeterminateProgress --------------------------------------------------------------------

DeterminateProgress::DeterminateProgress(double value, double total, QWidget *parent)
    : QProgressBar(parent)
{
    // The range has to be set before the first value: QProgressBar starts with 0 to 100 and
    // ignores values outside its range, so a step such as 500 would be lost.
    setRange(0, kSteps);
    setTextVisible(false);
    setProgress(value, total);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

QSize DeterminateProgress::sizeHint() const
{
    const IndeterminateProgressStyle &style = IndeterminateProgressStyle::standard();
    return {style.minimumWidth, style.height};
}

QSize DeterminateProgress::minimumSizeHint() const
{
    return sizeHint();
}

void DeterminateProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Turns the stored step back into a fraction, 250 of 1000 giving 0.25. The lower bound of 1
    // keeps an empty range from dividing by zero.
    const qreal fraction = double(value() - minimum()) / double(std::max(1, maximum() - minimum()));
    paintProgressTrack(painter, rect(), IndeterminateProgressStyle::standard(), 0, fraction);
}

void DeterminateProgress::setProgress(double value, double total)
{
    // A total of zero or less counts as no progress, and values beyond the total stop at full: 5
    // of 4 gives 1.0.
    const double fraction = total > 0 ? std::clamp(value / total, 0.0, 1.0) : 0.0;
    // Rounds to the nearest step, so 1 of 3 is stored as 333 and 2 of 3 as 667.
    setValue(static_cast<int>(std::lround(fraction * kSteps)));
}

} // namespace corbelan
