#pragma once

#include "compat/engine/MacOSOption.h"
#include "views/overview/OverviewStyles.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace corbelan {

class MacOSTile;

// A strip of tiles, one per macOS release the engine lists for this Mac, in the given order and
// grouped under band headers by how each release is reached. Pressing a tile selects its
// release. The tiles share the width; when they would get too narrow for their own words the
// strip scrolls sideways instead, keeping the selected tile in view. The left and right arrow
// keys move the keyboard focus between tiles. One accessibility container, "macos-options".
class MacOSMap final : public QWidget
{
    Q_OBJECT

public:
    // How wide the tiles are at one width, and whether the strip scrolls.
    struct Layout
    {
        int tileWidth = 0;
        bool scrolls = false;

        bool operator==(const Layout &) const = default;
    };

    MacOSMap(const QList<MacOSOption> &options, std::optional<double> selected, std::function<void(double)> select,
             QWidget *parent = nullptr, const MacOSMapStyle &style = MacOSMapStyle::standard());
    ~MacOSMap() override;

    void setOptions(const QList<MacOSOption> &options, std::optional<double> selected);
    [[nodiscard]] const QList<MacOSOption> &options() const { return m_options; }
    // The layout the tiles have at the map's present width.
    [[nodiscard]] Layout currentLayout() const { return m_layout; }

    // The tiles share `width` after the gaps (wider between bands than within one), each at
    // most the style's maximum; below the minimum width, or below `contentWidth` (what the
    // widest tile's words need), the row scrolls with tiles wide enough for both.
    [[nodiscard]] static Layout layout(int width, int optionCount, int groupCount,
                                       const MacOSMapStyle &style = MacOSMapStyle::standard(), int contentWidth = 0);
    // The width a tile needs to show its release number, name and status word whole, the name
    // and the word shrunk no further than the style allows.
    [[nodiscard]] static int contentWidth(const MacOSOption &option,
                                          const MacOSMapStyle &style = MacOSMapStyle::standard());
    // The highest major among options that are neither installed nor earlier and that Apple or
    // a stable patcher release reaches; nothing without such an option.
    [[nodiscard]] static std::optional<double> newestStableMajor(const QList<MacOSOption> &options);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void applyLayout();
    // Scrolls a row too wide for the map so that the chosen release, and the installed one when
    // both fit, are whole in view.
    void showStartingTiles();
    [[nodiscard]] QList<MacOSTile *> tiles() const;

    const MacOSMapStyle &m_style;
    QList<MacOSOption> m_options;
    std::optional<double> m_selected;
    std::function<void(double)> m_select;
    // One band's header and its tiles.
    struct Group
    {
        QWidget *view = nullptr;
        QList<MacOSTile *> tiles;
    };

    Layout m_layout;
    int m_contentWidth = 0;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_strip = nullptr;
    QList<Group> m_groups;
};

} // namespace corbelan
