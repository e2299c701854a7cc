/*
 * Checks how a USB disk's identity is read from property maps for the disk and its partitions. The
 * tests start from a disk map that is accepted, then vary the partitions or spoil one disk
 * property at a time. An identity needs an external physical disk with a device tree path and at
 * least one partition identifier. Anything else must give no identity rather than a partial one.
 */
#include "system/USBObservationIdentity.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

const QString kTreePath = QStringLiteral("IODeviceTree:/PCI0@0/XHC1@14");

QVariantMap physicalDisk()
{
    return {{QStringLiteral("Internal"), false},
            {QStringLiteral("VirtualOrPhysical"), QStringLiteral("Physical")},
            {QStringLiteral("DeviceTreePath"), kTreePath},
            {QStringLiteral("MediaName"), QStringLiteral("SanDisk Ultra")}};
}

// A null argument leaves the key out, while an empty string still inserts it; the tests rely on
// that difference.
QVariantMap partition(const char *diskUuid, const char *volumeUuid)
{
    QVariantMap result{{QStringLiteral("Content"), QStringLiteral("Apple_HFS")}};
    if (diskUuid)
        result.insert(QStringLiteral("DiskUUID"), QString::fromLatin1(diskUuid));
    if (volumeUuid)
        result.insert(QStringLiteral("VolumeUUID"), QString::fromLatin1(volumeUuid));
    return result;
}

TEST(USBObservationIdentityTest, ReadsTheAttachmentAndTheSortedPartitionIdentifiers)
{
    const QList<QVariantMap> partitions{partition("D-DISK", "A-VOLUME"), partition(nullptr, "B-VOLUME"),
                                        partition("C-DISK", nullptr)};
    const auto identity = USBObservationIdentity::read(physicalDisk(), partitions);
    // The disk identifier wins over the volume identifier; a partition with only a volume
    // identifier gives that.
    const USBObservationIdentity expected{
        kTreePath, {QStringLiteral("B-VOLUME"), QStringLiteral("C-DISK"), QStringLiteral("D-DISK")}};
    EXPECT_EQ(identity, expected);

    // Partitions may be listed in any order, so the reversed list must give an equal identity.
    QList<QVariantMap> reversed = partitions;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(USBObservationIdentity::read(physicalDisk(), reversed), identity);
}

TEST(USBObservationIdentityTest, AnEmptyIdentifierStillCounts)
{
    const auto identity = USBObservationIdentity::read(physicalDisk(), {partition("", "B")});
    // Stops the test here if there is no identity, since the next line dereferences it.
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->partitions, QStringList{QString()});
}

struct NoIdentityCase
{
    const char *label;
    const char *key;
    QVariant value; // an invalid QVariant removes the key
};

class USBObservationIdentityRejectTest : public ::testing::TestWithParam<NoIdentityCase>
{
};

// The partition is always a usable one, so a missing identity can only come from the disk property
// that the row changed.
TEST_P(USBObservationIdentityRejectTest, GivesNoIdentity)
{
    QVariantMap info = physicalDisk();
    if (GetParam().value.isValid())
        info.insert(QString::fromLatin1(GetParam().key), GetParam().value);
    else
        info.remove(QString::fromLatin1(GetParam().key));
    EXPECT_EQ(USBObservationIdentity::read(info, {partition("A", "B")}), std::nullopt);
}

// The text "false" and the number 0 would both convert to false in a QVariant, so these rows pin
// that Internal must be a real boolean. TreePathEmpty holds a valid QVariant with an empty string,
// so it replaces the path, while TreePathMissing removes the key.
INSTANTIATE_TEST_SUITE_P(Rule, USBObservationIdentityRejectTest,
                         ::testing::Values(NoIdentityCase{"InternalMissing", "Internal", QVariant()},
                                           NoIdentityCase{"InternalTrue", "Internal", true},
                                           NoIdentityCase{"InternalAsText", "Internal", QStringLiteral("false")},
                                           NoIdentityCase{"InternalAsNumber", "Internal", qint64(0)},
                                           NoIdentityCase{"Virtual", "VirtualOrPhysical", QStringLiteral("Virtual")},
                                           NoIdentityCase{"KindMissing", "VirtualOrPhysical", QVariant()},
                                           NoIdentityCase{"TreePathEmpty", "DeviceTreePath", QString()},
                                           NoIdentityCase{"TreePathMissing", "DeviceTreePath", QVariant()},
                                           NoIdentityCase{"TreePathNotText", "DeviceTreePath", qint64(14)}),
                         [](const ::testing::TestParamInfo<NoIdentityCase> &param) {
                             return std::string(param.param.label);
                         });

TEST(USBObservationIdentityTest, NeedsInformationAndSomePartitionIdentifier)
{
    EXPECT_EQ(USBObservationIdentity::read(std::nullopt, {partition("A", "B")}), std::nullopt);
    EXPECT_EQ(USBObservationIdentity::read(QVariantMap(), {partition("A", "B")}), std::nullopt);
    EXPECT_EQ(USBObservationIdentity::read(physicalDisk(), {}), std::nullopt);
    // Both keys are present but hold a number and a boolean; neither may be turned into text and
    // taken as an identifier.
    QVariantMap numbered{{QStringLiteral("DiskUUID"), qint64(1)}, {QStringLiteral("VolumeUUID"), true}};
    EXPECT_EQ(USBObservationIdentity::read(physicalDisk(), {numbered, partition(nullptr, nullptr)}), std::nullopt);
}

} // namespace
} // namespace corbelan
