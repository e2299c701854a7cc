#pragma once

class QEasingCurve;
class QVariant;
class QVariantAnimation;

namespace corbelan {

// The one animation rule of the design system: ease-in-out over Theme::Timing::motionMs, and no
// animation at all when the desktop asks to reduce motion.
namespace Motion {

// Read on every call, so a change of the desktop setting applies to the next change of state.
[[nodiscard]] bool reduced();
[[nodiscard]] QEasingCurve curve();

// Moves an animated property to `to`: animated under the rule, or at once when motion is reduced.
void animate(QVariantAnimation &animation, const QVariant &to);

} // namespace Motion

} // namespace corbelan
