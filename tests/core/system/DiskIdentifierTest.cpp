/*
 * Runs two text predicates, one for whole disks and one for slices, over a single table of
 * strings. Each row goes through both functions, so a text accepted as one kind is also shown to
 * be refused as the other. The accepted rows are "disk" with one to five digits, optionally
 * followed by "s" and one to three digits.
 */
#include "system/DiskIdentifier.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// At most one of the two flags is true in a row; both false means the text must be refused
// outright.
struct DiskIdentifierCase
{
    const char *name;
    QString text;
    bool wholeDisk;
    bool slice;
};

class DiskIdentifierTest : public testing::TestWithParam<DiskIdentifierCase>
{
};

TEST_P(DiskIdentifierTest, OnlyTheDiskUtilitysShapesPass)
{
    const DiskIdentifierCase &c = GetParam();
    EXPECT_EQ(isWholeDiskIdentifier(c.text), c.wholeDisk);
    EXPECT_EQ(isSliceIdentifier(c.text), c.slice);
}

// The rows pin down both ends of the text. A regular expression ending in "$" can match before a
// final newline, hence the newline rows. QString carries its length, so the NUL row is longer than
// "disk4" and must not pass on that prefix. The last two rows hold Unicode decimal digits, which
// QChar::isDigit accepts, so the digit check has to be limited to 0 to 9.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, DiskIdentifierTest,
    testing::Values(
        // What the disk utility prints.
        DiskIdentifierCase{"whole_disk", QStringLiteral("disk4"), true, false},
        DiskIdentifierCase{"internal_disk", QStringLiteral("disk0"), true, false},
        DiskIdentifierCase{"five_digit_disk", QStringLiteral("disk12345"), true, false},
        DiskIdentifierCase{"slice", QStringLiteral("disk4s2"), false, true},
        DiskIdentifierCase{"largest_slice", QStringLiteral("disk12345s999"), false, true},
        // Near misses.
        DiskIdentifierCase{"six_digit_disk", QStringLiteral("disk123456"), false, false},
        DiskIdentifierCase{"four_digit_slice", QStringLiteral("disk4s1000"), false, false},
        DiskIdentifierCase{"no_number", QStringLiteral("disk"), false, false},
        DiskIdentifierCase{"slice_without_number", QStringLiteral("disk4s"), false, false},
        DiskIdentifierCase{"snapshot_of_a_slice", QStringLiteral("disk3s1s1"), false, false},
        DiskIdentifierCase{"capitalised", QStringLiteral("Disk4"), false, false},
        DiskIdentifierCase{"raw_device", QStringLiteral("rdisk4"), false, false},
        DiskIdentifierCase{"empty", QString(), false, false},
        // Text that must never reach the disk utility as an argument.
        DiskIdentifierCase{"option", QStringLiteral("-disk4"), false, false},
        DiskIdentifierCase{"device_path", QStringLiteral("/dev/disk4"), false, false},
        DiskIdentifierCase{"traversal", QStringLiteral("disk4/../disk0"), false, false},
        DiskIdentifierCase{"trailing_newline", QStringLiteral("disk4\n"), false, false},
        DiskIdentifierCase{"trailing_newline_slice", QStringLiteral("disk4s2\n"), false, false},
        DiskIdentifierCase{"leading_space", QStringLiteral(" disk4"), false, false},
        DiskIdentifierCase{"second_argument", QStringLiteral("disk4 disk0"), false, false},
        DiskIdentifierCase{"embedded_nul", QStringLiteral("disk4") + QChar(u'\0') + QStringLiteral("s2"), false, false},
        DiskIdentifierCase{"arabic_indic_digit", QStringLiteral("disk\u0664"), false, false},
        DiskIdentifierCase{"fullwidth_digit", QStringLiteral("disk\uFF14"), false, false}),
    CaseName());

} // namespace
} // namespace corbelan
