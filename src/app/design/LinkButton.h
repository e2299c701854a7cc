#pragma once

#include "design/Styles.h"
#include "design/TextControl.h"

#include <optional>

namespace corbelan {

// A command or web link written as text in the link colour. An external link (one that opens a
// web page) shows " ↗" after its title and tells assistive technology it opens the browser.
// Without an identifier the title is the accessibility identifier.
class LinkButton final : public TextControl
{
    Q_OBJECT

public:
    // What the link does: a command inside the app, or a web page opened in the browser.
    enum class Kind { Command, External };

    LinkButton(const QString &title, Kind kind, const std::optional<QString> &identifier, std::function<void()> action,
               QWidget *parent = nullptr, const LinkStyle &style = LinkStyle::standard());

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] bool isExternal() const { return m_kind == Kind::External; }

    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::Link; }

protected:
    [[nodiscard]] QColor textColor() const override;

private:
    const LinkStyle &m_style;
    QString m_title;
    Kind m_kind = Kind::Command;
};

} // namespace corbelan
