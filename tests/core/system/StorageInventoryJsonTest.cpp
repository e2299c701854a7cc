/*
 * Checks the JSON form of a storage inventory in both directions, working on values in memory.
 * Inventories built by hand are encoded with toJson and compared either with themselves after
 * decoding or with a parsed JSON text, so key order and spacing don't matter. Decoding is also fed
 * tolerable input, such as nulls and unknown keys, and then a table of inputs that each lack one
 * required field. Those must raise JsonDecodeError carrying the path of that field.
 */
#include "system/StorageInventoryJson.h"

#include "foundation/JsonCoding.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

QJsonObject parsed(const char *json)
{
    return parseJsonObject(QByteArray(json), QStringLiteral("inventory"));
}

// Pairs a disk with every optional set with a bare one, and a volume and a share with their
// optionals against ones without, so one comparison covers both the present and the absent form of
// each. A new field needs a non-default value here, or the round trip can't notice its loss.
StorageInventory fullInventory()
{
    ExternalDisk disk;
    disk.id = QStringLiteral("disk4");
    disk.name = QStringLiteral("SanDisk Ultra");
    disk.sizeBytes = 30'752'000'000;
    disk.connection = QStringLiteral("USB");
    disk.volumes = {
        ExternalDisk::Volume{QStringLiteral("Install macOS Sonoma"), QStringLiteral("/Volumes/Install macOS Sonoma"),
                             1'000'000, QStringLiteral("Mac OS Extended (Journaled)")},
        ExternalDisk::Volume{QStringLiteral("EFI"), QStringLiteral("/Volumes/EFI"), std::nullopt, std::nullopt}};
    disk.isTimeMachineDestination = true;
    disk.observationIdentity = USBObservationIdentity{QStringLiteral("IODeviceTree:/PCI0@0/XHC1@14"),
                                                      {QStringLiteral("A"), QStringLiteral("B")}};
    ExternalDisk bare;
    bare.id = QStringLiteral("disk9");
    bare.name = QStringLiteral("External disk");

    StorageInventory inventory;
    inventory.checkedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 15), Qt::UTC);
    inventory.startupAvailableBytes = 85'403'185'152;
    inventory.startupTotalBytes = 270'553'174'016;
    inventory.externalDisks = QList<ExternalDisk>{disk, bare};
    inventory.networkVolumes = QList<NetworkVolume>{{QStringLiteral("backups"), QStringLiteral("nas.local"), true},
                                                    {QStringLiteral("Media"), std::nullopt, false}};
    inventory.limitation = QStringLiteral("Mounted volumes couldn’t be read.");
    return inventory;
}

TEST(StorageInventoryJsonTest, RoundTripsEveryField)
{
    const StorageInventory inventory = fullInventory();
    EXPECT_EQ(storageInventoryFromJson(toJson(inventory)), inventory);
}

// Absent and empty are different results: externalDisks is set to an empty list and is written as
// [], while networkVolumes stays unset and its key is missing. A disk's volumes and its Time
// Machine flag are written even when empty or false, because decoding requires them.
TEST(StorageInventoryJsonTest, LeavesOutAbsentFieldsAndWritesEmptyLists)
{
    StorageInventory inventory;
    inventory.checkedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
    inventory.externalDisks = QList<ExternalDisk>();
    inventory.limitation = QStringLiteral("Mounted volumes couldn’t be read.");
    EXPECT_EQ(toJson(inventory), parsed(R"json({"checkedAt":"2024-05-01T09:30:00Z","externalDisks":[],
                             "limitation":"Mounted volumes couldn’t be read."})json"));

    ExternalDisk disk;
    disk.id = QStringLiteral("disk9");
    disk.name = QStringLiteral("External disk");
    EXPECT_EQ(toJson(disk), parsed(R"json({"id":"disk9","name":"External disk","volumes":[],
                                           "isTimeMachineDestination":false})json"));
}

// 11:30 at +02:00 is the same instant as 09:30 UTC, and QDateTime compares instants, so the offset
// form equals the expected value. Unknown keys are skipped at the top level and inside a list
// element alike.
TEST(StorageInventoryJsonTest, ReadsNullOptionalsAsAbsentAndIgnoresUnknownKeys)
{
    const StorageInventory inventory = storageInventoryFromJson(parsed(
        R"json({"checkedAt":"2024-05-01T11:30:00+02:00","startupAvailableBytes":null,
                "networkVolumes":[{"name":"Media","isTimeMachineDestination":false,"extra":1}],
                "future":{"x":1}})json"));
    StorageInventory expected;
    expected.checkedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
    expected.networkVolumes = QList<NetworkVolume>{{QStringLiteral("Media"), std::nullopt, false}};
    EXPECT_EQ(inventory, expected);
}

struct DecodeFailure
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *label;
    const char *json;
    // Dotted path from the root of the inventory, with list positions counted from zero.
    const char *path;
};

class StorageInventoryJsonFailureTest : public ::testing::TestWithParam<DecodeFailure>
{
};

TEST_P(StorageInventoryJsonFailureTest, NamesTheFieldThatIsMissing)
{
    try {
        (void)storageInventoryFromJson(parsed(GetParam().json));
        // Reached only when decoding raised nothing; FAIL also leaves the test.
        FAIL() << "decoded";
    } catch (const JsonDecodeError &error) {
        EXPECT_EQ(error.path(), QString::fromUtf8(GetParam().path));
    }
}

// Each text supplies the other required fields of the objects it opens, so that the reported path
// can only be the one left out. The volume case, for example, has a complete disk around a volume
// with just a name, giving externalDisks[0].volumes[0].mountPoint.
INSTANTIATE_TEST_SUITE_P(
    Required, StorageInventoryJsonFailureTest,
    ::testing::Values(DecodeFailure{"NoCheckedAt", R"json({"externalDisks":[]})json", "checkedAt"},
                      DecodeFailure{"DiskWithoutVolumes",
                                    R"json({"checkedAt":"2024-05-01T09:30:00Z","externalDisks":[
                          {"id":"disk4","name":"n","isTimeMachineDestination":false}]})json",
                                    "externalDisks[0].volumes"},
                      DecodeFailure{"VolumeWithoutMountPoint",
                                    R"json({"checkedAt":"2024-05-01T09:30:00Z","externalDisks":[
                          {"id":"disk4","name":"n","isTimeMachineDestination":false,
                           "volumes":[{"name":"v"}]}]})json",
                                    "externalDisks[0].volumes[0].mountPoint"},
                      DecodeFailure{"IdentityWithoutPartitions",
                                    R"json({"checkedAt":"2024-05-01T09:30:00Z","externalDisks":[
                          {"id":"disk4","name":"n","isTimeMachineDestination":false,"volumes":[],
                           "observationIdentity":{"attachment":"a"}}]})json",
                                    "externalDisks[0].observationIdentity.partitions"},
                      DecodeFailure{"ShareWithoutMarking",
                                    R"json({"checkedAt":"2024-05-01T09:30:00Z","networkVolumes":[{"name":"n"}]})json",
                                    "networkVolumes[0].isTimeMachineDestination"}),
    [](const ::testing::TestParamInfo<DecodeFailure> &param) { return std::string(param.param.label); });

} // namespace
} // namespace corbelan
