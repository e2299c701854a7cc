#include "design/PortalDesktopAppearance.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

QVariant wrapped(const QVariant &value)
{
    return QVariant::fromValue(QDBusVariant(value));
}

TEST(PortalDesktopAppearance, ReadsTheColourScheme)
{
    EXPECT_EQ(prefersDarkFromColorScheme(QVariant(1u)), true);
    EXPECT_EQ(prefersDarkFromColorScheme(QVariant(2u)), false);
    EXPECT_EQ(prefersDarkFromColorScheme(QVariant(0u)), std::nullopt) << "no preference";
    EXPECT_EQ(prefersDarkFromColorScheme(QVariant(7u)), std::nullopt) << "a value the portal does not define";
    EXPECT_EQ(prefersDarkFromColorScheme(QVariant(QStringLiteral("dark"))), std::nullopt);
    EXPECT_EQ(prefersDarkFromColorScheme(QVariant()), std::nullopt) << "no answer";
    // Read answers with the value wrapped twice; the change signal with it wrapped once.
    EXPECT_EQ(prefersDarkFromColorScheme(wrapped(wrapped(QVariant(1u)))), true);
    EXPECT_EQ(prefersDarkFromColorScheme(wrapped(QVariant(2u))), false);
}

TEST(PortalDesktopAppearance, ReadsTheAnimationSwitchAsReducedMotion)
{
    EXPECT_EQ(reducesMotionFromAnimations(wrapped(wrapped(QVariant(false)))), true);
    EXPECT_EQ(reducesMotionFromAnimations(QVariant(true)), false);
    EXPECT_EQ(reducesMotionFromAnimations(QVariant(1u)), std::nullopt);
}

} // namespace
} // namespace corbelan
