// XML lists whose markup Qt's parser would read in time that grows with the square of its length:
// many attributes on one element, or many attributes declared in the document type. They are
// refused, through the reader of any list and through the program's readers of files, in
// processor time of the reading thread far below what the square costs (seconds for these
// sizes). Lists whose text only looks like such markup (in a comment, a section, an instruction, a
// quoted value) are still read.

#include "foundation/PropertyList.h"
#include "health/StartupItemsInventory.h"
#include "media/InstallerAndPatcherScanner.h"
#include "platform/UnsignedCodeSignatureChecking.h"
#include "testing/FixtureToolRunner.h"
#include "testing/HostilePropertyLists.h"

#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>

namespace corbelan {
namespace {

using hostile::AttributesOn;

// Processor time of the calling thread: what the reading itself costs, however busy the machine.
double threadSeconds()
{
    struct timespec now
    {
    };
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Reading these lists once took 1 to 8 s of processor time; refused at their first bytes past a
// bound, they take well under a millisecond, sanitized builds included.
constexpr double kBoundSeconds = 0.5;

double secondsOf(const std::function<void()> &reading)
{
    const double start = threadSeconds();
    reading();
    return threadSeconds() - start;
}

QByteArray plistWith(const QByteArray &value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + value + "\n</plist>\n";
}

// `count` attributes whose quoted values hold '>' and '<'-free markup-like text.
QByteArray attributesHoldingGreaterThan(int count)
{
    QByteArray attributes;
    for (int index = 0; index < count; ++index)
        attributes += " a" + QByteArray::number(index) + "='>\"'";
    return plistWith("<dict" + attributes + "><key>k</key><true/></dict>");
}

// The attribute list follows an element declaration, a comment and an instruction holding '>',
// ']' and quotes, so only a reading that follows the subset's markup finds it.
QByteArray declaredAfterOtherMarkup(int count)
{
    QByteArray declaration = "<!ATTLIST key";
    for (int index = 0; index < count; ++index)
        declaration += " a" + QByteArray::number(index) + " CDATA \"1\"";
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"a>[b\" [\n<!ELEMENT plist ANY>\n<!-- ] > \" -->\n"
           "<?note ] > ' ?>\n"
           + declaration + ">\n]>\n<plist version=\"1.0\"><dict><key>k</key><true/></dict></plist>\n";
}

struct HostileMarkup
{
    const char *name;
    std::function<QByteArray()> build;
};

void PrintTo(const HostileMarkup &markup, std::ostream *out)
{
    *out << markup.name;
}

class HostileMarkupTest : public testing::TestWithParam<HostileMarkup>
{
};

TEST_P(HostileMarkupTest, IsRefusedWithoutTheSquareOfItsLength)
{
    const QByteArray document = GetParam().build();
    std::optional<QVariant> value;
    const double seconds = secondsOf([&] { value = parsePropertyList(document); });
    EXPECT_FALSE(value);
    EXPECT_LT(seconds, kBoundSeconds) << document.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Markup, HostileMarkupTest,
    testing::Values(
        HostileMarkup{"attributes_on_the_plist_element",
                      [] { return hostile::xmlWithAttributes(AttributesOn::Plist, 50'000); }},
        HostileMarkup{"attributes_on_a_dictionary",
                      [] { return hostile::xmlWithAttributes(AttributesOn::Dictionary, 50'000); }},
        HostileMarkup{"attributes_on_a_key", [] { return hostile::xmlWithAttributes(AttributesOn::Key, 50'000); }},
        HostileMarkup{"attribute_values_holding_markup", [] { return attributesHoldingGreaterThan(40'000); }},
        HostileMarkup{"attributes_declared_in_the_document_type",
                      [] { return hostile::xmlWithDeclaredAttributes(40'000); }},
        HostileMarkup{"attributes_declared_after_other_markup", [] { return declaredAfterOtherMarkup(40'000); }}),
    [](const testing::TestParamInfo<HostileMarkup> &markup) { return std::string(markup.param.name); });

void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray fixture(const QString &relative)
{
    QFile file(TestPaths::fixturesDir() + QLatin1Char('/') + relative);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return file.readAll();
}

// An installer whose Info.plist carries 50,000 attributes (728 KB, within the scan's cap) beside
// an ordinary one: the scan lists the ordinary installer and passes over the other at once.
TEST(HostileMarkupReaders, TheInstallerScanPassesOverAnInfoPlistFullOfAttributes)
{
    QTemporaryDir folder;
    const QString applications = folder.filePath(QStringLiteral("Applications"));
    writeFile(applications + QStringLiteral("/Install macOS Hostile.app/Contents/Info.plist"),
              hostile::xmlWithAttributes(AttributesOn::Key, 50'000));
    writeFile(applications + QStringLiteral("/Install macOS Sonoma.app/Contents/Info.plist"),
              fixture(QStringLiteral("plist/installer-info.plist")));
    const InstallerAndPatcherScanner scanner(std::make_shared<FixtureToolRunner>(), applications,
                                             applications + QStringLiteral("/none.plist"),
                                             applications + QStringLiteral("/none.app"));
    QList<LocalInstaller> installers;
    const double seconds = secondsOf([&] { installers = scanner.localInstallers(); });
    ASSERT_EQ(installers.size(), 1);
    EXPECT_EQ(installers.first().name, QStringLiteral("Install macOS Sonoma"));
    EXPECT_LT(seconds, kBoundSeconds);
}

// Twenty launch agents of about 248 KB, each one element of 17,000 attributes, beside an ordinary
// agent: the startup items list the ordinary one.
TEST(HostileMarkupReaders, StartupItemsPassOverAgentsFullOfAttributes)
{
    QTemporaryDir folder;
    const QString agents = folder.filePath(QStringLiteral("home/Library/LaunchAgents"));
    const QByteArray hostileAgent = hostile::xmlWithAttributes(AttributesOn::Dictionary, 17'000);
    ASSERT_LT(hostileAgent.size(), StartupItemsInventory::kMaximumFileBytes);
    for (int index = 0; index < 20; ++index)
        writeFile(agents + QStringLiteral("/com.example.hostile%1.plist").arg(index), hostileAgent);
    writeFile(agents + QStringLiteral("/com.google.keystone.agent.plist"),
              fixture(QStringLiteral("startup-items/home/Library/LaunchAgents/com.google.keystone.agent.plist")));
    const UnsignedCodeSignatureChecking signatures;
    const StartupItemsInventory inventory(folder.filePath(QStringLiteral("home")),
                                          folder.filePath(QStringLiteral("root")), signatures);
    QList<StartupItem> items;
    const double seconds = secondsOf([&] { items = inventory.scan({}); });
    EXPECT_TRUE(std::any_of(items.cbegin(), items.cend(), [](const StartupItem &item) {
        return item.label == QStringLiteral("com.google.keystone.agent");
    }));
    EXPECT_LT(seconds, kBoundSeconds);
}

struct LookAlike
{
    const char *name;
    QByteArray document;
    QVariant value;
};

void PrintTo(const LookAlike &lookAlike, std::ostream *out)
{
    *out << lookAlike.name;
}

// A start tag as long as `bytes`: the plist element, padded by one attribute.
QByteArray plistTagOf(qsizetype bytes)
{
    const QByteArray head = "<plist version=\"1.0\" x=\"";
    return head + QByteArray(bytes - head.size() - 2, 'x') + "\">";
}

QList<LookAlike> lookAlikes()
{
    QByteArray longTag = "<x";
    for (int index = 0; index < 2'000; ++index)
        longTag += " a" + QByteArray::number(index) + "=\"1\"";
    longTag += '>';
    QVariantList strings;
    for (int index = 0; index < 3'000; ++index)
        strings << QString::number(index);
    return {
        {"apples_document_type", fixture(QStringLiteral("plist/installer-info.plist")), QVariant()},
        {"a_long_tag_in_a_comment", plistWith("<!--" + longTag + "--><string>s</string>"), QStringLiteral("s")},
        {"a_long_tag_in_a_section", plistWith("<string><![CDATA[" + longTag + "]]></string>"),
         QString::fromLatin1(longTag)},
        {"a_long_tag_in_an_instruction", plistWith("<?note " + longTag + " ?><true/>"), true},
        {"a_long_tag_as_text", plistWith("<string>&lt;" + longTag.mid(1) + "</string>"), QString::fromLatin1(longTag)},
        {"quotes_and_brackets_in_the_document_type",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"a>[b\" [\n<!ELEMENT plist ANY>\n"
         "<!-- <!ATTLIST key a CDATA \"1\"> ] > -->\n<?note <!ATTLIST ] > ?>\n]>\n"
         "<plist version=\"1.0\"><true/></plist>",
         true},
        {"a_start_tag_at_the_bound", "<?xml version=\"1.0\"?>\n" + plistTagOf(256) + "<true/></plist>", true},
        {"a_start_tag_past_the_bound", "<?xml version=\"1.0\"?>\n" + plistTagOf(257) + "<true/></plist>", QVariant()},
        // Tags of 12 attributes across the pieces the parser is given, 64 KiB and more.
        {"many_short_tags_with_attributes", hostile::xmlArrayOfAttributedStrings(3'000, 12), strings},
    };
}

class XmlLookAlikeTest : public testing::TestWithParam<LookAlike>
{
};

// A null expected value stands for a refusal, except for Apple's own file, which must read.
TEST_P(XmlLookAlikeTest, IsReadAsItsMarkupSays)
{
    const std::optional<QVariant> value = parsePropertyList(GetParam().document);
    if (GetParam().name == std::string("apples_document_type")) {
        ASSERT_TRUE(value);
        EXPECT_TRUE(value->toMap().contains(QStringLiteral("CFBundleDisplayName")));
        return;
    }
    if (GetParam().value.isNull()) {
        EXPECT_FALSE(value);
        return;
    }
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Lists, XmlLookAlikeTest, testing::ValuesIn(lookAlikes()),
                         [](const testing::TestParamInfo<LookAlike> &lookAlike) {
                             return std::string(lookAlike.param.name);
                         });

} // namespace
} // namespace corbelan
