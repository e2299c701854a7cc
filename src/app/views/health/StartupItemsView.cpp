/*
 * Draws the startup items page and keeps it in step with the health model. The header, the
 * read-only callout and the checked line are built once; the summary, sections and checkbox
 * between them are rebuilt by drawBody(). A model signal or a change in the page's own state
 * (Apple items shown, open rows, last reveal answer) leads through the binding to draw(), which
 * gets it all as one Shown value and compares that with the previous one. Handlers in the rows
 * therefore change a member and then ask for a redraw, and leave the widgets alone.
 */
#include "views/health/StartupItemsView.h"

#include "design/Appearance.h"
#include "design/Callout.h"
#include "design/DesignAccessibility.h"
#include "design/Divider.h"
#include "design/KeyValueRow.h"
#include "design/NativeButton.h"
#include "design/NativeCheckbox.h"
#include "design/QuietButton.h"
#include "design/SectionHeading.h"
#include "design/Spinner.h"
#include "design/StatusChip.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/HealthModel.h"
#include "platform/SystemNames.h"
#include "views/common/ClearLayout.h"
#include "views/common/PaneLayout.h"
#include "views/common/PreflightWidgets.h"
#include "views/common/ScreenBinding.h"
#include "views/common/WrappingRowLayout.h"
#include "views/health/StartupItemsContent.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/InstrumentPanel.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace corbelan {

namespace {

constexpr int kColumnWidth = 1040;
constexpr int kItemHeaderSpacing = 3;
constexpr int kStatSpacing = 2;
constexpr int kDetailSpacing = 2;
constexpr int kButtonsAbove = 4;
constexpr int kSpinnerFrame = 16;
constexpr int kTagHorizontalPadding = 7;
constexpr int kTagVerticalPadding = 2;

using namespace StartupItemsContent;

// The instrument-panel card behind the summary: panel colour, hairline outline.
class SummaryCard final : public QWidget
{
public:
    explicit SummaryCard(QWidget *parent)
        : QWidget(parent)
    {
        // A change of appearance does not change the widget's size or content, so the repaint has
        // to be asked for. With the card as context the connection ends with it, which matters
        // because each body redraw makes a new card while the shared Appearance lives on.
        connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override { paintInstrumentSurface(*this); }
};

// A status word in a hairline capsule.
class Tag final : public QWidget
{
public:
    Tag(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
    {
        setFont(Theme::Font::supporting());
        // The word is painted by hand, not held in a label, so assistive technology learns it only
        // from this name.
        setAccessibleName(text);
        // Keeps the capsule at exactly its sizeHint(), so a layout can't stretch it into a long
        // bar.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // Measured with the font set in the constructor, which paintEvent() uses too. A word 50
        // pixels wide in a font 15 high gives 50 + 2 × 7 = 64 by 15 + 2 × 2 = 19.
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(m_text) + 2 * kTagHorizontalPadding,
                metrics.height() + 2 * kTagVerticalPadding};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at each paint rather than stored, so the repaint that follows darkChanged picks up
        // the new colours.
        const bool dark = Appearance::shared().isDark();
        // A pen one pixel wide is centred on its path. Moving each edge in by half a pixel puts
        // the stroke inside the widget and on whole pixels, where it would otherwise be half
        // clipped and blurred.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Theme::Color::border.resolved(dark), 1));
        // A radius of half the height makes both ends full half circles: a tag 19 high has bounds
        // 18 high and a radius of 9.
        painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        painter.setPen(Theme::Color::secondaryText.resolved(dark));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// A block holding text that wraps, shown or not: the callout gives it its whole width and the
// height its lines need, even while that text is hidden when the callout is built.
class WrappingBlock final : public QWidget
{
public:
    // Always true, because a layout leaves hidden widgets out of its answer: with the wrapping
    // text hidden it could say no, and the block would not be asked again by width once the text
    // is shown.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        // While no visible child depends on the width, the layout has no height for it, and the
        // plain size hint serves instead.
        return layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    }
};

ThemedLabel *note(const QString &text, const DynamicColor &color, QWidget *parent)
{
    return new ThemedLabel(text, Theme::Font::supporting(), color, ThemedLabel::Wrap::On, parent);
}

// One figure of the summary strip, with its label above the number. Capitals are for the eye only:
// the accessible name keeps the label as given, such as "Running now, 3".
QWidget *stat(const QString &label, qsizetype value, bool caution, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = columnLayout(kStatSpacing);
    column->setLayout(layout);
    layout->addWidget(new ThemedLabel(label.toUpper(), Theme::Font::eyebrow(), Theme::Color::secondaryText,
                                      ThemedLabel::Wrap::Off, column));
    layout->addWidget(new ThemedLabel(QString::number(value), Instrument::valueSmall(),
                                      caution ? Theme::Color::tone(Tone::Caution) : Theme::Color::text,
                                      ThemedLabel::Wrap::Off, column));
    column->setAccessibleName(label + QStringLiteral(", ") + QString::number(value));
    markSummarised(column, QAccessible::StaticText);
    return column;
}

} // namespace

// The order of the steps matters. The first redraw at the end writes to m_refresh, m_checked and
// m_body, so the header, the checked line and the body layout must all exist by then. The links
// and the reveal function are moved into members, and the model is held by reference, so it must
// outlive the page.
StartupItemsView::StartupItemsView(HealthModel &health, HealthLinks links, RevealFile reveal, QWidget *parent)
    : PaneScrollArea(parent)
    , m_health(health)
    , m_links(std::move(links))
    , m_reveal(std::move(reveal))
{
    setObjectName(QStringLiteral("health-startup"));

    auto *canvas = new QWidget;
    auto *centred = new QHBoxLayout(canvas);
    centred->setContentsMargins(Theme::Space::xl, Theme::Space::l, Theme::Space::xl, Theme::Space::xxl);
    auto *column = new QWidget(canvas);
    m_column = column;
    column->setMaximumWidth(kColumnWidth);
    auto *layout = columnLayout(Theme::Space::l);
    column->setLayout(layout);
    // As wide as the page allows up to the limit, centred beyond it.
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centred->setSpacing(0);
    centred->addStretch(0);
    centred->addWidget(column, 1);
    centred->addStretch(0);

    layout->addWidget(header(column));
    layout->addWidget(readOnlyCallout(column));
    // An empty layout that holds the place between the callout and the checked line. drawBody()
    // fills and clears only this, so the fixed parts around it stay.
    m_body = columnLayout(Theme::Space::l);
    layout->addLayout(m_body);
    m_checked = note(QString(), Theme::Color::secondaryText, column);
    m_checked->setObjectName(QStringLiteral("startup-checked"));
    layout->addWidget(m_checked);
    layout->addStretch(1);
    replaceContent(canvas, false);

    m_binding = new ScreenBinding(this);
    m_binding->follow(m_health, &HealthModel::startupStatusChanged);
    // The first function gathers everything the page depends on, and the second draws from that
    // alone. A new piece of state that changes the rows has to join Shown here and the comparison
    // in draw(), or a change to it would not rebuild them.
    m_binding->draw<Shown>(
        [this] {
            return Shown{m_health.startupStatus(), m_showApple, m_expanded, m_answer};
        },
        [this](const Shown &shown) { draw(shown); });
    m_binding->redraw();
}

// Updates the refresh button and the checked line on every call, but rebuilds the rows only when
// something they show has changed. When a scan starts and the items stay the same, for example,
// only the button and the note change, and the rows stay as they are.
void StartupItemsView::draw(const Shown &shown)
{
    m_refresh->setEnabled(!shown.startup.scanning);
    m_checked->setText(StartupItemsContent::checkedNote(shown.startup.folders, shown.startup.checkedAt,
                                                        shown.startup.scanning, QDir::homePath()));
    // On the first call m_shown is empty, so this is false and the body gets built. The scanning
    // flag, check time and folders are left out on purpose, since only the parts updated above
    // show them.
    const bool sameBody = m_shown && m_shown->startup.items == shown.startup.items
                          && m_shown->showApple == shown.showApple && m_shown->expanded == shown.expanded
                          && m_shown->answer == shown.answer;
    if (!sameBody) {
        // The focus goes back to the control of the same name in the new rows.
        m_kept.beginRedraw();
        drawBody(shown.startup.items);
        // Has to follow drawBody(), because the new controls exist only from then on.
        m_kept.endRedraw();
    }
    // Stored last: the comparison above needs the previous value.
    m_shown = shown;
}

// Also sets m_refresh, which draw() uses without a null test, so this must run before the first
// redraw.
QWidget *StartupItemsView::header(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::Space::m);
    auto *texts = columnLayout(kItemHeaderSpacing);
    auto *title = new ThemedLabel(QStringLiteral("Startup Items"), Theme::Font::paneTitle(), Theme::Color::text,
                                  ThemedLabel::Wrap::Off, header);
    title->setObjectName(QStringLiteral("startup-title"));
    markSummarised(title, QAccessible::Heading);
    texts->addWidget(title);
    texts->addWidget(note(QStringLiteral("Background agents and services that apps installed to start with your Mac."),
                          Theme::Color::secondaryText, header));
    row->addLayout(texts, 1);
    // The handler only starts the scan. The page changes when the model reports a new status, and
    // draw() keeps the button disabled while the scan runs.
    m_refresh = new NativeButton(
        QStringLiteral("Refresh"), NativeButton::Role::Secondary, QStringLiteral("startup-refresh"),
        [this] { m_health.scanStartupItems(); }, header);
    row->addWidget(m_refresh, 0, Qt::AlignTop);
    return header;
}

// Built once and outside the body, so the message about the settings button survives every rebuild
// of the rows. That message is not part of Shown; the handler below writes it straight to its
// label.
QWidget *StartupItemsView::readOnlyCallout(QWidget *parent)
{
    auto *actions = new WrappingBlock;
    auto *column = columnLayout(Theme::Space::xs);
    actions->setLayout(column);
    m_settingsProblem = note(QString(), Theme::Color::tone(Tone::Caution), actions);
    m_settingsProblem->setObjectName(QStringLiteral("startup-settings-problem"));
    m_settingsProblem->hide();
    column->addWidget(new NativeButton(
                          QStringLiteral("Open Login Items Settings"), NativeButton::Role::Secondary,
                          QStringLiteral("startup-open-settings"),
                          [this] {
                              // Off macOS there is no such pane; the page says so rather than doing nothing.
                              const LinkOutcome outcome = m_links.openLoginItemsSettings();
                              m_settingsProblem->setText(outcome.problem.value_or(QString()));
                              // Set on each press, so an attempt that succeeds also hides the
                              // message left by an earlier one.
                              m_settingsProblem->setVisible(!outcome.opened());
                          },
                          actions),
                      0, Qt::AlignLeft);
    column->addWidget(m_settingsProblem);
    return new Callout(Tone::Info, GlyphMark::Info,
                       QStringLiteral("Tessary shows these items but doesn’t switch them off."),
                       readOnlyMessage(m_links.macOSMajor()), QStringLiteral("startup-readonly"), actions, parent);
}

void StartupItemsView::setShowApple(bool show)
{
    // The member must change before the redraw, which reads it into the new Shown value.
    m_showApple = show;
    m_binding->redraw();
}

void StartupItemsView::toggle(const QString &id)
{
    // remove() reports whether the id was in the set: a closed row is not in it and gets inserted,
    // while an open one has just been taken out. Ids are kept rather than widgets, so open rows
    // stay open when the body is rebuilt.
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    m_binding->redraw();
}

void StartupItemsView::reveal(const QString &control, const QString &path)
{
    // Runs the reveal function and hands its result to keepAnswer() with the control and path it
    // belongs to. The page is redrawn only when that returns true; details() then shows the
    // answer.
    if (keepAnswer(m_answer, control, path, m_reveal(path)))
        m_binding->redraw();
}

// A reveal button of a row; what it could not do is kept under its name and the row's item.
QWidget *StartupItemsView::revealButton(const QString &title, const QString &name, const StartupItem &item,
                                        const QString &path, QWidget *parent)
{
    // The object name is the same in every row, so the item's id is added to tell two open rows
    // apart. details() builds the same key, name, space, id, to look the answer up; the two must
    // stay alike.
    const QString control = name + QLatin1Char(' ') + item.id();
    return new NativeButton(
        title + SystemNames::current().fileManagerTitle, NativeButton::Role::Secondary, name,
        [this, control, path] { reveal(control, path); }, parent);
}

// Rebuilds everything between the callout and the checked line. No value means that there is no
// list to show yet and gives a spinner; an empty list is a result, and gives a summary of zeros
// with a sentence underneath.
void StartupItemsView::drawBody(const std::optional<QList<StartupItem>> &items)
{
    clearLayout(m_body);
    QWidget *owner = m_column;
    if (!items) {
        auto *waiting = new QWidget(owner);
        waiting->setObjectName(QStringLiteral("startup-reading"));
        auto *row = new QHBoxLayout(waiting);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Theme::Space::s);
        auto *frame = new QWidget(waiting);
        frame->setFixedSize(kSpinnerFrame, kSpinnerFrame);
        auto *spin = new QHBoxLayout(frame);
        spin->setContentsMargins(0, 0, 0, 0);
        spin->addWidget(new Spinner(frame), 0, Qt::AlignCenter);
        row->addWidget(frame);
        row->addWidget(new ThemedLabel(QStringLiteral("Reading startup items…"), Theme::Font::body(),
                                       Theme::Color::text, ThemedLabel::Wrap::Off, waiting));
        row->addStretch(1);
        m_body->addWidget(waiting);
        return;
    }

    // Takes the full list, not the visible one, so ticking the Apple checkbox leaves the counts as
    // they are.
    m_body->addWidget(summaryStrip(*items, owner));
    const QList<StartupItem> visible = shown(*items, m_showApple);
    for (const Section &section : sections(visible)) {
        auto *block = new QWidget(owner);
        block->setObjectName(QStringLiteral("startup-section-") + startupItemScopeTable().toRaw(section.scope));
        auto *column = columnLayout(Theme::Space::s);
        block->setLayout(column);
        column->addWidget(new SectionHeading(heading(section), explanation(section.scope), block));
        auto *rows = new QWidget;
        auto *stack = columnLayout(0);
        rows->setLayout(stack);
        for (const StartupItem &item : section.items) {
            // A divider goes in front of each row but the first, so three items give three rows
            // and two dividers, with none at either edge.
            if (stack->count() > 0)
                stack->addWidget(new Divider(Qt::Horizontal, rows));
            stack->addWidget(row(item, rows));
        }
        column->addWidget(groupedSurface(rows, block));
        m_body->addWidget(block);
    }
    // Looks at the full list: the checkbox must stay while the Apple items are hidden, or there
    // would be no way to bring them back.
    if (std::any_of(items->cbegin(), items->cend(), isApple)) {
        auto *checkbox = new NativeCheckbox(QStringLiteral("Show Apple items"), m_showApple,
                                            QStringLiteral("startup-show-apple"), owner);
        // Connected after construction, so the starting value passed in above can't call
        // setShowApple() and set off another redraw.
        connect(checkbox, &NativeCheckbox::toggled, this, &StartupItemsView::setShowApple);
        m_body->addWidget(checkbox, 0, Qt::AlignLeft);
    }
    // Reached with an empty list, and also when every item is Apple's and the box is off. In the
    // second case the checkbox stands above this sentence.
    if (visible.isEmpty()) {
        auto *empty =
            new ThemedLabel(QStringLiteral("No third-party startup items were found in the standard locations."),
                            Theme::Font::body(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, owner);
        empty->setObjectName(QStringLiteral("startup-empty"));
        m_body->addWidget(empty);
    }
}

QWidget *StartupItemsView::summaryStrip(const QList<StartupItem> &items, QWidget *parent) const
{
    const Summary counts = summary(items);
    auto *card = new SummaryCard(parent);
    card->setObjectName(QStringLiteral("startup-summary"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    row->setSpacing(Theme::Space::l);
    // Equal stretch gives the four figures equal widths, whatever their labels need.
    row->addWidget(stat(QStringLiteral("Items"), counts.items, false, card), 1);
    row->addWidget(stat(QStringLiteral("Running now"), counts.running, false, card), 1);
    row->addWidget(stat(QStringLiteral("Set to stay running"), counts.keptRunning, false, card), 1);
    // The caution colour is used only above zero, so a count of 0 leftovers looks like any other
    // figure.
    row->addWidget(stat(QStringLiteral("Leftovers"), counts.leftovers, counts.leftovers > 0, card), 1);
    return card;
}

// Builds one item: title and category, summary, marks, and a details button at the top right. An
// open row also gets the block from details() underneath.
QWidget *StartupItemsView::row(const StartupItem &item, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("startup-item"));
    row->setAccessibleName(item.label);
    auto *column = columnLayout(Theme::Space::s);
    column->setContentsMargins(Theme::Space::l, Theme::Space::m, Theme::Space::l, Theme::Space::m);
    row->setLayout(column);

    auto *top = new QHBoxLayout;
    top->setSpacing(Theme::Space::m);
    auto *texts = columnLayout(kItemHeaderSpacing);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(Theme::Space::s);
    auto *title =
        new ThemedLabel(rowTitle(item), Theme::Font::rowTitle(), Theme::Color::text, ThemedLabel::Wrap::Off, row);
    title->setObjectName(QStringLiteral("startup-item-title"));
    titleLine->addWidget(title);
    // Qualified because the local label called title hides the function of that name here.
    titleLine->addWidget(new ThemedLabel(corbelan::title(item.category), Theme::Font::supporting(),
                                         Theme::Color::secondaryText, ThemedLabel::Wrap::Off, row),
                         0, Qt::AlignBottom);
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    texts->addWidget(note(item.summary, Theme::Color::text, row));
    const QList<StatusMark> marks = statusLine(item);
    // Without marks no holder is added, which would otherwise leave an extra gap under the
    // summary.
    if (!marks.isEmpty()) {
        // The marks wrap onto a second line rather than widen a narrow page.
        auto *status = new QWidget(row);
        auto *line = new WrappingRowLayout(Theme::Space::s, Theme::Space::xs, status);
        for (const StatusMark &mark : marks) {
            // Only a chip uses the mark's tone. A Tag has one fixed look, so a tone given to it
            // would not be seen.
            if (mark.kind == StatusMark::Kind::Chip)
                line->addWidget(new StatusChip(mark.text, mark.tone, status));
            else
                line->addWidget(new Tag(mark.text, status));
        }
        texts->addWidget(status);
    }
    top->addLayout(texts, 1);
    top->addSpacing(Theme::Space::s);
    const bool expanded = m_expanded.contains(item.id());
    // Copied for the button's callback, which runs long after the item reference has gone out of
    // use.
    const QString id = item.id();
    // The caption changes between the two states but the name does not, so the focus finds this
    // button again after the redraw that its own press causes.
    top->addWidget(new QuietButton(
                       expanded ? QStringLiteral("Hide Details") : QStringLiteral("Details"),
                       QStringLiteral("startup-details-") + item.label, [this, id] { toggle(id); }, row),
                   0, Qt::AlignTop);
    column->addLayout(top);
    if (expanded)
        column->addWidget(details(item, row));
    return row;
}

// The lower part of an open row: the raw facts, the reveal buttons, their answers and any advice.
// The label and file are always listed; the program and the signer only when they are known.
QWidget *StartupItemsView::details(const StartupItem &item, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("startup-item-details"));
    auto *column = columnLayout(kDetailSpacing);
    column->setContentsMargins(Theme::Space::xs, 0, 0, 0);
    box->setLayout(column);
    column->addWidget(
        new KeyValueRow(QStringLiteral("Label"), item.label, KeyValueRow::Text::Monospaced, std::nullopt, box));
    column->addWidget(
        new KeyValueRow(QStringLiteral("File"), item.plist, KeyValueRow::Text::Monospaced, std::nullopt, box));
    if (item.program)
        column->addWidget(new KeyValueRow(QStringLiteral("Program"), *item.program, KeyValueRow::Text::Monospaced,
                                          std::nullopt, box));
    if (item.vendor)
        column->addWidget(
            new KeyValueRow(QStringLiteral("Signed by"), *item.vendor, KeyValueRow::Text::Plain, std::nullopt, box));

    column->addSpacing(kButtonsAbove);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::Space::s);
    // Each button's name and the path it shows.
    QList<std::pair<QString, QString>> shown{{QStringLiteral("startup-reveal"), item.plist}};
    buttons->addWidget(revealButton(QStringLiteral("Show File in "), shown.last().first, item, item.plist, box));
    // Gives no value when the program is missing or lies outside an app bundle, so a leftover item
    // has just the button for its file.
    if (const std::optional<QString> app = appBundle(item)) {
        shown.append({QStringLiteral("startup-reveal-app"), *app});
        buttons->addWidget(revealButton(QStringLiteral("Show App in "), shown.last().first, item, *app, box));
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Under the buttons, what the one just pressed could not do.
    for (const auto &[name, path] : std::as_const(shown)) {
        // A null result means there is nothing to say for this button, and no line is added. The
        // loop goes through the same names and paths the buttons were made with, so each answer is
        // looked up under the key its press stored.
        if (ThemedLabel *answer = controlAnswerLine(m_answer, name + QLatin1Char(' ') + item.id(), path, box)) {
            answer->setObjectName(name + QStringLiteral("-answer"));
            column->addWidget(answer);
        }
    }
    // This advice and the one below are tested separately, so an item that meets both conditions
    // shows both, this one first.
    if (isLeftover(item))
        column->addWidget(note(QStringLiteral("Its app appears to have been removed. You can move this file to the "
                                              "Trash in ")
                                   + SystemNames::current().fileManager
                                   + QStringLiteral(" (you’ll be asked for an administrator password), then restart."),
                               Theme::Color::secondaryText, box));
    if (item.category == StartupItem::Category::Patcher)
        column->addWidget(note(QStringLiteral("Removing OpenCore Legacy Patcher’s items stops it from re-applying root "
                                              "patches after macOS updates."),
                               Theme::Color::tone(Tone::Caution), box));
    return box;
}

} // namespace corbelan
