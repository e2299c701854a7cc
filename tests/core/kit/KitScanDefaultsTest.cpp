/*
 * Checks the file-system and package probes of the kit scan against real files, links and folders
 * in a temporary folder.
 */
#include "kit/KitScanDefaults.h"

#include "KitFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace corbelan {
namespace {

TEST(KitScanDefaultsTest, ReadsOnlyRegularFilesAndListsHiddenNames)
{
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("pkg"));
    kittest::writeBytes(file, QByteArray(1234, 'x'));
    kittest::writeBytes(root.filePath(QStringLiteral(".hidden")), "h");
    ASSERT_EQ(::symlink("pkg", QFile::encodeName(root.filePath(QStringLiteral("link"))).constData()), 0);
    // A link to nothing still has a directory entry, so it is listed among the names although
    // exists() follows it and answers false.
    ASSERT_EQ(::symlink("gone", QFile::encodeName(root.filePath(QStringLiteral("dangling"))).constData()), 0);

    EXPECT_EQ(KitScanDefaults::fileSize(file), 1234);
    EXPECT_EQ(KitScanDefaults::fileSize(root.filePath(QStringLiteral("link"))), std::nullopt);
    EXPECT_EQ(KitScanDefaults::fileSize(root.path()), std::nullopt);
    EXPECT_TRUE(KitScanDefaults::exists(root.filePath(QStringLiteral("link"))));
    EXPECT_FALSE(KitScanDefaults::exists(root.filePath(QStringLiteral("dangling"))));

    std::optional<QStringList> names = KitScanDefaults::names(root.path());
    ASSERT_TRUE(names);
    // Sorted here so that the comparison doesn't depend on the order in which the folder is read.
    names->sort();
    EXPECT_EQ(*names, (QStringList{QStringLiteral(".hidden"), QStringLiteral("dangling"), QStringLiteral("link"),
                                   QStringLiteral("pkg")}));
    // A folder that isn't there gives nullopt, which keeps it apart from an empty one.
    EXPECT_EQ(KitScanDefaults::names(root.filePath(QStringLiteral("none"))), std::nullopt);
}

TEST(KitScanDefaultsTest, APackageIsCheckedOnlyForTheOfficialAssetAndNeverPassesWithoutPkgutil)
{
    QTemporaryDir root;
    const kittest::SavedPackage package = kittest::makePackage(root.filePath(QStringLiteral("p.pkg")), 4096);
    // The fixture's offer is the project's release asset: size and digest pass, the signature
    // cannot be checked on this system.
    EXPECT_EQ(KitScanDefaults::verifyPackage(package.record.path, package.offer), USBEvidence::Unknown);
    // Same 4096 bytes in length, so it is the digest that turns the answer from Unknown to
    // Missing.
    kittest::writeBytes(package.record.path, QByteArray(4096, 'z'));
    EXPECT_EQ(KitScanDefaults::verifyPackage(package.record.path, package.offer), USBEvidence::Missing);

    PatcherDownloadOffer elsewhere = package.offer;
    // The file still holds the wrong bytes from above, so Unknown instead of Missing shows that
    // another address ends the check before the contents count.
    elsewhere.url = QStringLiteral("https://example.com/OpenCore-Patcher.pkg");
    EXPECT_EQ(KitScanDefaults::verifyPackage(package.record.path, elsewhere), USBEvidence::Unknown);
    EXPECT_EQ(KitScanDefaults::verifyKit(root.path()), std::nullopt);
}

} // namespace
} // namespace corbelan
