#pragma once

#include "views/common/PaneStyles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

class ThemedLabel;

// The header at the top of a pane: the pane's title (a heading, "pane-title"), an optional
// subtitle below it, and optional content at the trailing side.
class PaneHeader final : public QWidget
{
    Q_OBJECT

public:
    explicit PaneHeader(const QString &title, const std::optional<QString> &subtitle = std::nullopt,
                        QWidget *trailing = nullptr, QWidget *parent = nullptr,
                        const PaneHeaderStyle &style = PaneHeaderStyle::standard());

    [[nodiscard]] ThemedLabel *titleLabel() const { return m_title; }
    [[nodiscard]] ThemedLabel *subtitleLabel() const { return m_subtitle; }

private:
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_subtitle = nullptr;
};

} // namespace corbelan
