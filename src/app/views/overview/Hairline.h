#pragma once

#include "views/overview/OverviewStyles.h"

#include <QWidget>

namespace corbelan {

// A horizontal divider line across its full width. Decorative.
class Hairline final : public QWidget
{
    Q_OBJECT

public:
    explicit Hairline(QWidget *parent = nullptr, const HairlineStyle &style = HairlineStyle::standard());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const HairlineStyle &m_style;
};

} // namespace corbelan
