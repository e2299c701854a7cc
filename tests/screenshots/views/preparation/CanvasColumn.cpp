/*
 * Builds a fixed-width widget filled with the canvas colour and saves it only after content has
 * been added and laid out, since the height is measured from it.
 */
#include "CanvasColumn.h"

#include "app/models/HeldExecutor.h"
#include "design/Theme.h"
#include "screenshots/Screenshots.h"

#include <QVBoxLayout>

namespace corbelan::testing {

CanvasColumn::CanvasColumn(bool dark, int width, std::optional<QMargins> margins)
    : m_layout(new QVBoxLayout(&m_host))
    , m_width(width)
{
    m_host.setAutoFillBackground(true);
    QPalette palette = m_host.palette();
    palette.setColor(QPalette::Window, Theme::Color::canvas.resolved(dark));
    m_host.setPalette(palette);
    if (margins)
        m_layout->setContentsMargins(*margins);
    m_host.setFixedWidth(width);
}

void CanvasColumn::keep(const QString &name)
{
    m_host.show();
    deliver();
    // heightForWidth answers -1 when the layout's height doesn't depend on its width; the size
    // hint then decides.
    const int height = m_host.heightForWidth(m_width);
    m_host.resize(m_width, height > 0 ? height : m_host.sizeHint().height());
    deliver();
    keepScreenshot(m_host, name);
}

} // namespace corbelan::testing
