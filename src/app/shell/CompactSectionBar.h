#pragma once

#include "models/AppSection.h"

#include <QWidget>

namespace corbelan {

class SegmentedControl;

// The section picker shown above the detail while the sidebar is collapsed: one segment per
// section in case order, then a divider. Choosing a segment reports sectionChosen(); the owner
// shows the current section with setSection().
class CompactSectionBar final : public QWidget
{
    Q_OBJECT

public:
    explicit CompactSectionBar(QWidget *parent = nullptr);

    void setSection(AppSection section);
    [[nodiscard]] SegmentedControl *picker() const { return m_picker; }

    // The segment's text: the section's title, shortened for Evidence & Sources.
    [[nodiscard]] static QString segmentTitle(AppSection section);

signals:
    void sectionChosen(AppSection section);

private:
    SegmentedControl *m_picker = nullptr;
};

} // namespace corbelan
