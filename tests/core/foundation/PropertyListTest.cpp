#include "foundation/PropertyList.h"
#include "TestPaths.h"

#include "CaseName.h"
#include "core/foundation/DeepPropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace corbelan {
namespace {

QByteArray fixture(const char *name)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/plist/")) + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

class PropertyListTest : public testing::TestWithParam<const char *>
{
};

// The same document as XML and as binary reads to the same Qt values.
TEST_P(PropertyListTest, ReadsEveryValueKind)
{
    const auto parsed = parsePropertyList(fixture(GetParam()));
    ASSERT_TRUE(parsed);
    const QVariantMap root = parsed->toMap();
    EXPECT_EQ(root.value(QStringLiteral("Name")).toString(), QStringLiteral("Backup Disk"));
    EXPECT_EQ(root.value(QStringLiteral("Count")).toLongLong(), 42);
    EXPECT_EQ(root.value(QStringLiteral("Big")).toLongLong(), 1099511627776LL);
    EXPECT_EQ(root.value(QStringLiteral("Negative")).toLongLong(), -7);
    EXPECT_DOUBLE_EQ(root.value(QStringLiteral("Ratio")).toDouble(), 0.5);
    EXPECT_EQ(root.value(QStringLiteral("Enabled")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(root.value(QStringLiteral("Enabled")).toBool());
    EXPECT_EQ(root.value(QStringLiteral("When")).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(root.value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    const QVariantList items = root.value(QStringLiteral("Items")).toList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).toString(), QStringLiteral("one"));
    EXPECT_FALSE(items.at(1).toMap().value(QStringLiteral("Nested")).toBool());
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListTest, testing::Values("sample.plist", "sample.bplist"));

TEST(PropertyList, RejectsWhatIsNotAPropertyList)
{
    EXPECT_FALSE(parsePropertyList(QByteArray()));
    EXPECT_FALSE(parsePropertyList(QByteArray("not a plist")));
    EXPECT_FALSE(parsePropertyList(QByteArray("bplist00\x01\x02", 10)));
    EXPECT_FALSE(parsePropertyList(fixture("sample.plist").left(200)));
}

class PropertyListNulTest : public testing::TestWithParam<const char *>
{
};

// libplist 2.2 aborts the process when it hands out a string or key holding NUL; such documents
// are refused before that, in either format.
TEST_P(PropertyListNulTest, RefusesAStringOrKeyHoldingNul)
{
    const QByteArray bytes = fixture(GetParam());
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(parsePropertyList(bytes));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PropertyListNulTest,
                         testing::Values("nul-in-string.plist", "nul-in-key.plist", "nul-in-string.bplist",
                                         "nul-in-key.bplist"));

TEST(PropertyList, EmptyAndNonAsciiStringsStillRead)
{
    const auto parsed =
        parsePropertyList(QByteArray("<plist><array><string></string><string>caf\xc3\xa9 &#x263A;</string>"
                                     "</array></plist>"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toList(), (QVariantList{QString(), QString::fromUtf8("caf\xc3\xa9 \xe2\x98\xba")}));
}

class PropertyListIntegerTest : public testing::TestWithParam<const char *>
{
};

// Tools write -1 and similar markers; they must not come back as huge unsigned numbers.
TEST_P(PropertyListIntegerTest, KeepsTheSignOfIntegers)
{
    const auto parsed = parsePropertyList(fixture(GetParam()));
    ASSERT_TRUE(parsed.has_value());
    const QVariantMap values = parsed->toMap();

    const QVariant minusOne = values.value(QStringLiteral("minusOne"));
    EXPECT_EQ(minusOne.typeId(), QMetaType::LongLong);
    EXPECT_EQ(minusOne.toLongLong(), -1);
    const QVariant smallest = values.value(QStringLiteral("smallest"));
    EXPECT_EQ(smallest.typeId(), QMetaType::LongLong);
    EXPECT_EQ(smallest.toLongLong(), std::numeric_limits<qint64>::min());
    const QVariant largest = values.value(QStringLiteral("largestUnsigned"));
    EXPECT_EQ(largest.typeId(), QMetaType::ULongLong);
    EXPECT_EQ(largest.toULongLong(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(values.value(QStringLiteral("percent")).toDouble(), -1.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListIntegerTest,
                         testing::Values("integers-xml.plist", "integers-binary.plist"));

// A worker thread may have a small stack: 512 KiB is what macOS gives one.
constexpr uint kSmallStack = 512 * 1024;

// Runs `work` on a thread of its own with a 512 KiB stack and waits for it.
void onSmallStack(const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(kSmallStack);
    thread->start();
    ASSERT_TRUE(thread->wait());
}

struct NestingCase
{
    const char *name;
    QByteArray document;
    bool read;
};

class PropertyListNestingTest : public testing::TestWithParam<NestingCase>
{
};

// Each is read or refused, on a small stack, and none ends the process: libplist's own recursion
// never meets a document deeper than 64.
TEST_P(PropertyListNestingTest, IsReadOrRefusedWithoutCrashing)
{
    std::optional<QVariant> parsed;
    onSmallStack([&] { parsed = parsePropertyList(GetParam().document); });
    EXPECT_EQ(parsed.has_value(), GetParam().read);
}

// 65 arrays put the innermost string at depth 65, one past the limit; 64 arrays are read.
INSTANTIATE_TEST_SUITE_P(
    Documents, PropertyListNestingTest,
    testing::Values(
        NestingCase{"xml_64", nestedArraysXml(64), true}, NestingCase{"binary_64", nestedArraysBinary(64), true},
        NestingCase{"xml_65", nestedArraysXml(65), false}, NestingCase{"binary_65", nestedArraysBinary(65), false},
        NestingCase{"xml_1000", nestedArraysXml(1000), false},
        NestingCase{"binary_1000", nestedArraysBinary(1000), false},
        NestingCase{"xml_20000", nestedArraysXml(20000), false},
        NestingCase{"binary_20000", nestedArraysBinary(20000), false},
        NestingCase{"xml_100000", nestedArraysXml(100000), false},
        NestingCase{"binary_100000", nestedArraysBinary(100000), false},
        // The same array referred to twice at every level: measured once per object, so
        // 2^70 paths cost no more than 70 objects.
        NestingCase{"binary_shared_10", sharedArraysBinary(10), true},
        NestingCase{"binary_shared_70", sharedArraysBinary(70), false},
        // Shallow enough, but unfolding into 2^21 copies of one string: refused before libplist
        // copies them all.
        NestingCase{"binary_shared_21", sharedArraysBinary(21), false},
        NestingCase{"binary_cycle", binaryPropertyList({binaryArray({0})}), false},
        // Tags hidden in a comment or a text section do not count, and an end tag
        // that closes the wrong element is refused.
        NestingCase{"xml_comment", nestedArraysXml(64, "</string><!-- </array></array> --><string>x"), true},
        NestingCase{"xml_cdata", nestedArraysXml(64, "<![CDATA[</array></array>]]>"), true},
        NestingCase{"xml_mismatched", QByteArray("<plist><array></dict></plist>"), false}),
    CaseName());

TEST(PropertyList, TheDeepestDocumentReadKeepsItsInnermostValue)
{
    for (const QByteArray &document : {nestedArraysXml(64), nestedArraysBinary(64)}) {
        const std::optional<QVariant> parsed = parsePropertyList(document);
        ASSERT_TRUE(parsed);
        QVariant level = *parsed;
        for (int depth = 0; depth < 64; ++depth) {
            ASSERT_EQ(level.typeId(), QMetaType::QVariantList) << depth;
            ASSERT_EQ(level.toList().size(), 1);
            level = level.toList().first();
        }
        EXPECT_EQ(level, QVariant(QStringLiteral("deep")));
    }
}

} // namespace
} // namespace corbelan
