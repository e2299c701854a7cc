#pragma once

#include "compat/advice/TroubleshootingGroup.h"
#include "views/troubleshooting/TopicDetailState.h"
#include "views/troubleshooting/TroubleshootingStyles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

class AppModel;
class PaneScrollArea;
struct UpgradePlan;

// The Troubleshooting section: the problems the engine wrote into the current plan, grouped by
// stage, and the open one (the app model's selected topic) with its checks. From the style's
// two-column width the list and the topic stand side by side; below, one column shows either.
// Without a planner it says that troubleshooting is unavailable and why. It redraws from the app
// model's published state; what is open inside a topic is the page's own and starts closed for
// every other topic.
class TroubleshootingView final : public QWidget
{
    Q_OBJECT

public:
    explicit TroubleshootingView(AppModel &model, QWidget *parent = nullptr,
                                 const TroubleshootingStyle &style = TroubleshootingStyle::standard());

    [[nodiscard]] bool isTwoColumn() const { return m_layout == Layout::TwoColumns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Layout { None, Unavailable, OneColumn, TwoColumns };

    [[nodiscard]] Layout wantedLayout() const;
    void rebuild();
    void replaceBody(Layout layout);
    void refreshPlan();
    // Fills the columns for `plan`; the second argument keeps each scroll position.
    void content(const UpgradePlan &plan, bool sameLayout);
    [[nodiscard]] QWidget *unavailable() const;
    [[nodiscard]] QWidget *topicList(const QList<TroubleshootingGroup> &groups);
    [[nodiscard]] QWidget *intro(const QList<TroubleshootingAdvice> &topics);
    // A row of the topic list, selected while its topic is open.
    [[nodiscard]] QWidget *topicRow(const TroubleshootingAdvice &advice, QWidget *parent);

    AppModel &m_model;
    const TroubleshootingStyle &m_style;
    Layout m_layout = Layout::None;
    QWidget *m_body = nullptr;
    // The topic list in two columns.
    PaneScrollArea *m_listScroll = nullptr;
    // The column that shows the open topic, the intro or (in one column) the list.
    PaneScrollArea *m_detailScroll = nullptr;
    // The topics drawn last, and the selected topic they were drawn with.
    std::optional<QList<TroubleshootingAdvice>> m_shownTopics;
    std::optional<QString> m_shownSelection;
    TopicDetailState m_detailState;
};

} // namespace corbelan
