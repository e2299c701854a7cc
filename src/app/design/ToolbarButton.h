#pragma once

#include "design/InteractiveControl.h"
#include "design/Styles.h"

namespace corbelan {

class SymbolIcon;

// A borderless button showing one symbol, for a window's toolbar. Its title is not drawn: it is
// the accessible name and the tool tip.
class ToolbarButton final : public InteractiveControl
{
    Q_OBJECT

public:
    ToolbarButton(const QString &symbol, const QString &title, const QString &identifier, std::function<void()> action,
                  QWidget *parent = nullptr, const ToolbarButtonStyle &style = ToolbarButtonStyle::standard());

    [[nodiscard]] QSize sizeHint() const override { return m_style.size; }
    [[nodiscard]] QSize minimumSizeHint() const override { return m_style.size; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const ToolbarButtonStyle &m_style;
    SymbolIcon *m_icon = nullptr;
};

} // namespace corbelan
