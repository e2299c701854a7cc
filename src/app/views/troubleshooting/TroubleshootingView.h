#pragma once

#include "compat/advice/TroubleshootingGroup.h"
#include "views/troubleshooting/TopicDetailState.h"
#include "views/troubleshooting/TroubleshootingStyles.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace corbelan {

class AppModel;
class KeptWidgets;
class PaneScrollArea;
class ScreenBinding;

// The Troubleshooting section: the problems the engine wrote into the current plan, grouped by
// stage, and the open one (the app model's selected topic) with its checks. From the style's
// two-column width the list and the topic stand side by side; below, one column shows either.
// Without a planner it says that troubleshooting is unavailable and why. It follows the app
// model's Mac, assessment and plan families and the open topic, and redraws once per turn of the
// event loop when what it shows changed, keeping the focused control; what is open inside a
// topic is the page's own and starts closed for every other topic.
class TroubleshootingView final : public QWidget
{
    Q_OBJECT

public:
    explicit TroubleshootingView(AppModel &model, QWidget *parent = nullptr,
                                 const TroubleshootingStyle &style = TroubleshootingStyle::standard());
    ~TroubleshootingView() override;

    [[nodiscard]] bool isTwoColumn() const { return m_layout == Layout::TwoColumns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Layout { None, Unavailable, OneColumn, TwoColumns };
    struct Shown;

    [[nodiscard]] Layout wantedLayout() const;
    [[nodiscard]] Shown snapshot() const;
    void rebuild(const Shown &shown);
    void replaceBody(Layout layout);
    // Fills the columns for `topics`; the second argument keeps each scroll position.
    void content(const QList<TroubleshootingAdvice> &topics, bool sameLayout);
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
    // The selected topic drawn last.
    std::optional<QString> m_shownSelection;
    TopicDetailState m_detailState;
    ScreenBinding *m_binding = nullptr;
    std::unique_ptr<KeptWidgets> m_kept;
};

} // namespace corbelan
