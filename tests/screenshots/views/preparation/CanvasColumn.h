#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace corbelan::testing {

// A column on the canvas colour of one appearance, a fixed width wide, that is drawn as tall as
// what it holds needs.
class CanvasColumn final
{
public:
    // Without `margins` the layout keeps the style's own.
    CanvasColumn(bool dark, int width, std::optional<QMargins> margins = std::nullopt);

    [[nodiscard]] QWidget *host() { return &m_host; }
    [[nodiscard]] QVBoxLayout *layout() const { return m_layout; }

    // Shows the column as tall as its content needs at its width and keeps it as <name>.png.
    void keep(const QString &name);

private:
    QWidget m_host;
    QVBoxLayout *m_layout;
    int m_width;
};

} // namespace corbelan::testing
