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
    LinkButton(const QString &title, bool external, const std::optional<QString> &identifier,
               std::function<void()> action, QWidget *parent = nullptr, const LinkStyle &style = LinkStyle::standard());

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] bool isExternal() const { return m_external; }

    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::Link; }

protected:
    [[nodiscard]] QColor textColor() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const LinkStyle &m_style;
    QString m_title;
    bool m_external = false;
};

} // namespace corbelan
