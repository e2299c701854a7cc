#pragma once

#include "views/health/instruments/InstrumentStyles.h"

#include <QWidget>

namespace corbelan {

// A coloured dot and the name of what that colour stands for in a meter; read as its title.
class Legend final : public QWidget
{
    Q_OBJECT

public:
    Legend(const DynamicColor &color, const QString &title, QWidget *parent = nullptr,
           const LegendStyle &style = LegendStyle::standard());

    [[nodiscard]] const DynamicColor &color() const { return m_color; }
    [[nodiscard]] QString title() const { return m_title; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const LegendStyle &m_style;
    DynamicColor m_color;
    QString m_title;
};

} // namespace corbelan
