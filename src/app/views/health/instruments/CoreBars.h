#pragma once

#include "views/health/instruments/InstrumentStyles.h"

#include <QList>
#include <QWidget>

namespace corbelan {

// One small vertical bar per logical core, the loads 0 to 1 in core order; a busy core turns to
// the caution colour. Hidden from assistive technology.
class CoreBars final : public QWidget
{
    Q_OBJECT

public:
    explicit CoreBars(const QList<double> &loads = {}, QWidget *parent = nullptr,
                      const CoreBarsStyle &style = CoreBarsStyle::standard());

    [[nodiscard]] const QList<double> &loads() const { return m_loads; }
    void setLoads(const QList<double> &loads);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const CoreBarsStyle &m_style;
    QList<double> m_loads;
};

} // namespace corbelan
