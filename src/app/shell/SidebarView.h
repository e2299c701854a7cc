#pragma once

#include "design/Backdrop.h"
#include "design/Styles.h"
#include "models/AppSection.h"

namespace corbelan {

class InteractiveControl;

// The sidebar pane: one row per section in case order, the current section selected. Choosing a
// row (click, space bar, arrow keys, assistive technology) reports sectionChosen(); the owner
// shows the current section with setSection(). Clicking beside the rows changes nothing. Every
// row can be chosen at any time.
class SidebarView final : public Backdrop
{
    Q_OBJECT

public:
    explicit SidebarView(QWidget *parent = nullptr, const SidebarStyle &style = SidebarStyle::standard());

    [[nodiscard]] AppSection section() const { return m_section; }
    void setSection(AppSection section);

    [[nodiscard]] InteractiveControl *row(AppSection section) const;

signals:
    void sectionChosen(AppSection section);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QList<InteractiveControl *> m_rows;
    AppSection m_section = AppSection::Overview;
};

} // namespace corbelan
