#include "MainWindow.h"

#include <gtest/gtest.h>

TEST(MainWindow, OpensTitledTessary)
{
    corbelan::MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessary"));
    EXPECT_TRUE(window.isVisible());
}
