#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace corbelan {

// The one way a screen follows model state. The screen names the state families it draws from
// (`follow`), how to take a snapshot of what it shows and how to draw one (`draw`). A change of
// any followed family asks for a redraw; all requests of one turn of the event loop make one
// redraw, which takes a snapshot and draws it only when it differs from the last one drawn.
//
// Main thread only. The binding is a child of the screen, so nothing is drawn after the screen
// is gone. The snapshot type needs operator==.
class ScreenBinding final : public QObject
{
    Q_OBJECT

public:
    explicit ScreenBinding(QObject *screen);

    // Redraws after every emission of `signal` (a family's change signal) while `model` lives. The
    // model is required: a widget that shows work in progress and follows nothing would stand still.
    template <typename Model, typename Signal> ScreenBinding &follow(const Model &model, Signal signal)
    {
        connect(&model, signal, this, &ScreenBinding::schedule);
        return *this;
    }

    // Sets how the screen takes a snapshot and draws it; the first call to redraw() draws.
    template <typename Snapshot>
    void draw(std::function<Snapshot()> take, std::function<void(const Snapshot &snapshot)> show)
    {
        m_redraw = [take = std::move(take), show = std::move(show),
                    last = std::optional<Snapshot>()](bool force) mutable {
            Snapshot next = take();
            if (!force && last && *last == next)
                return false;
            last = std::move(next);
            show(*last);
            return true;
        };
    }

    // Asks for a redraw on the next turn of the event loop; further calls before it add nothing.
    void schedule();
    // Takes a snapshot at once and draws it unless it equals the last one drawn.
    void redraw();
    // Draws the current snapshot at once even when it equals the last one (after a change the
    // snapshot cannot see, such as the screen's width).
    void redrawAlways();
    // How many snapshots were drawn; tests count redraws with it.
    [[nodiscard]] int drawCount() const { return m_drawCount; }

private:
    void run(bool force);

    std::function<bool(bool force)> m_redraw;
    bool m_pending = false;
    int m_drawCount = 0;
};

} // namespace corbelan
