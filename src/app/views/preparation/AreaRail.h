#pragma once

#include "design/GlyphMark.h"
#include "design/InteractiveControl.h"
#include "views/preparation/PreparationState.h"

#include <QString>

#include <functional>

namespace corbelan {

namespace AreaRail {

// The area's title, its state's text and ", selected" for the selected area.
[[nodiscard]] QString railAccessibleName(PreparationArea area, PreparationState::AreaState state, bool selected);
// The glyph of an area state in the rail.
[[nodiscard]] GlyphMark railMark(PreparationState::AreaState state);
[[nodiscard]] Tone railTone(PreparationState::AreaState state);
// The rail's short area names ("Apps", not the full title).
[[nodiscard]] QString railName(PreparationArea area);

} // namespace AreaRail

// One button of the area rail: the short area name above its state glyph, in the link colour on
// an info-tinted fill while selected.
class AreaRailItem final : public InteractiveControl
{
    Q_OBJECT

public:
    AreaRailItem(PreparationArea area, PreparationState::AreaState state, bool selected, std::function<void()> action,
                 QWidget *parent = nullptr);

    [[nodiscard]] PreparationArea area() const { return m_area; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PreparationArea m_area;
    PreparationState::AreaState m_state;
    bool m_chosen;
};

} // namespace corbelan
