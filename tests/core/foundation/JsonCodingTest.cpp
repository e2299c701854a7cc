/*
 * Takes a small sample record through JsonReader and JsonWriter in both directions and checks the
 * values and the errors. orderFromJson and toJson are the two halves of one format: they share the
 * keys and the kColours table, and the round trip holds only while they agree. The failure cases
 * feed broken text through the same decoder and compare the key path in the thrown
 * JsonDecodeError. That path starts at the name handed to the reader and grows by key and list
 * index.
 */
#include "foundation/JsonCoding.h"

#include <QJsonDocument>

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

enum class Colour { Red, DarkBlue };
// The text is matched with its case: "red" decodes to Red, while "Red" is refused in the
// unknown_enum case.
const EnumTable<Colour> kColours{{Colour::Red, "red"}, {Colour::DarkBlue, "dark-blue"}};

struct Part
{
    QString name;
    std::optional<qint64> size;
    bool operator==(const Part &) const = default;
};

struct Order
{
    QString id;
    Colour colour = Colour::Red;
    std::optional<QString> note;
    QList<Part> parts;
    bool operator==(const Order &) const = default;
};

// Called for an element of the list with a reader that already knows its place, which is how a
// missing name in the second part is reported as order.parts[1].name.
Part partFromJson(const JsonReader &json)
{
    return {json.string(QStringLiteral("name")), json.optionalInteger(QStringLiteral("size"))};
}

Order orderFromJson(const QJsonObject &object)
{
    const JsonReader json(object, QStringLiteral("order"));
    // The braces fill Order in declaration order, so moving a member there means moving its value
    // here.
    return {json.string(QStringLiteral("id")), json.enumeration(QStringLiteral("colour"), kColours),
            json.optionalString(QStringLiteral("note")), json.list(QStringLiteral("parts"), partFromJson)};
}

QJsonObject toJson(const Order &order)
{
    return JsonWriter()
        .set(QStringLiteral("id"), order.id)
        .setEnum(QStringLiteral("colour"), order.colour, kColours)
        .setOptional(QStringLiteral("note"), order.note)
        .setList(QStringLiteral("parts"), order.parts,
                 [](const Part &part) {
                     return JsonWriter()
                         .set(QStringLiteral("name"), part.name)
                         .setOptional(QStringLiteral("size"), part.size)
                         .object();
                 })
        .object();
}

QJsonObject parse(const char *text)
{
    return parseJsonObject(QByteArray(text), QStringLiteral("test"));
}

TEST(JsonCoding, RoundTripsAndLeavesOutAbsentOptionals)
{
    // The size of the bolt is 2^53 + 1, the first whole number a double cannot hold. A detour
    // through double would give 9007199254740992 and the final comparison would fail.
    const Order order{QStringLiteral("A1"),
                      Colour::DarkBlue,
                      std::nullopt,
                      {{QStringLiteral("bolt"), 9007199254740993LL}, {QStringLiteral("nut"), {}}}};
    const QJsonObject json = toJson(order);
    EXPECT_FALSE(json.contains(QStringLiteral("note")));
    EXPECT_EQ(json.value(QStringLiteral("colour")).toString(), QStringLiteral("dark-blue"));
    EXPECT_FALSE(json.value(QStringLiteral("parts")).toArray().at(1).toObject().contains(QStringLiteral("size")));
    EXPECT_EQ(orderFromJson(parseJsonObject(toCompactJson(json), QStringLiteral("t"))), order);
}

TEST(JsonCoding, WritesEmptyListsAndIgnoresUnknownKeys)
{
    const Order order{QStringLiteral("A2"), Colour::Red, QStringLiteral("n"), {}};
    // An empty list must be written out as [], because the reader refuses a record whose list key
    // is missing.
    EXPECT_TRUE(toJson(order).value(QStringLiteral("parts")).isArray());
    const Order decoded = orderFromJson(parse(R"({"id":"A2","colour":"red","note":"n","parts":[],"extra":1})"));
    EXPECT_EQ(decoded, order);
}

TEST(JsonCoding, NullOptionalReadsAsAbsent)
{
    // For an optional, null means the same as no key; a required key holding null is an error
    // instead.
    const Order decoded =
        orderFromJson(parse(R"({"id":"x","colour":"red","note":null,"parts":[{"name":"a","size":null}]})"));
    EXPECT_FALSE(decoded.note);
    EXPECT_FALSE(decoded.parts.at(0).size);
}

struct BadCase
{
    const char *name;
    const char *json;
    const char *path;
};

class JsonDecodeFailureTest : public testing::TestWithParam<BadCase>
{
};

TEST_P(JsonDecodeFailureTest, NamesTheKeyPath)
{
    try {
        (void)orderFromJson(parse(GetParam().json));
        // Reached only when nothing was thrown. An exception of another type slips past the
        // handler and fails the test as well.
        FAIL() << "decoded";
    } catch (const JsonDecodeError &error) {
        EXPECT_EQ(error.path(), QString::fromUtf8(GetParam().path));
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(GetParam().path)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDecodeFailureTest,
    testing::Values(
        BadCase{"missing_required", R"({"colour":"red","parts":[]})", "order.id"},
        BadCase{"null_required", R"({"id":null,"colour":"red","parts":[]})", "order.id"},
        BadCase{"missing_list", R"({"id":"x","colour":"red"})", "order.parts"},
        BadCase{"null_list", R"({"id":"x","colour":"red","parts":null})", "order.parts"},
        BadCase{"unknown_enum", R"({"id":"x","colour":"Red","parts":[]})", "order.colour"},
        BadCase{"wrong_type", R"({"id":3,"colour":"red","parts":[]})", "order.id"},
        BadCase{"optional_wrong_type", R"({"id":"x","colour":"red","note":1,"parts":[]})", "order.note"},
        BadCase{"fractional_integer", R"({"id":"x","colour":"red","parts":[{"name":"a","size":3.5}]})",
                "order.parts[0].size"},
        BadCase{"element_not_object", R"({"id":"x","colour":"red","parts":[{"name":"a"},2]})", "order.parts[1]"},
        BadCase{"nested_missing", R"({"id":"x","colour":"red","parts":[{"name":"a"},{}]})", "order.parts[1].name"}),
    CaseName());

TEST(JsonCoding, ParseRejectsNonObjects)
{
    // The first text is valid JSON with an array on top, the second is cut off after its brace.
    EXPECT_THROW((void)parseJsonObject(QByteArray("[1]"), QStringLiteral("x")), JsonDecodeError);
    EXPECT_THROW((void)parseJsonObject(QByteArray("{"), QStringLiteral("x")), JsonDecodeError);
}

TEST(JsonCoding, DatesAreIsoTextInUtc)
{
    const QDateTime when(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
    const QJsonObject json = JsonWriter().set(QStringLiteral("at"), when).object();
    EXPECT_EQ(json.value(QStringLiteral("at")).toString(), QStringLiteral("2024-05-01T09:30:00Z"));
    // 11:30 at two hours east is 09:30 UTC, and QDateTime compares instants rather than their
    // offsets.
    EXPECT_EQ(JsonReader(parse(R"({"at":"2024-05-01T11:30:00+02:00"})")).date(QStringLiteral("at")), when);
    // Only whole seconds are written, so only whole seconds are read: the record survives its JSON form.
    EXPECT_EQ(JsonReader(parse(R"({"at":"2024-05-01T09:30:00.750Z"})")).date(QStringLiteral("at")), when);
    EXPECT_THROW((void)JsonReader(parse(R"({"at":"2024-05-01"})")).date(QStringLiteral("at")), JsonDecodeError);
}

} // namespace
} // namespace corbelan
