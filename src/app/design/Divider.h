#pragma once

#include "design/Styles.h"

#include <QWidget>

namespace corbelan {

// A hairline across the full width (or height, when vertical) of its place. Decorative.
class Divider final : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr,
                     const DividerStyle &style = DividerStyle::standard());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const DividerStyle &m_style;
};

} // namespace corbelan
