/*
 * Checks the path from raw controller bytes to labelled readings. SMCReader turns key names into
 * codes, asks a controller for type and size, and decodes the bytes; SMCSensorCatalog chooses
 * which temperature keys to read, labels the values and assembles fan readings through a callback.
 * FanCeilingTracker judges over several calls whether a reported maximum can be trusted. The
 * reader runs against an in-memory fixture first, then against LinuxSMCController on a fake sysfs
 * tree, which shows that both answer the same protocol.
 */
#include "health/SMCReader.h"
#include "health/SMCSensorCatalog.h"
#include "platform/LinuxSMCController.h"
#include "testing/FixtureSMCController.h"

#include "core/TestPrinters.h"
#include "core/platform/FakeSysTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corbelan {
namespace {

using Kind = TemperatureReading::Kind;

struct DecodeCase
{
    // Becomes the test's name suffix, so googletest needs it to be unique and made of letters,
    // digits or underscores.
    const char *name;
    // Compared with its trailing blank: "ui8 " decodes, while "ui8" gives nothing.
    const char *type;
    QByteArray bytes;
    // Empty when the type is unknown, the bytes are too few or the number is not finite.
    std::optional<double> value;
};

class DecodeTable : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeTable, DecodesByExactType)
{
    // Exact comparison of doubles works because each expected value in the table is a binary
    // fraction, such as 30.5 or -0.5.
    EXPECT_EQ(SMCReader::decode(QString::fromLatin1(GetParam().type), GetParam().bytes), GetParam().value);
}

// Takes int because values such as 0xFF in braces would be a narrowing error where char is signed;
// the cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(char(value));
    return result;
}

// Fixed-point types are big-endian, and the last hex digit of the type gives the fraction bits:
// sp78 0x1E80 is 7808 / 256 = 30.5, sp5a 0x0400 is 1024 / 1024 = 1, fpe2 0x05DC is 1500 / 4 = 375.
// The sp types are signed, so 0xFF80 is -128 / 256 = -0.5. "flt " is little-endian instead: 00 00
// 2A 42 is 0x422A0000, or 42.5. Surplus bytes are ignored, as the fifth byte of Ui32 shows, but
// missing ones give no value.
INSTANTIATE_TEST_SUITE_P(
    SMCReader, DecodeTable,
    ::testing::Values(
        DecodeCase{"Sp78", "sp78", bytes({0x1E, 0x80}), 30.5},
        DecodeCase{"Sp78Negative", "sp78", bytes({0xFF, 0x80}), -0.5},
        DecodeCase{"Sp78OneByte", "sp78", bytes({0x1E}), std::nullopt},
        DecodeCase{"Sp87", "sp87", bytes({0x01, 0x00}), 2.0}, DecodeCase{"Sp96", "sp96", bytes({0x01, 0x00}), 4.0},
        DecodeCase{"Sp5a", "sp5a", bytes({0x04, 0x00}), 1.0}, DecodeCase{"Fpe2", "fpe2", bytes({0x05, 0xDC}), 375.0},
        DecodeCase{"Fp88", "fp88", bytes({0x02, 0x80}), 2.5}, DecodeCase{"Ui8", "ui8 ", bytes({0xFE}), 254.0},
        DecodeCase{"Ui8WithoutItsBlank", "ui8", bytes({0x02}), std::nullopt},
        DecodeCase{"Ui8WithoutBytes", "ui8 ", QByteArray(), std::nullopt},
        DecodeCase{"Ui16", "ui16", bytes({0x01, 0x02}), 258.0},
        DecodeCase{"Ui32", "ui32", bytes({0x00, 0x01, 0x00, 0x00, 0x99}), 65536.0},
        DecodeCase{"Float", "flt ", bytes({0x00, 0x00, 0x2A, 0x42}), 42.5},
        DecodeCase{"FloatNotANumber", "flt ", bytes({0x00, 0x00, 0xC0, 0x7F}), std::nullopt},
        DecodeCase{"FloatInfinite", "flt ", bytes({0x00, 0x00, 0x80, 0x7F}), std::nullopt},
        DecodeCase{"UnknownType", "ch8*", bytes({0x41, 0x42}), std::nullopt}),
    [](const ::testing::TestParamInfo<DecodeCase> &row) { return std::string(row.param.name); });

TEST(SMCReaderTest, PacksKeyNamesMostSignificantByteFirst)
{
    // One byte per character: T is 0x54, C is 0x43, 0 is 0x30 and P is 0x50.
    EXPECT_EQ(SMCReader::code(QStringLiteral("TC0P")), 0x54433050u);
    EXPECT_EQ(SMCReader::code(QStringLiteral("#KEY")), 0x234B4559u);
    EXPECT_EQ(SMCReader::string(0x54433050u), QStringLiteral("TC0P"));
    EXPECT_EQ(SMCReader::code(QString()), 0u);
    // Short names are not padded on the right, and characters after the fourth are dropped.
    EXPECT_EQ(SMCReader::code(QStringLiteral("AB")), 0x4142u);
    EXPECT_EQ(SMCReader::code(QStringLiteral("TC0PX")), 0x54433050u);
    // 0x80 is outside ASCII, so the whole code gives an empty string rather than a partly readable
    // name.
    EXPECT_EQ(SMCReader::string(0x80414243u), QString());
}

TEST(SMCReaderTest, ListsKeysAndCachesOnlyUsableKeyInformation)
{
    FixtureSMCController controller;
    controller.keys.insert(QStringLiteral("TC0P"), {QStringLiteral("sp78"), bytes({0x30, 0x80}), 0});
    controller.keys.insert(QStringLiteral("TBAD"), {QStringLiteral("sp78"), bytes({0x30, 0x80}), 33});
    std::unique_ptr<SMCReader> reader = SMCReader::open(controller);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->keyCount(), 2);
    // Keys come back in the controller's order, here sorted; the argument caps how many are
    // listed.
    EXPECT_EQ(reader->allKeys(4096), (QList<QString>{QStringLiteral("TBAD"), QStringLiteral("TC0P")}));
    EXPECT_EQ(reader->allKeys(1), QList<QString>{QStringLiteral("TBAD")});

    // 0x3080 is 12416 / 256 = 48.5. This first read also fills the cache that the next one relies
    // on.
    EXPECT_EQ(reader->read(QStringLiteral("TC0P")), 48.5);
    int before = controller.calls;
    EXPECT_EQ(reader->read(QStringLiteral("TC0P")), 48.5);
    EXPECT_EQ(controller.calls - before, 1) << "cached information costs one call per read";

    // A size of 33 is no key information: nothing is cached and the next read asks again.
    EXPECT_EQ(reader->read(QStringLiteral("TBAD")), std::nullopt);
    // Counted after the first failed read, so the one call below is the repeated information
    // request; no second call fetches bytes.
    before = controller.calls;
    EXPECT_EQ(reader->read(QStringLiteral("TBAD")), std::nullopt);
    EXPECT_EQ(controller.calls - before, 1);
    EXPECT_EQ(reader->read(QStringLiteral("NONE")), std::nullopt);
}

TEST(SMCReaderTest, AnUnreachableControllerGivesNoReader)
{
    FixtureSMCController controller;
    controller.reachable = false;
    EXPECT_EQ(SMCReader::open(controller), nullptr);
}

// QMap sorts by key, so the order in which a test writes its entries has no effect on the result.
QMap<QString, QString> types(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QMap<QString, QString> map;
    for (const auto &[key, type] : entries)
        map.insert(QString::fromLatin1(key), QString::fromLatin1(type));
    return map;
}

TEST(SMCSensorCatalogTest, ChoosesTheKeysToRead)
{
    // With true, Te09 falls out for its ui16 type and TC0P although its type is a float. TB0T
    // comes last although it sorts first in the map, so the catalog sets the order.
    EXPECT_EQ(
        SMCSensorCatalog::temperatureKeys(
            types({{"Tp01", "flt "}, {"Tg05", "flt "}, {"Te09", "ui16"}, {"TB0T", "sp78"}, {"TC0P", "flt "}}), true),
        (QList<QString>{QStringLiteral("Tg05"), QStringLiteral("Tp01"), QStringLiteral("TB0T")}));
    // With false, the per-core keys come first, then TC0P, then TB0T. X counts as a core digit,
    // but TC10c is five characters long and is left out, as is TZ0P.
    EXPECT_EQ(SMCSensorCatalog::temperatureKeys(types({{"TB0T", "sp78"},
                                                       {"TC1c", "sp78"},
                                                       {"TC0c", "sp78"},
                                                       {"TC0P", "sp78"},
                                                       {"TCXc", "sp78"},
                                                       {"TC10c", "sp78"},
                                                       {"TZ0P", "sp78"}}),
                                                false),
              (QList<QString>{QStringLiteral("TC0c"), QStringLiteral("TC1c"), QStringLiteral("TCXc"),
                              QStringLiteral("TC0P"), QStringLiteral("TB0T")}));
}

struct LabelCase
{
    const char *name;
    QMap<QString, double> values;
    bool appleSilicon;
    // Compared as a list, so the order of the readings matters as well as their content.
    QList<TemperatureReading> readings;
};

class LabelTable : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(LabelTable, LabelsThePlausibleReadings)
{
    EXPECT_EQ(SMCSensorCatalog::temperatures(GetParam().values, GetParam().appleSilicon), GetParam().readings);
}

QMap<QString, double> values(std::initializer_list<std::pair<const char *, double>> entries)
{
    QMap<QString, double> map;
    for (const auto &[key, value] : entries)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

TemperatureReading reading(const char *key, const char *label, Kind kind, double celsius)
{
    return {QString::fromLatin1(key), QString::fromLatin1(label), kind, celsius};
}

// Core labels count from one, so TC0c is "CPU core 1". TC0P is the processor reading only when no
// core or die value exists; otherwise its kind is Other. A lone graphics die gets no number, even
// if its key is TG1D, and hides TG0P. TH0x wins over TH0A although it sorts after it. The
// plausible range includes both ends: 5 and 125 stay, while 4.99, 125.01 and NaN go. With
// appleSilicon set, Te and Tp keys become CPU sensors, Tg keys become GPU sensors, and TZ01 is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    SMCSensorCatalog, LabelTable,
    ::testing::Values(
        LabelCase{"PerCoreThenProximityAsOther",
                  values({{"TC1c", 61}, {"TC0c", 60}, {"TC0P", 50}}),
                  false,
                  {reading("TC0c", "CPU core 1", Kind::Cpu, 60), reading("TC1c", "CPU core 2", Kind::Cpu, 61),
                   reading("TC0P", "CPU proximity", Kind::Other, 50)}},
        LabelCase{"OnlyProximityIsTheProcessor",
                  values({{"TC0P", 50}}),
                  false,
                  {reading("TC0P", "CPU proximity", Kind::Cpu, 50)}},
        LabelCase{"DieAndProximity",
                  values({{"TC0D", 70}, {"TC0P", 50}}),
                  false,
                  {reading("TC0D", "CPU die", Kind::Cpu, 70), reading("TC0P", "CPU proximity", Kind::Other, 50)}},
        LabelCase{
            "OneGraphicsDie", values({{"TG1D", 55}, {"TG0P", 40}}), false, {reading("TG1D", "GPU", Kind::Gpu, 55)}},
        LabelCase{"TwoGraphicsDies",
                  values({{"TG0D", 55}, {"TG1D", 56}}),
                  false,
                  {reading("TG0D", "GPU 1", Kind::Gpu, 55), reading("TG1D", "GPU 2", Kind::Gpu, 56)}},
        LabelCase{"TableRowsAndFirstSSD",
                  values({{"TH0x", 41}, {"TH0A", 42}, {"Ts0P", 30}, {"TA0P", 22}, {"TM0P", 45}, {"TG0H", 39}}),
                  false,
                  {reading("TG0H", "GPU proximity", Kind::Gpu, 39), reading("TM0P", "Memory", Kind::Memory, 45),
                   reading("TA0P", "Ambient air", Kind::Ambient, 22), reading("Ts0P", "Palm rest", Kind::Other, 30),
                   reading("TH0x", "SSD", Kind::Storage, 41)}},
        LabelCase{"PlausibleBoundsKeptOthersDropped",
                  values({{"TC0D", 5}, {"TA0P", 125}, {"TM0P", 4.99}, {"TB0T", 125.01}, {"TPCD", std::nan("")}}),
                  false,
                  {reading("TC0D", "CPU die", Kind::Cpu, 5), reading("TA0P", "Ambient air", Kind::Ambient, 125)}},
        LabelCase{"AppleSiliconByPrefix",
                  values({{"Tp01", 50}, {"Tg05", 45}, {"Te09", 48}, {"TB0T", 31}, {"TZ01", 40}}),
                  true,
                  {reading("TB0T", "Battery", Kind::Battery, 31), reading("Te09", "CPU sensor Te09", Kind::Cpu, 48),
                   reading("Tg05", "GPU sensor Tg05", Kind::Gpu, 45),
                   reading("Tp01", "CPU sensor Tp01", Kind::Cpu, 50)}}),
    [](const ::testing::TestParamInfo<LabelCase> &row) { return std::string(row.param.name); });

TEST(SMCSensorCatalogTest, ReadsAtMostSixFansAndSkipsOneWithoutASpeed)
{
    QMap<QString, double> keys;
    for (int fan = 0; fan < 8; ++fan) {
        const QString prefix = QStringLiteral("F%1").arg(fan);
        // Fan 2 has limits and a target but no speed key, which must be enough to leave it out.
        if (fan != 2)
            keys.insert(prefix + QStringLiteral("Ac"), 2000 + fan);
        keys.insert(prefix + QStringLiteral("Mn"), 1200);
        keys.insert(prefix + QStringLiteral("Mx"), fan == 1 ? 0 : 6000);
        // 13000 is far above the 6000 maximum; the readings below carry no target instead of this
        // value.
        keys.insert(prefix + QStringLiteral("Tg"), 13000);
    }
    QList<QString> reads;
    // Records each requested key, so the test can check the order of the reads as well as the
    // results.
    const QList<FanReading> fans = SMCSensorCatalog::fans(8, [&](const QString &key) -> std::optional<double> {
        reads.append(key);
        return keys.contains(key) ? std::optional<double>(keys.value(key)) : std::nullopt;
    });
    QList<qint64> indexes;
    for (const FanReading &fan : fans)
        indexes.append(fan.index);
    // The limit of six applies to the indexes 0 to 5, not to the fans found: skipping fan 2 does
    // not let fan 6 in.
    EXPECT_EQ(indexes, (QList<qint64>{0, 1, 3, 4, 5}));
    EXPECT_EQ(fans.at(0), (FanReading{0, 2000, 1200, 6000, std::nullopt, true}));
    // Without a usable maximum, the last flag is false too.
    EXPECT_EQ(fans.at(1), (FanReading{1, 2001, 1200, std::nullopt, std::nullopt, false}))
        << "a maximum of 0 says nothing";
    EXPECT_EQ(reads.mid(0, 4), (QList<QString>{QStringLiteral("F0Ac"), QStringLiteral("F0Mn"), QStringLiteral("F0Mx"),
                                               QStringLiteral("F0Tg")}));
    // The callback answers any key, so the empty result comes from the count of 0 alone.
    EXPECT_TRUE(SMCSensorCatalog::fans(0, [](const QString &) { return std::optional<double>(1000); }).isEmpty());
}

TEST(FanCeilingTrackerTest, TrustsAFixedMaximumOnlyOnceTheTargetWasBelowIt)
{
    // The tracker keeps state per fan index, so the calls for fan 0 must run in this order.
    FanCeilingTracker tracker;
    EXPECT_FALSE(tracker.isReliable(0, 6000, 5900)) << "5900 is not below 97 % of 6000";
    // The limit is 0.97 * 6000 = 5820, and 5000 lies below it.
    EXPECT_TRUE(tracker.isReliable(0, 6000, 5000));
    EXPECT_TRUE(tracker.isReliable(0, 6000, 6000)) << "stays trusted once the target was below";
    // The comparison is with the first maximum seen, 6000, which allows a drift of 60 either way.
    EXPECT_TRUE(tracker.isReliable(0, 6050, 6000)) << "50 is within 1 % of 6000";
    EXPECT_FALSE(tracker.isReliable(0, 6100, 5000)) << "100 is more than 1 % of 6000";
    EXPECT_FALSE(tracker.isReliable(0, 6000, 5000)) << "a maximum that moved is never trusted again";

    EXPECT_TRUE(tracker.isReliable(1, 5000, std::nullopt)) << "without a target the maximum is trusted at once";
    EXPECT_FALSE(tracker.isReliable(2, std::nullopt, 1000));
    // A call without a maximum must leave no entry behind, or a missing value would become the
    // reference for that fan.
    EXPECT_FALSE(tracker.firstMaximum.contains(2));
}

TEST(LinuxSMCControllerTest, ReadsTheApplesmcTreeThroughTheKeyProtocol)
{
    testing::FakeSysTree tree;
    // The directory is hwmon3 while hwmon0 belongs to another driver, so the controller has to be
    // found by the content of its name file, not by its number.
    const QString hwmon = QStringLiteral("class/hwmon/hwmon3/");
    tree.file(hwmon + QStringLiteral("name"), QStringLiteral("applesmc"));
    tree.file(hwmon + QStringLiteral("temp1_label"), QStringLiteral("TC0P"));
    // Temperatures are in thousandths of a degree, so 48500 reads as 48.5.
    tree.file(hwmon + QStringLiteral("temp1_input"), QStringLiteral("48500"));
    tree.file(hwmon + QStringLiteral("temp2_label"), QStringLiteral("TC0D"));
    tree.file(hwmon + QStringLiteral("temp2_input"), QStringLiteral("61250"));
    // These files count fans from one and the keys from zero: fan1_input is read as F0Ac, and
    // fan1_output supplies the target F0Tg.
    tree.file(hwmon + QStringLiteral("fan1_input"), QStringLiteral("2160"));
    tree.file(hwmon + QStringLiteral("fan1_min"), QStringLiteral("2000"));
    tree.file(hwmon + QStringLiteral("fan1_max"), QStringLiteral("6200"));
    tree.file(hwmon + QStringLiteral("fan1_output"), QStringLiteral("2000"));
    tree.file(QStringLiteral("class/hwmon/hwmon0/name"), QStringLiteral("coretemp"));

    EXPECT_TRUE(LinuxSMCController(tree.root()).isPresent());
    // The controller is a temporary that ends with this statement, so the reader must keep working
    // without it.
    std::unique_ptr<SMCReader> reader = SMCReader::open(LinuxSMCController(tree.root()));
    ASSERT_NE(reader, nullptr);
    const QList<QString> keys = reader->allKeys(4096);
    EXPECT_TRUE(keys.contains(QStringLiteral("TC0P")));
    EXPECT_TRUE(keys.contains(QStringLiteral("F0Ac")));
    // The number of fans follows from the files present, here fan1 alone.
    EXPECT_EQ(reader->read(QStringLiteral("FNum")), 1.0);
    EXPECT_EQ(reader->read(QStringLiteral("TC0D")), 61.25);
    EXPECT_EQ(SMCSensorCatalog::fans(1, [&](const QString &key) { return reader->read(key); }),
              (QList<FanReading>{{0, 2160, 2000, 6200, 2000, true}}));

    // Rewritten after the reader was opened and after its keys were listed; only key information
    // may be cached, not the value.
    tree.file(hwmon + QStringLiteral("temp1_input"), QStringLiteral("52000"));
    EXPECT_EQ(reader->read(QStringLiteral("TC0P")), 52.0) << "every read takes the current value";
}

TEST(LinuxSMCControllerTest, NoApplesmcMeansNoController)
{
    testing::FakeSysTree tree;
    // A hwmon entry exists but belongs to another driver, so finding some sensor directory is not
    // enough to open a controller.
    tree.file(QStringLiteral("class/hwmon/hwmon0/name"), QStringLiteral("coretemp"));
    EXPECT_EQ(LinuxSMCController(tree.root()).open(), nullptr);
    EXPECT_FALSE(LinuxSMCController(tree.root()).isPresent());
}

} // namespace
} // namespace corbelan
