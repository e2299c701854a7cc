#pragma once

#include "design/Styles.h"

#include <QWidget>

namespace corbelan {

// The layout of every pane's scrolling content: padded, at most Theme::contentWidth wide, and
// centred in a wider window; it shrinks with a narrower one. Compact panes get less room above.
class PaneColumn final : public QWidget
{
    Q_OBJECT

public:
    PaneColumn(QWidget *content, bool compact, QWidget *parent = nullptr,
               const PaneColumnStyle &style = PaneColumnStyle::standard());

    [[nodiscard]] QWidget *column() const { return m_column; }

private:
    QWidget *m_column = nullptr;
};

} // namespace corbelan
