/*
 * Draws the troubleshooting page as a function of the app model. A model change makes the binding
 * take a snapshot(), and rebuild() draws it: replaceBody() swaps the frame of scroll areas when
 * the layout differs, then content() or unavailable() fills them. The frame has to come first,
 * because it creates the scroll areas and sets the m_layout that content() branches on. Topic rows
 * draw nothing themselves: they set the selected topic in the model, and the page follows from
 * there. Only the state inside an open topic and the last drawn selection live in the view.
 */
#include "views/troubleshooting/TroubleshootingView.h"

#include "compat/plan/UpgradePlan.h"
#include "design/Callout.h"
#include "design/Divider.h"
#include "design/LinkButton.h"
#include "design/SymbolIcon.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "models/PlannerModel.h"
#include "views/common/KeptWidgets.h"
#include "views/common/PaneHeader.h"
#include "views/common/PaneLayout.h"
#include "views/common/PaneScrollArea.h"
#include "views/common/ScreenBinding.h"
#include "views/troubleshooting/TopicDetail.h"
#include "views/troubleshooting/TopicRow.h"
#include "views/troubleshooting/TroubleshootingStyles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corbelan {

namespace {

// How many of the plan's topics the intro offers.
constexpr int kIntroTopics = 3;

// Only the exact text "model-note" earns a note; any other specificity, an empty one included,
// gives a row without one.
TopicRow::Note topicNote(const TroubleshootingAdvice &advice)
{
    return advice.specificity == QLatin1String("model-note") ? TopicRow::Note::ModelNote : TopicRow::Note::None;
}

// The result points into `topics`, so it holds only while that list lives unchanged. Null means
// that nothing is selected or that the plan has no topic with the selected id; content() treats
// both alike and falls back to the list or the intro.
const TroubleshootingAdvice *openAdvice(const QList<TroubleshootingAdvice> &topics,
                                        const std::optional<QString> &selectedTopic)
{
    if (!selectedTopic)
        return nullptr;
    const auto found =
        std::find_if(topics.cbegin(), topics.cend(),
                     [&selectedTopic](const TroubleshootingAdvice &advice) { return advice.id == *selectedTopic; });
    return found == topics.cend() ? nullptr : &*found;
}

} // namespace

// What the page shows: its layout, the plan's topics (none without a planner) or why there is no
// planner, the open topic, and what an open topic names of the scenario.
struct TroubleshootingView::Shown
{
    // Being part of the comparison, the layout makes a resize across the breakpoint count as a
    // change even when the models stayed the same.
    Layout layout = Layout::None;
    std::optional<QList<TroubleshootingAdvice>> topics;
    // From here down the fields serve the comparison alone: rebuild() uses just the layout and the
    // topics, while the widgets read the rest from the model. A further model value shown on the
    // page needs a field here, or its change would not be drawn.
    std::optional<QString> plannerError;
    std::optional<QString> selectedTopic;
    std::optional<QString> modelId;
    std::optional<QString> targetName;
    QString startupGuideKey;

    bool operator==(const Shown &) const = default;
};

TroubleshootingView::TroubleshootingView(AppModel &model, QWidget *parent, const TroubleshootingStyle &style)
    : QWidget(parent)
    , m_model(model)
    , m_style(style)
{
    setObjectName(QStringLiteral("troubleshooting"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Has to exist before the redraw() below, since rebuild() uses it at once.
    m_kept = std::make_unique<KeptWidgets>(this);
    m_binding = new ScreenBinding(this);
    m_binding->follow(m_model, &AppModel::macChanged)
        .follow(m_model, &AppModel::assessmentStateChanged)
        .follow(m_model, &AppModel::planChanged)
        .follow(m_model.navigation(), &NavigationState::stateChanged);
    m_binding->draw<Shown>([this] { return snapshot(); }, [this](const Shown &shown) { rebuild(shown); });
    // The first drawing. m_layout is still None, which wantedLayout() never returns, so this pass
    // is sure to build a body and m_detailScroll is set from here on.
    m_binding->redraw();
}

TroubleshootingView::~TroubleshootingView() = default;

// A width that crosses the two-column breakpoint is drawn at once, so the page is never shown
// at a stray layout.
void TroubleshootingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With the standard 720, going from 719 to 720 redraws, while going from 720 to 900 only
    // stretches the widgets already there.
    if (wantedLayout() != m_layout)
        m_binding->redraw();
}

TroubleshootingView::Layout TroubleshootingView::wantedLayout() const
{
    // Asked before the width, so a page without a planner has one layout at every size.
    if (!m_model.planner())
        return Layout::Unavailable;
    return width() >= m_style.twoColumnWidth ? Layout::TwoColumns : Layout::OneColumn;
}

// Of a plan only its topics show here, so a plan whose topics stayed draws nothing.
TroubleshootingView::Shown TroubleshootingView::snapshot() const
{
    Shown shown;
    shown.layout = wantedLayout();
    // Without a planner the topics stay unset, which is not the same as a plan with an empty list:
    // that one still gets the normal page.
    if (const PlannerModel *planner = m_model.planner())
        shown.topics = planner->document().troubleshooting;
    shown.plannerError = m_model.plannerError();
    shown.selectedTopic = m_model.selectedTopic();
    if (const std::optional<CompatibilityAssessment> &assessment = m_model.assessment()) {
        shown.modelId = assessment->modelId;
        shown.targetName = assessment->targetName;
    }
    shown.startupGuideKey = m_model.startupGuideKey();
    return shown;
}

void TroubleshootingView::rebuild(const Shown &shown)
{
    m_kept->beginRedraw();
    // Taken before replaceBody(), which overwrites m_layout. It also tells whether the scroll
    // areas are the old ones, whose position is worth keeping.
    const bool sameLayout = shown.layout == m_layout;
    if (!sameLayout)
        replaceBody(shown.layout);
    if (shown.layout == Layout::Unavailable || !shown.topics)
        m_detailScroll->replaceContent(unavailable(), sameLayout);
    else
        content(*shown.topics, sameLayout);
    m_kept->endRedraw();
}

// Builds an empty frame for the layout and puts it in place of the old one; the caller must fill
// the scroll areas afterwards.
void TroubleshootingView::replaceBody(Layout layout)
{
    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The old list goes away with the old body. The pointer stays null outside two columns, so it
    // may be used only after checking m_layout.
    m_listScroll = nullptr;
    if (layout == Layout::TwoColumns) {
        m_listScroll = new PaneScrollArea(body);
        m_listScroll->setFixedWidth(m_style.listWidth);
        row->addWidget(m_listScroll);
        row->addWidget(new Divider(Qt::Vertical, body));
    }
    m_detailScroll = new PaneScrollArea(body);
    row->addWidget(m_detailScroll, 1);

    if (m_body) {
        // A control of the old body may be running the action that led here.
        this->layout()->removeWidget(m_body);
        // A widget without a parent is a window of its own, so it is hidden before it is detached.
        // From then on no parent owns it and deleteLater() is what frees it.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    this->layout()->addWidget(body);
    // Lay the new body out now: it often replaces the old one while the page is being resized or
    // shown, and must not be drawn at a stray size until the next pass of the event loop.
    this->layout()->activate();
    m_body = body;
    m_layout = layout;
}

void TroubleshootingView::content(const QList<TroubleshootingAdvice> &topics, bool sameLayout)
{
    const std::optional<QString> &selection = m_model.selectedTopic();
    const TroubleshootingAdvice *open = openAdvice(topics, selection);
    // A redraw of the same topic keeps what is open inside it. Going from topic A to B resets the
    // state, and so does closing A, so A starts closed when it is opened again. The reset must
    // come before TopicDetail is built from the state.
    if (!open || open->id != m_detailState.adviceId) {
        m_detailState = TopicDetailState();
        m_detailState.adviceId = open ? open->id : QString();
    }
    // Opening, switching or closing a topic shows the detail from its top.
    const bool sameSelection = sameLayout && m_shownSelection == selection;
    // Stored after the comparison above; the other way round, every selection would look unchanged
    // and a new topic would open at the old scroll position.
    m_shownSelection = selection;

    const QList<TroubleshootingGroup> groups = TroubleshootingGroup::groups(topics);
    if (m_layout == Layout::TwoColumns) {
        // The list keeps its position when another topic is chosen, as only a new layout gives it
        // a new scroll area; the detail beside it depends on the selection too.
        m_listScroll->replaceContent(topAligned(topicList(groups), m_style.listPadding), sameLayout);
        // The count is capped by the list's size because first() must not be asked for more than
        // there is: 8 topics give an intro of 3, 2 topics give 2.
        QWidget *shown = open ? new TopicDetail(*open, false, m_model, m_detailState)
                              : leadingColumn(intro(topics.first(std::min<qsizetype>(kIntroTopics, topics.size()))),
                                              m_style.introMaximumWidth);
        m_detailScroll->replaceContent(
            leadingColumn(topAligned(shown, m_style.detailPadding), m_style.detailMaximumWidth), sameSelection);
        return;
    }
    // One column has no room for the intro: without an open topic the list itself takes the place
    // of the detail.
    QWidget *shown =
        open ? static_cast<QWidget *>(new TopicDetail(*open, true, m_model, m_detailState)) : topicList(groups);
    m_detailScroll->replaceContent(new PaneColumn(topAligned(shown), PaneColumn::Top::Standard), sameSelection);
}

QWidget *TroubleshootingView::unavailable() const
{
    auto *stack = new QWidget;
    QVBoxLayout *layout = stacked(stack, m_style.spacing);
    layout->addWidget(new PaneHeader(QStringLiteral("Troubleshooting"), std::nullopt, nullptr, stack));
    layout->addWidget(new Callout(Tone::Critical, GlyphMark::Cross, QStringLiteral("Troubleshooting is unavailable"),
                                  m_model.plannerError(), QStringLiteral("planner-error"), nullptr, stack));
    return new PaneColumn(topAligned(stack), PaneColumn::Top::Standard);
}

// Returned without a parent, so the caller has to place it. The rows take their selected look
// while being built, which is why a new selection needs a new list.
QWidget *TroubleshootingView::topicList(const QList<TroubleshootingGroup> &groups)
{
    auto *list = new QWidget;
    QVBoxLayout *layout = stacked(list, m_style.spacing);

    auto *header = new QWidget(list);
    QVBoxLayout *headerLayout = stacked(header, m_style.headerSpacing);
    headerLayout->addWidget(headingLabel(QStringLiteral("Troubleshooting"), Theme::Font::paneTitle(), header,
                                         QStringLiteral("pane-title")));
    layout->addWidget(header);

    for (const TroubleshootingGroup &group : groups) {
        auto *block = new QWidget(list);
        QVBoxLayout *blockLayout = stacked(block, m_style.groupSpacing);
        ThemedLabel *groupTitle = headingLabel(group.title, Theme::Font::section(), block);
        groupTitle->setContentsMargins(m_style.groupTitlePadding);
        blockLayout->addWidget(groupTitle);
        for (const TroubleshootingAdvice &advice : group.topics)
            blockLayout->addWidget(topicRow(advice, block));
        layout->addWidget(block);
    }
    return list;
}

QWidget *TroubleshootingView::intro(const QList<TroubleshootingAdvice> &topics)
{
    auto *intro = new QWidget;
    intro->setObjectName(QStringLiteral("topic-intro"));
    QVBoxLayout *layout = stacked(intro, m_style.spacing);
    layout->addWidget(new SymbolIcon(QStringLiteral("wrench.and.screwdriver"), intro, m_style.introSymbol), 0,
                      Qt::AlignLeft);
    layout->addWidget(headingLabel(QStringLiteral("Find your next step"), Theme::Font::paneTitle(), intro));
    layout->addWidget(new ThemedLabel(QStringLiteral("Choose a topic for checks and recovery steps."),
                                      Theme::Font::body(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, intro));
    for (const TroubleshootingAdvice &advice : topics) {
        // The same topic can stand in the list beside the intro, so its row here has a prefix of
        // its own. The id is copied into the action, because `advice` belongs to a list that the
        // row may outlive.
        layout->addWidget(new TopicRow(
            advice.title, topicNote(advice), QStringLiteral("intro-topic-"),
            [this, id = advice.id] { m_model.setSelectedTopic(id); }, intro));
    }
    layout->addWidget(new LinkButton(
                          QStringLiteral("Open Preparation"), LinkButton::Kind::Command,
                          QStringLiteral("troubleshooting-preparation"),
                          [this] { m_model.setSection(AppSection::Preparation); }, intro),
                      0, Qt::AlignLeft);
    return intro;
}

QWidget *TroubleshootingView::topicRow(const TroubleshootingAdvice &advice, QWidget *parent)
{
    auto *row = new TopicRow(
        advice.title, topicNote(advice), QStringLiteral("topic-"),
        [this, id = advice.id] { m_model.setSelectedTopic(id); }, parent);
    // With no topic selected the optional equals no id, so no row is marked.
    row->setSelected(m_model.selectedTopic() == advice.id);
    return row;
}

} // namespace corbelan
