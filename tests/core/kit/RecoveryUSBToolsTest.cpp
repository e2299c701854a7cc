/*
 * Checks how RecoveryUSBVerifier::tools() sums up the recovery kits, patcher package and app on a
 * drive's volumes. A test builds folders in a DriveTree, passes volume dictionaries with or
 * without an offer, and compares the resulting ToolsEvidence. Folder listing, package checks and
 * kit verification go through lambdas made in verifier(), which consult the fixture's tables and
 * note the paths they are asked about. The tables are read while tools() runs, so a test has to
 * fill them first and can examine the recorded paths afterwards.
 */
#include "kit/RecoveryUSBVerifier.h"

#include "UsbDriveTree.h"
#include "core/TestPrinters.h"
#include "media/AppleInstallerUSBCommand.h"
#include "media/PatcherDownloadOffer.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

using namespace corbelan;
using namespace corbelan::usbtest;

namespace {

const QString kKitName = QStringLiteral("Tessary Recovery Kit – MacBookPro11,3 – macOS Sonoma – 2026-12-01");
const QString kTools = QStringLiteral("Tessary Tools");

// Only the version is filled in. It matches the package name that kit() writes, and it is the
// value expected back as verifiedPatcherVersion once that package passes its check.
PatcherDownloadOffer offer()
{
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.1.0");
    return offer;
}

QVariantMap volume(const QString &name, const std::optional<QString> &mountPoint)
{
    QVariantMap dictionary{{QStringLiteral("VolumeName"), name}};
    // An unmounted volume lacks the key altogether, which is a different input from an empty mount
    // point.
    if (mountPoint)
        dictionary.insert(QStringLiteral("MountPoint"), *mountPoint);
    return dictionary;
}

// A drive whose kit verifications and package checks are answered from tables and recorded.
class RecoveryUSBToolsTest : public ::testing::Test
{
protected:
    // The volume name may be a longer path below the tree's root, as in "Install macOS
    // Sonoma/Store", which puts the kit one level deeper than the top of a volume.
    void kit(const QString &volumeName, const QString &name = kKitName, bool withPackage = true) const
    {
        const QString folder = volumeName + QLatin1Char('/') + name;
        for (const char *file : {"SHA256SUMS", "START HERE.html", "Plan.html"})
            tree.file(folder + QLatin1Char('/') + QString::fromLatin1(file));
        tree.folder(folder + QStringLiteral("/Tessary.app"));
        if (withPackage)
            tree.file(folder + QStringLiteral("/OpenCore-Patcher-2.1.0.pkg"), 64);
    }

    [[nodiscard]] RecoveryUSBVerifier verifier() const
    {
        // The lambdas hold the fixture's this pointer, so a verifier must not outlive its test. A
        // second verifier() shares the same tables and keeps adding to the same lists.
        return RecoveryUSBVerifier(
            std::make_shared<FixtureToolRunner>(), tree.root, {},
            [this](const QString &folder) -> std::optional<QStringList> {
                // No value stands for a listing that failed, as distinct from a folder that is
                // empty.
                if (unlistable.contains(folder))
                    return std::nullopt;
                return AppleInstallerUSBCommand::listFolder(folder);
            },
            {},
            [this](const QString &path, const PatcherDownloadOffer &) {
                checkedPackages << path;
                // A path without an entry passes, so a test enters just the packages that should
                // fail.
                return packageVerdicts.value(path, USBEvidence::Found);
            },
            [this](const QString &folder) -> std::optional<OfflineKitIntegrity> {
                verifiedKits << folder;
                // The answer is the same for whatever folder is asked about, with a fixed count of
                // 4. No checksum is computed, so results depend on which folders tools() picks for
                // verification.
                OfflineKitIntegrity integrity;
                integrity.outcome = OfflineKitIntegrity::Outcome::Verified;
                integrity.status = USBEvidence::Found;
                integrity.fileCount = 4;
                return integrity;
            });
    }

    [[nodiscard]] QVariantMap mountedVolume(const QString &name) const
    {
        return volume(name, tree.root + QLatin1Char('/') + name);
    }

    DriveTree tree;
    QStringList unlistable;
    QHash<QString, USBEvidence> packageVerdicts;
    // Mutable because the lambdas append to these lists from within the const verifier().
    mutable QStringList checkedPackages;
    mutable QStringList verifiedKits;
};

TEST_F(RecoveryUSBToolsTest, NoCandidateVolumeFindsNothing)
{
    tree.folder(QStringLiteral("Data/Tessary.app"));
    const QList<QVariantMap> volumes{mountedVolume(QStringLiteral("Data")), mountedVolume(QStringLiteral("EFI"))};
    // Data does hold the app, but neither volume name is one that tools() takes for a tools
    // volume, so the app must not show up.
    ToolsEvidence nothing;
    // An empty list says the search was completed without finding a kit; std::nullopt, as in the
    // next test, says it could not be completed.
    nothing.kits = QList<RecoveryKitFolderReport>();
    EXPECT_EQ(verifier().tools(volumes, std::nullopt), nothing);
    // With an offer there is something to check a package against, so having no package makes
    // integrity Missing.
    nothing.integrity = USBEvidence::Missing;
    EXPECT_EQ(verifier().tools({}, offer()), nothing);
}

TEST_F(RecoveryUSBToolsTest, AnUnmountedToolsVolumeMakesMissingUnknown)
{
    // A volume of this name could hold the tools, but it has no mount point to search. Missing
    // would claim that somebody looked, so the evidence is Unknown and the kit list has no value.
    const ToolsEvidence evidence = verifier().tools({volume(QStringLiteral("Tessary"), std::nullopt)}, offer());
    EXPECT_EQ(evidence, (ToolsEvidence{USBEvidence::Unknown, USBEvidence::Unknown, USBEvidence::Unknown,
                                       USBEvidence::Unknown, USBEvidence::Unknown, std::nullopt}));
}

TEST_F(RecoveryUSBToolsTest, AnUnreadableKitKeepsTheKitList)
{
    tree.folder(kTools);
    tree.folder(kTools + QLatin1Char('/') + kKitName);
    // The entry must equal the full path handed to the listing lambda. The parent folder still
    // lists normally, which is why the kit is found by name while its contents stay Unknown.
    unlistable << tree.root + QLatin1Char('/') + kTools + QLatin1Char('/') + kKitName;
    const ToolsEvidence evidence = verifier().tools({mountedVolume(kTools)}, std::nullopt);
    EXPECT_EQ(evidence.kit, USBEvidence::Found);
    EXPECT_EQ(evidence.checksums, USBEvidence::Unknown);
    EXPECT_EQ(evidence.package, USBEvidence::Unknown);
    EXPECT_EQ(evidence.app, USBEvidence::Unknown);
    ASSERT_TRUE(evidence.kits);
    ASSERT_EQ(evidence.kits->size(), 1);
    EXPECT_EQ(evidence.kits->first().state, RecoveryKitState::Unreadable);
    EXPECT_TRUE(verifiedKits.isEmpty());
}

TEST_F(RecoveryUSBToolsTest, LooseAppAndPackageWithoutOffer)
{
    tree.folder(QStringLiteral("Tessary/Tessary.app"));
    // Without an offer a 1.5.0 package still counts as present, but there is nothing to compare it
    // with, so the check lambda must not be called.
    tree.file(QStringLiteral("Tessary/OpenCore-Patcher-1.5.0.pkg"), 8);
    const ToolsEvidence evidence = verifier().tools({mountedVolume(QStringLiteral("Tessary"))}, std::nullopt);
    EXPECT_EQ(evidence, (ToolsEvidence{USBEvidence::Missing, USBEvidence::Found, USBEvidence::Found,
                                       USBEvidence::Unknown, USBEvidence::Missing, QList<RecoveryKitFolderReport>()}));
    EXPECT_TRUE(checkedPackages.isEmpty());
}

TEST_F(RecoveryUSBToolsTest, AVerifiedPackageInAKitThenALinkedRootPackage)
{
    kit(kTools);
    const QString kitPath = tree.root + QLatin1Char('/') + kTools + QLatin1Char('/') + kKitName;
    ToolsEvidence evidence = verifier().tools({mountedVolume(kTools)}, offer());
    EXPECT_EQ(evidence.kit, USBEvidence::Found);
    EXPECT_EQ(evidence.checksums, USBEvidence::Found);
    EXPECT_EQ(evidence.package, USBEvidence::Found);
    EXPECT_EQ(evidence.app, USBEvidence::Found);
    EXPECT_EQ(evidence.integrity, USBEvidence::Found);
    ASSERT_TRUE(evidence.kits);
    ASSERT_EQ(evidence.kits->size(), 1);
    EXPECT_EQ(evidence.kits->first().path, kitPath);
    EXPECT_EQ(evidence.kits->first().state, RecoveryKitState::Verified);
    EXPECT_EQ(evidence.kits->first().verifiedPatcherVersion, QStringLiteral("2.1.0"));
    EXPECT_EQ(verifiedKits, QStringList{kitPath});

    // A package at the top of the volume that leads off it.
    tree.file(tree.outside + QStringLiteral("/OpenCore-Patcher-2.1.0.pkg"), 64);
    tree.link(kTools + QStringLiteral("/OpenCore-Patcher-2.1.0.pkg"),
              tree.outside + QStringLiteral("/OpenCore-Patcher-2.1.0.pkg"));
    // The first run already recorded the kit's package; without clearing, the list would hold
    // entries from both runs.
    checkedPackages.clear();
    evidence = verifier().tools({mountedVolume(kTools)}, offer());
    // The kit's own package still passes, yet the one that leads off the volume cannot be vouched
    // for, and that pulls the overall answer down to Unknown. It must not reach the check lambda
    // either.
    EXPECT_EQ(evidence.integrity, USBEvidence::Unknown);
    EXPECT_EQ(checkedPackages, QStringList{kitPath + QStringLiteral("/OpenCore-Patcher-2.1.0.pkg")});
}

TEST_F(RecoveryUSBToolsTest, AFailingPackageInAKitLeavesIntegrityMissing)
{
    kit(kTools);
    // The key is the full path of the package inside the kit. The failed check also withholds the
    // kit's verifiedPatcherVersion.
    packageVerdicts.insert(tree.root + QLatin1Char('/') + kTools + QLatin1Char('/') + kKitName
                               + QStringLiteral("/OpenCore-Patcher-2.1.0.pkg"),
                           USBEvidence::Missing);
    const ToolsEvidence evidence = verifier().tools({mountedVolume(kTools)}, offer());
    EXPECT_EQ(evidence.integrity, USBEvidence::Missing);
    EXPECT_EQ(evidence.kits->first().verifiedPatcherVersion, std::nullopt);
}

TEST_F(RecoveryUSBToolsTest, AKitFolderLinkedOffTheDriveIsNotCounted)
{
    const QString elsewhere = tree.outside + QLatin1Char('/') + kKitName;
    for (const char *file : {"SHA256SUMS", "START HERE.html", "Plan.html", "OpenCore-Patcher-2.1.0.pkg"})
        tree.file(elsewhere + QLatin1Char('/') + QString::fromLatin1(file), 8);
    tree.folder(kTools);
    tree.link(kTools + QLatin1Char('/') + kKitName, elsewhere);
    // A link that stays on the drive still counts.
    kit(QStringLiteral("Install macOS Sonoma/Store"), kKitName + QStringLiteral(" 2"), false);
    tree.link(QStringLiteral("Install macOS Sonoma/") + kKitName + QStringLiteral(" 2"),
              QStringLiteral("Store/") + kKitName + QStringLiteral(" 2"));

    const ToolsEvidence evidence =
        verifier().tools({mountedVolume(kTools), mountedVolume(QStringLiteral("Install macOS Sonoma"))}, offer());
    ASSERT_TRUE(evidence.kits);
    ASSERT_EQ(evidence.kits->size(), 1);
    EXPECT_EQ(evidence.kits->first().name, kKitName + QStringLiteral(" 2"));
    // The package behind the outside link does not count and the kit in Store was built without
    // one, so nothing is left to check.
    EXPECT_EQ(evidence.package, USBEvidence::Missing);
    EXPECT_EQ(evidence.integrity, USBEvidence::Missing);
    EXPECT_FALSE(verifiedKits.contains(tree.root + QLatin1Char('/') + kTools + QLatin1Char('/') + kKitName));
    EXPECT_TRUE(checkedPackages.isEmpty());
}

} // namespace
