#pragma once

#include "design/Styles.h"

#include <QWidget>

namespace corbelan {

class InteractiveControl;

// A row of mutually exclusive segments in one rounded frame. Choosing a segment (click, space
// bar, assistive technology) reports segmentChosen(); the owner shows the current choice with
// setSelectedIndex(). The label names the group for assistive technology and is not drawn.
class SegmentedControl final : public QWidget
{
    Q_OBJECT

public:
    SegmentedControl(const QString &label, const QString &identifier, QWidget *parent = nullptr,
                     const SegmentedControlStyle &style = SegmentedControlStyle::standard());

    // Appends a segment; its identifier is its object name.
    void addSegment(const QString &title, const QString &identifier);

    [[nodiscard]] int count() const { return int(m_segments.size()); }
    [[nodiscard]] InteractiveControl *segment(int index) const { return m_segments.value(index); }
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    // -1 selects nothing.
    void setSelectedIndex(int index);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // Each segment's width for `available`: the titles whole, the rest shared out evenly as their
    // padding; when even `minimumPadding` apiece leaves too little room, the longest titles give
    // way first (and are shortened with "…" when drawn).
    [[nodiscard]] static QList<int> segmentWidths(const QList<int> &titleWidths, int available, int minimumPadding);

signals:
    void segmentChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] QColor resolve(const DynamicColor &color) const;
    void placeSegments();

    const SegmentedControlStyle &m_style;
    QList<InteractiveControl *> m_segments;
    int m_selected = -1;
};

} // namespace corbelan
