#include "foundation/PropertyList.h"

#include <QFile>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

class PropertyListIntegerTest : public ::testing::TestWithParam<const char *>
{};

// Tools write -1 and similar markers; they must not come back as huge unsigned numbers.
TEST_P(PropertyListIntegerTest, KeepsTheSignOfIntegers)
{
    QFile file(QStringLiteral(TESSARY_FIXTURES_DIR "/plist/") + QString::fromUtf8(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<QVariant> parsed = parsePropertyList(file.readAll());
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
                         ::testing::Values("integers-xml.plist", "integers-binary.plist"));

} // namespace
