#include "TestPaths.h"
#include "foundation/PropertyList.h"

#include "CaseName.h"
#include "core/CpuTime.h"
#include "core/WaitDeadline.h"
#include "core/foundation/DeepPropertyList.h"
#include "core/foundation/PeakMemory.h"
#include "core/foundation/SmallStack.h"

#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace corbelan {
namespace {

// A hostile list is refused at once: a second of processor time bounds that refusal, and it is no
// speed goal (property_list_bench prints what a reading costs).
const std::chrono::milliseconds kRefusalBound = std::chrono::milliseconds(1000) * sanitizerCostFactor();
constexpr qint64 kMemoryCeilingBytes = qint64{64} * 1024 * 1024;

QByteArray fixture(const char *name)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/plist/")) + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The Info.plist of an installer app as Apple ships it, read as the installer scan reads it.
void expectInstallerInfoReads(const QByteArray &bytes)
{
    const std::optional<QVariantMap> info = parsePropertyListDictionary(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(propertyText(*info, QStringLiteral("CFBundleIdentifier")),
              QStringLiteral("com.apple.InstallAssistant.macOSSonoma"));
    EXPECT_EQ(propertyText(*info, QStringLiteral("DTPlatformVersion")), QStringLiteral("14.4"));
    EXPECT_EQ(propertyTextList(*info, QStringLiteral("CFBundleSupportedPlatforms")), QStringList{"MacOSX"});
}

struct DecoyName
{
    XmlDecoy decoy;
    const char *name;
    // Whether the document is XML at all; a decoy that is not is refused at any depth.
    bool wellFormed;
};

constexpr DecoyName kDecoys[] = {
    {XmlDecoy::SingleQuotedAttribute, "single_quoted_attribute", true},
    {XmlDecoy::DoubleQuotedAttribute, "double_quoted_attribute", true},
    {XmlDecoy::Declaration, "declaration", true},
    {XmlDecoy::DocumentType, "document_type", true},
    {XmlDecoy::Comment, "comment", true},
    {XmlDecoy::ProcessingInstruction, "processing_instruction", true},
    {XmlDecoy::CharacterData, "character_data", true},
    {XmlDecoy::ArraysInsideAttribute, "arrays_inside_attribute", false},
};

void PrintTo(const DecoyName &decoy, std::ostream *out)
{
    *out << decoy.name;
}

class HostileXmlPropertyListTest : public testing::TestWithParam<std::tuple<DecoyName, int>>
{
};

// Each place where a scanner and a parser could disagree, at depths around the limit and far past
// it, read on a small stack: read when it is XML nested no deeper than 64, refused otherwise, never
// a crash, and within the bound on processor time. A real installer's Info.plist reads as before
// after each.
TEST_P(HostileXmlPropertyListTest, IsReadOrRefusedByDepthAloneOnASmallStack)
{
    const auto &[decoy, depth] = GetParam();
    const QByteArray document = decoyedArraysXml(decoy.decoy, depth);
    std::optional<QVariant> parsed;
    std::chrono::milliseconds processorTime{};
    ASSERT_TRUE(onSmallStack(
        [&] { processorTime = cpuTimeOf([&] { parsed = parsePropertyList(document); }, CpuClock::ThisThread); },
        QDeadlineTimer(kWaitLimit)))
        << "the reading hangs";
    EXPECT_LT(processorTime, kRefusalBound);
    EXPECT_EQ(parsed.has_value(), decoy.wellFormed && depth <= 64);
    if (parsed) {
        QVariant level = *parsed;
        for (int index = 0; index < depth && level.typeId() == QMetaType::QVariantList; ++index)
            level = level.toList().value(0);
        EXPECT_EQ(level.typeId(), QMetaType::QString);
    }

    const QByteArray xml = fixture("installer-info.plist");
    const QByteArray binary = fixture("installer-info.bplist");
    EXPECT_TRUE(onSmallStack(
        [&] {
            processorTime = cpuTimeOf(
                [&] {
                    expectInstallerInfoReads(xml);
                    expectInstallerInfoReads(binary);
                },
                CpuClock::ThisThread);
        },
        QDeadlineTimer(kWaitLimit)))
        << "the reading hangs";
    EXPECT_LT(processorTime, kRefusalBound);
}

INSTANTIATE_TEST_SUITE_P(DecoysByDepth, HostileXmlPropertyListTest,
                         testing::Combine(testing::ValuesIn(kDecoys), testing::Values(63, 64, 65, 66, 1000, 200000)),
                         [](const testing::TestParamInfo<std::tuple<DecoyName, int>> &row) {
                             return std::string(std::get<0>(row.param).name) + "_"
                                    + std::to_string(std::get<1>(row.param));
                         });

class SharedObjectsPropertyListTest : public testing::TestWithParam<NamedPropertyList>
{
};

// A few kilobytes whose objects refer to the same objects over and over would unfold into
// gigabytes: refused before anything is unfolded, within the bound on processor time and far below
// 64 MB, measured from the kernel's counters for this process.
TEST_P(SharedObjectsPropertyListTest, IsRefusedQuicklyAndInLittleMemory)
{
    std::optional<QVariant> parsed;
    std::chrono::milliseconds processorTime{};
    const std::optional<qint64> growth = peakMemoryGrowth([&] {
        processorTime = cpuTimeOf([&] { parsed = parsePropertyList(GetParam().document); }, CpuClock::ThisThread);
    });
    EXPECT_FALSE(parsed);
    EXPECT_LT(processorTime, kRefusalBound);
    ASSERT_TRUE(growth) << "the peak of resident memory could not be reset";
    EXPECT_LT(*growth, kMemoryCeilingBytes);
}

INSTANTIATE_TEST_SUITE_P(Documents, SharedObjectsPropertyListTest, testing::ValuesIn(unfoldingBinaries()), CaseName());

struct LongValue
{
    const char *name;
    const char *element;
};

void PrintTo(const LongValue &value, std::ostream *out)
{
    *out << value.name;
}

class LongValuePropertyListTest : public testing::TestWithParam<LongValue>
{
};

// A value whose text passes the 64 MiB characters any list may hold is refused while it arrives,
// numbers (and dates, read the same way) as well as strings. The parser holds what it has of a value twice over in
// UTF-16 (its buffer and the text it hands out), so the refusal comes at about 256 MiB; 100 MB of
// digits were once read as a number at a 619 MB peak, and a string refused only at 519 MB.
TEST_P(LongValuePropertyListTest, IsRefusedAsItsTextArrives)
{
    const QByteArray element(GetParam().element);
    const QByteArray document = "<plist><" + element + ">" + QByteArray(100 << 20, '7') + "</" + element + "></plist>";
    std::optional<QVariant> parsed;
    const std::optional<qint64> growth = peakMemoryGrowth([&] { parsed = parsePropertyList(document); });
    EXPECT_FALSE(parsed);
    ASSERT_TRUE(growth) << "the peak of resident memory could not be reset";
    EXPECT_LT(*growth, (qint64{320} << 20) + sanitizerQuarantineBytes());
}

INSTANTIATE_TEST_SUITE_P(Values, LongValuePropertyListTest,
                         testing::Values(LongValue{"string", "string"}, LongValue{"integer", "integer"}),
                         [](const testing::TestParamInfo<LongValue> &value) { return std::string(value.param.name); });

} // namespace
} // namespace corbelan
