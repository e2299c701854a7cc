#pragma once

#include "design/Styles.h"

#include <QWidget>

class QPainter;

class QVariantAnimation;

namespace corbelan {

// A small spinning indicator of work in progress. It turns while it is shown; it never stops
// on its own (it goes away with its view).
class Spinner final : public QWidget
{
    Q_OBJECT

public:
    explicit Spinner(QWidget *parent = nullptr, const SpinnerStyle &style = SpinnerStyle::standard());
    ~Spinner() override;

    [[nodiscard]] bool isAnimating() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const SpinnerStyle &m_style;
    QVariantAnimation *m_turn = nullptr;
    int m_phase = 0;
};

// An indeterminate progress bar: a segment that keeps sliding along its track while shown.
class IndeterminateProgress final : public QWidget
{
    Q_OBJECT

public:
    explicit IndeterminateProgress(QWidget *parent = nullptr,
                                   const IndeterminateProgressStyle &style = IndeterminateProgressStyle::standard());
    ~IndeterminateProgress() override;

    [[nodiscard]] bool isAnimating() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const IndeterminateProgressStyle &m_style;
    QVariantAnimation *m_slide = nullptr;
    qreal m_position = 0;
};

// Paints a progress track across `bounds` and, clipped to it, a bar from `start` for `length`,
// both in track widths.
void paintProgressTrack(QPainter &painter, const QRect &bounds, const IndeterminateProgressStyle &style, qreal start,
                        qreal length);

} // namespace corbelan
