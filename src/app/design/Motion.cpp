#include "design/Motion.h"

#include "design/Appearance.h"
#include "design/Theme.h"

#include <QEasingCurve>
#include <QPointF>
#include <QVariantAnimation>

namespace corbelan::Motion {

bool reduced()
{
    return Appearance::shared().reducesMotion();
}

QEasingCurve curve()
{
    // The standard ease-in-out timing curve, control points (0.42, 0) and (0.58, 1).
    QEasingCurve easing(QEasingCurve::BezierSpline);
    easing.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return easing;
}

void animate(QVariantAnimation &animation, const QVariant &to)
{
    const QVariant from = animation.currentValue();
    animation.stop();
    // A zero-length run still reports the end value through valueChanged and finished.
    const bool instant = reduced() || !from.isValid();
    animation.setDuration(instant ? 0 : Theme::Timing::motionMs);
    animation.setEasingCurve(curve());
    animation.setStartValue(instant ? to : from);
    animation.setEndValue(to);
    animation.start();
}

} // namespace corbelan::Motion
