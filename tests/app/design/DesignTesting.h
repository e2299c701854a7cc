#pragma once

#include "design/Appearance.h"
#include "design/FixedDesktopAppearance.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace corbelan::testing {

// Sets the shared appearance for one test and puts "system" back afterwards.
class AppearanceScope final
{
public:
    explicit AppearanceScope(AppearancePreference preference) { Appearance::shared().setPreference(preference); }
    ~AppearanceScope() { Appearance::shared().setPreference(AppearancePreference::System); }
    AppearanceScope(const AppearanceScope &) = delete;
    AppearanceScope &operator=(const AppearanceScope &) = delete;
};

// Reduced motion while it lives, so opened disclosures are drawn turned rather than in the middle
// of their turn; full motion again afterwards.
class ReducedMotionScope final
{
public:
    ReducedMotionScope()
    {
        Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>(std::nullopt, true));
    }
    ~ReducedMotionScope() { Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>()); }
    ReducedMotionScope(const ReducedMotionScope &) = delete;
    ReducedMotionScope &operator=(const ReducedMotionScope &) = delete;
};

// Shows a top-level widget at its preferred width and the height its wrapped text needs there.
inline void showLaidOut(QWidget &widget)
{
    const int width = std::max(widget.sizeHint().width(), widget.minimumWidth());
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    widget.resize(width, height);
    widget.show();
}

// The widget as it is drawn on screen, at one image pixel per widget pixel.
[[nodiscard]] inline QImage rendered(QWidget &widget)
{
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// `top` drawn at `alpha` over the opaque `bottom`.
[[nodiscard]] inline QColor over(QRgb top, qreal alpha, QRgb bottom)
{
    const auto mix = [alpha](int a, int b) { return qRound(a * alpha + b * (1 - alpha)); };
    return QColor(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)));
}

[[nodiscard]] inline ::testing::AssertionResult colorNear(const QColor &actual, const QColor &expected,
                                                          int tolerance = 2)
{
    const bool near = std::abs(actual.red() - expected.red()) <= tolerance
                      && std::abs(actual.green() - expected.green()) <= tolerance
                      && std::abs(actual.blue() - expected.blue()) <= tolerance;
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name().toStdString() << ", expected "
                                         << expected.name().toStdString();
}

} // namespace corbelan::testing
