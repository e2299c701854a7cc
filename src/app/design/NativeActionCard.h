#pragma once

#include "design/InteractiveControl.h"
#include "design/Styles.h"

namespace corbelan {

class SymbolIcon;
class ThemedLabel;

// A large clickable card (symbol, title, one line of detail) that behaves as one button:
// keyboard focus with a ring following its rounded outline, a dimmed fill while pressed, the
// pointing-hand cursor. Clicks on its symbol or text press the card; for assistive technology it
// is one button named by the title, described by the detail.
class NativeActionCard final : public InteractiveControl
{
    Q_OBJECT

public:
    NativeActionCard(const QString &title, const QString &detail, const QString &symbol, const QString &identifier,
                     std::function<void()> action, QWidget *parent = nullptr,
                     const ActionCardStyle &style = ActionCardStyle::standard());

    [[nodiscard]] QColor fillColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QPainterPath shape() const;

    const ActionCardStyle &m_style;
    SymbolIcon *m_symbol = nullptr;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_detail = nullptr;
};

} // namespace corbelan
