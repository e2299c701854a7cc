#pragma once

#include "design/GlyphMark.h"
#include "design/SurfacePanel.h"

#include <optional>

namespace corbelan {

class ThemedLabel;

// A toned panel with a status glyph, a title, an optional message and the caller's actions
// below them. The title carries the identifier (the empty one when none is given); title,
// message and actions stay separate elements for assistive technology.
class Callout final : public SurfacePanel
{
    Q_OBJECT

public:
    Callout(Tone tone, GlyphMark mark, const QString &title, const std::optional<QString> &message,
            const std::optional<QString> &identifier, QWidget *actions = nullptr, QWidget *parent = nullptr,
            const CalloutStyle &style = CalloutStyle::standard());

    [[nodiscard]] ThemedLabel *titleLabel() const { return m_title; }
    [[nodiscard]] ThemedLabel *messageLabel() const { return m_message; }

private:
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_message = nullptr;
};

} // namespace corbelan
