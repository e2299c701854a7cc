#pragma once

#include "design/Styles.h"

#include <QWidget>

namespace corbelan {

// A row of small capsules, the first `done` of them filled: as many capsules as `total` (none
// when it is 0 or less). Decorative.
class ProgressPips final : public QWidget
{
    Q_OBJECT

public:
    ProgressPips(int done, int total, QWidget *parent = nullptr,
                 const ProgressPipsStyle &style = ProgressPipsStyle::standard());

    void setProgress(int done, int total);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ProgressPipsStyle &m_style;
    int m_done = 0;
    int m_total = 0;
};

} // namespace corbelan
