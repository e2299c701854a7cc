#include "views/overview/InstallerIconCache.h"

#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Puts the cache back as the program has it after each test.
class InstallerIconCacheTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        InstallerIconCache::setLookup({});
        InstallerIconCache::setApplicationsFolder(QStringLiteral("/Applications"));
    }

    // A lookup that counts how often the file system would be asked, and finds an icon only
    // for `present`.
    void countLookups(const QString &present = QString())
    {
        InstallerIconCache::setLookup([this, present](const QString &path) -> std::optional<QIcon> {
            paths.append(path);
            if (present.isEmpty() || !path.endsWith(present))
                return std::nullopt;
            QPixmap pixmap(8, 8);
            pixmap.fill(Qt::blue);
            return QIcon(pixmap);
        });
    }

    QStringList paths;
};

TEST_F(InstallerIconCacheTest, AMissIsRememberedUntilReset)
{
    InstallerIconCache::setApplicationsFolder(QStringLiteral("/Apps"));
    countLookups();

    EXPECT_FALSE(InstallerIconCache::icon(QStringLiteral("Sonoma")));
    EXPECT_FALSE(InstallerIconCache::icon(QStringLiteral("Sonoma")));
    EXPECT_EQ(paths, QStringList{"/Apps/Install macOS Sonoma.app"});

    InstallerIconCache::reset();
    EXPECT_FALSE(InstallerIconCache::icon(QStringLiteral("Sonoma")));
    EXPECT_EQ(paths.size(), 2);
}

TEST_F(InstallerIconCacheTest, EachNameIsLookedUpOnce)
{
    countLookups(QStringLiteral("Install macOS Big Sur.app"));

    EXPECT_TRUE(InstallerIconCache::icon(QStringLiteral("Big Sur")));
    EXPECT_TRUE(InstallerIconCache::icon(QStringLiteral("Big Sur")));
    EXPECT_FALSE(InstallerIconCache::icon(QStringLiteral("Ventura")));
    EXPECT_EQ(paths,
              (QStringList{"/Applications/Install macOS Big Sur.app", "/Applications/Install macOS Ventura.app"}));
}

TEST_F(InstallerIconCacheTest, NamesThatWouldLeaveTheFolderAreNotLookedUp)
{
    countLookups();

    EXPECT_FALSE(InstallerIconCache::icon(QStringLiteral("../../etc/passwd")));
    EXPECT_FALSE(InstallerIconCache::icon(QString()));
    EXPECT_TRUE(paths.isEmpty());
}

TEST_F(InstallerIconCacheTest, TheDefaultLookupFindsAnInstallerAppOnDisk)
{
    QTemporaryDir applications;
    ASSERT_TRUE(QDir(applications.path()).mkpath(QStringLiteral("Install macOS Sonoma.app/Contents")));
    InstallerIconCache::setApplicationsFolder(applications.path());

    EXPECT_FALSE(InstallerIconCache::icon(QStringLiteral("Sequoia")));
    const std::optional<QIcon> found = InstallerIconCache::icon(QStringLiteral("Sonoma"));
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->isNull());
}

} // namespace
} // namespace corbelan
