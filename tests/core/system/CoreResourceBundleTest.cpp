/*
 * Checks how the resource bundle folder is found on disk and how file names inside it are
 * resolved. The fixture tests lay out real folders under a temporary root, turn a program folder
 * and a data folder into an ordered list with searchRoots, and compare what locate returns with
 * the expected path. The first test relies on the build's own output, and the last steps of the
 * file cover the fatal path and the name filter of resourcePath.
 */
#include "system/CoreResourceBundle.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

const QString kBundleName = QStringLiteral("Corbelan_CorbelanCore.bundle");

// ASSERT_TRUE returns from this helper alone, not from the calling test, which carries on and then
// fails at its own check. The QFile destructor closes the file, so its content is written by the
// time the helper returns.
void makeBundle(const QString &folder)
{
    ASSERT_TRUE(QDir().mkpath(folder + QLatin1Char('/') + kBundleName));
    QFile file(folder + QLatin1Char('/') + kBundleName + QStringLiteral("/engine.js"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("// placeholder");
}

class CoreResourceBundleTest : public ::testing::Test
{
protected:
    // Joins the path without creating anything, so a test can name folders that do not exist.
    QString folder(const QString &relative) const { return m_root.filePath(relative); }

    // GoogleTest builds a new fixture for each test, so bundles made by one test cannot be found
    // by another; the folder goes away with the fixture.
    QTemporaryDir m_root;
};

TEST_F(CoreResourceBundleTest, BuildLaysTheBundleOutBesideTheProgramsAndSharedFindsIt)
{
    // Needs the built bundle in the bin folder of the build tree; nothing is created here.
    const QString programs = (TestPaths::binaryDir() + QStringLiteral("/bin"));
    const auto bundle = CoreResourceBundle::locate(CoreResourceBundle::searchRoots(programs, {}));
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->path(), QDir(programs).absoluteFilePath(kBundleName));
    EXPECT_EQ(CoreResourceBundle::shared(), *bundle);
}

TEST_F(CoreResourceBundleTest, InstalledLayoutIsFoundFromTheProgramFolderOrTheDataFolder)
{
    makeBundle(folder(QStringLiteral("prefix/share/tessary")));
    ASSERT_TRUE(QDir().mkpath(folder(QStringLiteral("prefix/bin"))));
    const QString expected = folder(QStringLiteral("prefix/share/tessary/") + kBundleName);

    // "elsewhere" is not created, so the hit has to come from prefix/bin leading to
    // prefix/share/tessary. The expected path has no ".." in it, so the result must be normalised.
    const auto moved = CoreResourceBundle::locate(
        CoreResourceBundle::searchRoots(folder(QStringLiteral("prefix/bin")), folder(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->path(), expected);

    // Here other/bin is missing, which leaves the data folder as the source of the hit.
    const auto configured = CoreResourceBundle::locate(CoreResourceBundle::searchRoots(
        folder(QStringLiteral("other/bin")), folder(QStringLiteral("prefix/share/tessary"))));
    ASSERT_TRUE(configured.has_value());
    EXPECT_EQ(configured->path(), expected);
}

TEST_F(CoreResourceBundleTest, BundleBesideTheProgramWinsOverTheInstalledOne)
{
    // Both places hold a bundle, so the order of the roots decides.
    makeBundle(folder(QStringLiteral("prefix/bin")));
    makeBundle(folder(QStringLiteral("prefix/share/tessary")));
    const auto bundle = CoreResourceBundle::locate(CoreResourceBundle::searchRoots(
        folder(QStringLiteral("prefix/bin")), folder(QStringLiteral("prefix/share/tessary"))));
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->path(), folder(QStringLiteral("prefix/bin/") + kBundleName));
}

TEST_F(CoreResourceBundleTest, MissingBundleOrAFileInItsPlaceIsNotFound)
{
    // The same list serves both checks: first neither folder exists, then bin holds an ordinary
    // file under the bundle's name, so existence alone must not count as a find.
    const QStringList roots =
        CoreResourceBundle::searchRoots(folder(QStringLiteral("bin")), folder(QStringLiteral("share")));
    EXPECT_FALSE(CoreResourceBundle::locate(roots).has_value());

    ASSERT_TRUE(QDir().mkpath(folder(QStringLiteral("bin"))));
    QFile impostor(folder(QStringLiteral("bin/") + kBundleName));
    ASSERT_TRUE(impostor.open(QIODevice::WriteOnly));
    impostor.close();
    EXPECT_FALSE(CoreResourceBundle::locate(roots).has_value());
}

// The child process of a thread-safe death test runs the whole test again, fixture included, and
// dies before any temporary folder of its own could be removed: this one makes none, and searches
// a folder that does not exist.
TEST(CoreResourceBundleDeathTest, MissingBundleStopsTheProcessWithTheFatalMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString missing =
        QDir::tempPath() + QStringLiteral("/tessary-no-bundle-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_FALSE(QFileInfo::exists(missing));
    // The statement runs in the child process, so the changed search roots do not reach the tests
    // that follow in the parent.
    EXPECT_DEATH(
        {
            CoreResourceBundle::setSearchRoots({missing});
            (void)CoreResourceBundle::shared();
        },
        "unable to find bundle named Corbelan_CorbelanCore");
}

TEST_F(CoreResourceBundleTest, ResourcePathsAreOnlyPlainFileNamesInsideTheBundle)
{
    makeBundle(folder(QStringLiteral("bin")));
    // This file really exists one level above the bundle's content, so refusing "../secret.txt"
    // cannot be explained by a missing file.
    QFile outside(folder(QStringLiteral("bin/secret.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    const auto bundle = CoreResourceBundle::locate({folder(QStringLiteral("bin"))});
    ASSERT_TRUE(bundle.has_value());

    EXPECT_EQ(bundle->resourcePath(QStringLiteral("engine.js")),
              folder(QStringLiteral("bin/") + kBundleName + QStringLiteral("/engine.js")));
    for (const QString &name : {QStringLiteral("missing.json"), QStringLiteral("../secret.txt"),
                                QStringLiteral("sub/engine.js"), QStringLiteral(".."), QStringLiteral("."), QString()})
        EXPECT_FALSE(bundle->resourcePath(name).has_value()) << name.toStdString();
}

} // namespace
