/*
 * Feeds parsePropertyList XML and binary documents, some from the fixtures and some built in
 * memory, and checks the Qt values that come back or that the document is refused. Many checks are
 * table driven: a case holds a document and its expected outcome, and one test body serves the
 * whole table. In the XML table an invalid QVariant stands for refusal, and sameValue compares the
 * rest strictly by type. The closing test takes libplist as its yardstick, sending fixtures
 * through libplist into binary form and reading that with parsePropertyList, so it relies on the
 * binary reading checked earlier.
 */
#include "foundation/PropertyList.h"
#include "TestPaths.h"

#include "CaseName.h"
#include "core/foundation/DeepPropertyList.h"
#include "core/foundation/SmallStack.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace corbelan {
namespace {

// A file that cannot be opened is noted as a failure but still yields an empty array, since the
// fatal ASSERT macros cannot be used in a function that returns a value. Callers therefore go on
// with no bytes.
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
    // The type is checked on its own because toBool would also turn the number 1 into true.
    EXPECT_EQ(root.value(QStringLiteral("Enabled")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(root.value(QStringLiteral("Enabled")).toBool());
    EXPECT_EQ(root.value(QStringLiteral("When")).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
    // The length is passed because the data starts with a NUL, where a plain C string would end
    // and leave nothing to compare.
    EXPECT_EQ(root.value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    const QVariantList items = root.value(QStringLiteral("Items")).toList();
    // Has to be fatal, since at(0) and at(1) must not run on a shorter list.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).toString(), QStringLiteral("one"));
    EXPECT_FALSE(items.at(1).toMap().value(QStringLiteral("Nested")).toBool());
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListTest, testing::Values("sample.plist", "sample.bplist"));

TEST(PropertyList, RejectsWhatIsNotAPropertyList)
{
    EXPECT_FALSE(parsePropertyList(QByteArray()));
    EXPECT_FALSE(parsePropertyList(QByteArray("not a plist")));
    // Has the binary magic but ends after ten bytes, too short for the 32-byte trailer from which
    // a binary list is read.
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
    // An empty document is refused as well, so the check after this one proves something about NUL
    // only when there are bytes.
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
    // The value alone proves little: 18446744073709551615 held as unsigned also converts to -1
    // through toLongLong, so the type has to be checked.
    EXPECT_EQ(minusOne.typeId(), QMetaType::LongLong);
    EXPECT_EQ(minusOne.toLongLong(), -1);
    const QVariant smallest = values.value(QStringLiteral("smallest"));
    EXPECT_EQ(smallest.typeId(), QMetaType::LongLong);
    EXPECT_EQ(smallest.toLongLong(), std::numeric_limits<qint64>::min());
    const QVariant largest = values.value(QStringLiteral("largestUnsigned"));
    // 2^64 - 1 does not fit a signed 64-bit integer, which is why this one is expected as unsigned
    // while the two before it stay signed.
    EXPECT_EQ(largest.typeId(), QMetaType::ULongLong);
    EXPECT_EQ(largest.toULongLong(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(values.value(QStringLiteral("percent")).toDouble(), -1.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListIntegerTest,
                         testing::Values("integers-xml.plist", "integers-binary.plist"));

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
    // The lambda writes through its reference to parsed, so the answer outlives the small stack. A
    // false result ends the test before parsed is looked at.
    ASSERT_TRUE(onSmallStack([&] { parsed = parsePropertyList(GetParam().document); }));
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
        // Each round takes off one array. After 64 rounds only the string may be left: one level
        // too few in the result trips the type check inside the loop, one too many fails the
        // comparison after it.
        for (int depth = 0; depth < 64; ++depth) {
            ASSERT_EQ(level.typeId(), QMetaType::QVariantList) << depth;
            ASSERT_EQ(level.toList().size(), 1);
            // toList returns a temporary that lives until the end of the statement, so level can
            // be overwritten with an item taken out of it.
            level = level.toList().first();
        }
        EXPECT_EQ(level, QVariant(QStringLiteral("deep")));
    }
}

// Equal values of the same types all the way down (QVariant's own == takes 1 and 1.0 for equal).
bool sameValue(const QVariant &left, const QVariant &right)
{
    // Has to come first: the switch looks only at the type of left and then converts both sides by
    // it.
    if (left.typeId() != right.typeId())
        return false;
    switch (left.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap leftMap = left.toMap();
        const QVariantMap rightMap = right.toMap();
        // QMap keeps its keys sorted, so equal key lists mean equal key sets, whatever the order
        // of insertion. Once they match, looking up a key of the left map in the right one always
        // finds an entry.
        return leftMap.keys() == rightMap.keys()
               && std::all_of(leftMap.keyBegin(), leftMap.keyEnd(),
                              [&](const QString &key) { return sameValue(leftMap[key], rightMap[key]); });
    }
    case QMetaType::QVariantList: {
        const QVariantList leftList = left.toList();
        const QVariantList rightList = right.toList();
        // Passing both end iterators makes lists of different length unequal; with three iterators
        // a longer right list would match on its beginning alone. sameValue is its own predicate
        // here, which carries the strict comparison down through nested lists.
        return std::equal(leftList.begin(), leftList.end(), rightList.begin(), rightList.end(), sameValue);
    }
    case QMetaType::Double:
        // NaN is not equal to itself, so two NaN readings need their own test to count as the
        // same.
        return left.toDouble() == right.toDouble() || (std::isnan(left.toDouble()) && std::isnan(right.toDouble()));
    default:
        return left == right;
    }
}

// Puts the declaration and the plist element around the body without touching it. The prefix is 60
// bytes long, a length that straddlingString works out for itself by measuring.
QByteArray inPlist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

struct XmlValueCase
{
    const char *name;
    QByteArray document;
    // Invalid when the document is refused.
    QVariant expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// XmlValueCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const XmlValueCase &valueCase, std::ostream *out)
{
    *out << valueCase.name;
}

// A string whose `character` (UTF-8) starts `before` bytes ahead of the 64 KiB mark of the document,
// where the reader hands the parser its next piece.
XmlValueCase straddlingString(const char *name, const QByteArray &character, int before)
{
    // The last 9 bytes, the closing tag and its newline, are cut off, so the size of head is the
    // offset at which the string's text begins: 60 bytes of prefix plus 8 for the opening tag, 68
    // in all.
    const QByteArray head = inPlist("<string>").chopped(QByteArrayView("</plist>\n").size());
    // Pads the text up to the mark. With before = 1 this makes 65536 - 1 - 68 = 65467 letters, so
    // a two-byte character takes offsets 65535 and 65536, one byte on each side of the mark. A
    // three-byte one with before = 2 has two bytes ahead of the mark and one after it.
    const QByteArray filler(64 * 1024 - before - head.size(), 'a');
    // The control character behind the split one must come through as well, although XML 1.0 does
    // not allow it.
    return {name, inPlist("<string>" + filler + character + "\x01</string>"),
            QString::fromUtf8(filler + character + "\x01")};
}

class XmlPropertyListValueTest : public testing::TestWithParam<XmlValueCase>
{
};

// XML is read by the core's own parser into the values libplist builds for the same document, its
// leniencies included (numbers read as far as they go, a key where a value is due taken as a string,
// whatever follows the top value left unread); past libplist, a date is read whole, and what libplist
// would have guessed at (a malformed date or base64, a plist inside a value) is refused.
TEST_P(XmlPropertyListValueTest, ReadsWhatLibplistReads)
{
    const std::optional<QVariant> parsed = parsePropertyList(GetParam().document);
    // Only an invalid QVariant means refusal. An empty value such as QByteArray() or
    // QVariantList() is valid, so those cases demand that the document is read.
    ASSERT_EQ(parsed.has_value(), GetParam().expected.isValid());
    if (parsed) {
        EXPECT_TRUE(sameValue(*parsed, GetParam().expected)) << parsed->toString().toStdString();
    }
}

// Gives the constant the 64-bit type that the reader returns. A bare 42 would be stored as an int,
// and sameValue would reject it for its type.
QVariant number(qint64 value)
{
    return QVariant::fromValue(value);
}

QVariantMap map(const QString &key, const QVariant &value)
{
    return {{key, value}};
}

// Integers take C prefixes, so 0x10 is 16 and 010 is 8, and digits past 2^64 - 1 stop at that
// value. Reading 1,5 ends at the comma and gives 1.0. The base64 text AAH/ is 00 01 ff, even when
// broken over lines, while AAH/AA leaves a group of two and is refused. An empty date element
// counts as 2001-01-01, the epoch of property lists. Of a repeated key the later value wins, and a
// key with nothing after it is dropped.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlPropertyListValueTest,
    testing::Values(
        XmlValueCase{"integer_spaced", inPlist("<integer>\n 42 </integer>"), number(42)},
        XmlValueCase{"integer_after_vertical_tab", inPlist("<integer>\n\v42</integer>"), number(42)},
        XmlValueCase{"integer_plus", inPlist("<integer>+5</integer>"), number(5)},
        XmlValueCase{"integer_hexadecimal", inPlist("<integer>0x10</integer>"), number(16)},
        XmlValueCase{"integer_octal", inPlist("<integer>010</integer>"), number(8)},
        XmlValueCase{"integer_trailing_text", inPlist("<integer>42abc</integer>"), number(42)},
        XmlValueCase{"integer_without_digits", inPlist("<integer>abc</integer>"), number(0)},
        XmlValueCase{"integer_empty", inPlist("<integer/>"), number(0)},
        XmlValueCase{"integer_smallest", inPlist("<integer>-9223372036854775808</integer>"),
                     number(std::numeric_limits<qint64>::min())},
        XmlValueCase{"integer_above_unsigned", inPlist("<integer>18446744073709551616</integer>"),
                     QVariant::fromValue(std::numeric_limits<quint64>::max())},
        XmlValueCase{"real_comma", inPlist("<real>1,5</real>"), 1.0},
        XmlValueCase{"real_exponent_and_text", inPlist("<real> 1.5e3xyz</real>"), 1500.0},
        XmlValueCase{"real_empty", inPlist("<real/>"), 0.0},
        XmlValueCase{"real_infinite", inPlist("<real>-inf</real>"), -std::numeric_limits<double>::infinity()},
        XmlValueCase{"booleans_with_text", inPlist("<array><true>no</true><false/></array>"),
                     QVariantList{true, false}},
        XmlValueCase{"date", inPlist("<date> 2024-05-01T09:30:00Z </date>"),
                     QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC)},
        XmlValueCase{"date_without_zone_letter", inPlist("<date>2024-05-01T09:30:00</date>"),
                     QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC)},
        XmlValueCase{"date_after_2069", inPlist("<date>2100-01-01T00:00:00Z</date>"),
                     QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC)},
        XmlValueCase{"data_over_lines", inPlist("<data>\n\tAA\n\tH/ \n</data>"), QByteArray("\x00\x01\xff", 3)},
        XmlValueCase{"data_empty", inPlist("<data/>"), QByteArray()},
        XmlValueCase{"string_entities", inPlist("<string>a&amp;b&lt;&gt;&apos;&quot;&#65;&#x263A;</string>"),
                     QString::fromUtf8("a&b<>'\"A\xe2\x98\xba")},
        XmlValueCase{"string_sections_and_comments", inPlist("<string>x<![CDATA[<y>&amp;]]><!-- c -->z</string>"),
                     QStringLiteral("x<y>&amp;z")},
        straddlingString("string_across_pieces_two_bytes", "\xc3\xa9", 1),
        straddlingString("string_across_pieces_three_bytes", "\xe2\x98\xba", 2),
        straddlingString("string_across_pieces_four_bytes", "\xf0\x9f\x98\x80", 1),
        XmlValueCase{"string_spaces_kept", inPlist("<string>  spaced  </string>"), QStringLiteral("  spaced  ")},
        XmlValueCase{"string_control_characters",
                     inPlist("<string>a\x01"
                             "b\x1f"
                             "c</string>"),
                     QStringLiteral("a\x01"
                                    "b\x1f"
                                    "c")},
        // Carriage returns stay as libplist keeps them, alone or before a line feed, whatever
        // surrounds them; a tag broken over lines is markup, not text.
        XmlValueCase{"string_carriage_returns", inPlist("<string>a\r\nb\rc\r</string>"), QStringLiteral("a\r\nb\rc\r")},
        XmlValueCase{"string_carriage_returns_among_references_comments_and_sections",
                     inPlist("<string>&amp;\r\n<!-- x\r\n -->&#x1F600;\r<![CDATA[\r\n&lt;]]>&#13;\n</string>"),
                     QString::fromUtf8("&\r\n\xf0\x9f\x98\x80\r\r\n&lt;\r\n")},
        XmlValueCase{"key_carriage_return", inPlist("<dict><key>a\rb</key><true/></dict>"),
                     map(QStringLiteral("a\rb"), true)},
        XmlValueCase{"tags_over_lines_with_carriage_returns",
                     "<?xml version=\"1.0\"\r\nencoding=\"UTF-8\"?>\r\n<plist\r\nversion=\"1.0\">\r\n<array>\r\n"
                     "<string\r\n>x\r\ny</string\r\n>\r\n<string>\xc3\xa9\r</string></array></plist>",
                     QVariantList{QStringLiteral("x\r\ny"), QString::fromUtf8("\xc3\xa9\r")}},
        XmlValueCase{"space_before_declaration", "\n \t\r\n" + inPlist("<true/>"), true},
        XmlValueCase{"declared_version_1_1",
                     "<?xml version='1.1' encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><true/></plist>", true},
        XmlValueCase{"declared_version_2", "<?xml version=\"2.0\"?><plist><true/></plist>", QVariant()},
        XmlValueCase{"date_empty_element", inPlist("<date/>"), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)},
        XmlValueCase{"date_year_not_digits", inPlist("<date>abcd-05-01T00:00:00Z</date>"), QVariant()},
        XmlValueCase{"key_where_value_is_due", inPlist("<dict><key>a</key><key>b</key></dict>"),
                     map(QStringLiteral("a"), QStringLiteral("b"))},
        XmlValueCase{"key_in_array", inPlist("<array><key>k</key></array>"), QVariantList{QStringLiteral("k")}},
        XmlValueCase{"key_without_value", inPlist("<dict><key>a</key><true/><key>b</key></dict>"),
                     map(QStringLiteral("a"), true)},
        XmlValueCase{"key_repeated",
                     inPlist("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"),
                     map(QStringLiteral("a"), number(2))},
        XmlValueCase{"uid_dictionary_kept", inPlist("<dict><key>CF$UID</key><integer>7</integer></dict>"),
                     map(QStringLiteral("CF$UID"), number(7))},
        XmlValueCase{"without_plist_element", "<dict><key>a</key><true/></dict>", map(QStringLiteral("a"), true)},
        XmlValueCase{"second_value_unread", inPlist("<string>a</string><string>b</string>"), QStringLiteral("a")},
        XmlValueCase{"text_after_value_unread", "<plist><array></array>junk <<", QVariantList()},
        XmlValueCase{"unknown_element", inPlist("<foo/>"), QVariant()},
        XmlValueCase{"value_without_key", inPlist("<dict><string>x</string></dict>"), QVariant()},
        XmlValueCase{"text_between_values", inPlist("<array> text <true/></array>"), QVariant()},
        XmlValueCase{"section_between_values", inPlist("<array><![CDATA[x]]><true/></array>"), QVariant()},
        XmlValueCase{"instruction_inside_string", inPlist("<string>x<?pi y?>z</string>"), QVariant()},
        XmlValueCase{"element_inside_string", inPlist("<string>x<y/>z</string>"), QVariant()},
        XmlValueCase{"undeclared_entity",
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist><string>a&nbsp;b</string></plist>",
                     QVariant()},
        XmlValueCase{"declared_entity", "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>",
                     QVariant()},
        XmlValueCase{"nul_reference", inPlist("<string>a&#0;b</string>"), QVariant()},
        XmlValueCase{"date_without_time", inPlist("<date>2024-05-01</date>"), QVariant()},
        XmlValueCase{"data_not_base64", inPlist("<data>AA*H</data>"), QVariant()},
        XmlValueCase{"data_unpadded", inPlist("<data>AAH/AA</data>"), QVariant()},
        XmlValueCase{"plist_inside_value", inPlist("<array><plist><true/></plist></array>"), QVariant()},
        XmlValueCase{"plist_empty", inPlist(""), QVariant()},
        XmlValueCase{"end_tag_mismatched", inPlist("<array></dict>"), QVariant()},
        XmlValueCase{"document_cut_short", "<plist><array><true/>", QVariant()}),
    CaseName());

// Every XML property list among the fixtures (tool answers, preferences, Info.plist files, patcher
// records, launchd jobs) reads as libplist reads it: libplist parses it and writes it as a binary
// list, which the core reads through libplist, and the two readings must agree.
TEST(PropertyListFixtures, XmlReadsAsLibplistReadsIt)
{
    int compared = 0;
    QDirIterator files(TestPaths::fixturesDir(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Binary lists, other XML and plists without a declaration are passed over; blanks ahead
        // of the declaration are allowed, as the reader allows them.
        if (!bytes.trimmed().startsWith("<?xml") || !bytes.contains("<plist"))
            continue;
        const std::optional<QVariant> parsed = parsePropertyList(bytes);
        // Starts as null because that is how a failed parse is recognised below; the return value
        // is not consulted.
        plist_t oracle = nullptr;
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &oracle);
        // XML allows no NUL; libplist cuts a key short at one, the core refuses the document.
        if (!oracle || bytes.contains('\0')) {
            // The tree can exist here, when a NUL in the bytes was the reason for coming in, so it
            // is released before the next file.
            plist_free(oracle);
            EXPECT_FALSE(parsed) << path.toStdString();
            continue;
        }
        char *binary = nullptr;
        uint32_t length = 0;
        // The buffer is allocated by libplist and belongs to this test until plist_to_bin_free.
        // The tree has served its purpose after this call.
        plist_to_bin(oracle, &binary, &length);
        plist_free(oracle);
        ASSERT_TRUE(binary) << path.toStdString();
        const std::optional<QVariant> expected = parsePropertyList(QByteArray(binary, qsizetype(length)));
        // Released before the checks that follow, since a failing ASSERT leaves the test at once
        // and would leak it.
        plist_to_bin_free(binary);
        ASSERT_TRUE(parsed) << path.toStdString();
        ASSERT_TRUE(expected) << path.toStdString();
        EXPECT_TRUE(sameValue(*parsed, *expected)) << path.toStdString();
        ++compared;
    }
    // Guards against a hollow pass: with a wrong directory or a filter that matches nothing, the
    // loop would compare no file and report no failure.
    EXPECT_GE(compared, 50);
}

} // namespace
} // namespace corbelan
