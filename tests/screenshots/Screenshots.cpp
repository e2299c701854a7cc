/*
 * Renders widgets and writes pictures as PNG files under the build folder, reporting problems as
 * failed GoogleTest assertions. A failed assertion leaves only the helper, so the calling test
 * carries on with its next picture.
 */
#include "Screenshots.h"

#include "TestPaths.h"
#include "app/design/DesignTesting.h"

#include <QDir>

#include <gtest/gtest.h>

namespace corbelan::testing {

void keepScreenshot(const QImage &image, const QString &name)
{
    const QString folder = TestPaths::binaryDir() + QStringLiteral("/screenshots");
    // mkpath() also succeeds when the folder already exists, so repeated calls are fine.
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_FALSE(image.isNull()) << path.toStdString() << ": nothing was drawn";
    ASSERT_TRUE(image.save(path)) << path.toStdString() << " could not be written";
}

void keepScreenshot(QWidget &widget, const QString &name)
{
    keepScreenshot(rendered(widget), name);
}

QString inAppearance(const QString &name, bool dark)
{
    return name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
}

} // namespace corbelan::testing
