#pragma once

#include "design/Styles.h"
#include "design/TextControl.h"

#include <optional>

namespace corbelan {

// A secondary command written as plain text: secondary colour, the text colour while the
// pointer is over it. Without an identifier the title is the accessibility identifier.
class QuietButton final : public TextControl
{
    Q_OBJECT

public:
    QuietButton(const QString &title, const std::optional<QString> &identifier, std::function<void()> action,
                QWidget *parent = nullptr, const QuietButtonStyle &style = QuietButtonStyle::standard());

    [[nodiscard]] QString title() const { return displayedText(); }

protected:
    [[nodiscard]] QColor textColor() const override;

private:
    const QuietButtonStyle &m_style;
};

} // namespace corbelan
