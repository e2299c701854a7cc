#include "views/common/ScreenBinding.h"

namespace corbelan {

ScreenBinding::ScreenBinding(QObject *screen)
    : QObject(screen)
{
}

void ScreenBinding::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_pending)
                run(false);
        },
        Qt::QueuedConnection);
}

void ScreenBinding::redraw()
{
    run(false);
}

void ScreenBinding::redrawAlways()
{
    run(true);
}

void ScreenBinding::run(bool force)
{
    // A redraw asked for while this one draws runs on the next turn.
    m_pending = false;
    if (m_redraw && m_redraw(force))
        ++m_drawCount;
}

} // namespace corbelan
