/*
 * Pins down the sentence shown when saved answers meet a changed context, and the parsing of the
 * revision strings behind it. A table of saved and current revisions goes through
 * ContextChange::notice(), while a plain test calls ContextChange::system() on its own. A revision
 * is JSON text, either an array starting with version, build and graphics, or an object with those
 * values under "system". When either side cannot be read as one of these, the notice falls back to
 * a general sentence.
 */
#include "compat/plan/ContextChange.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Closing sentences common to all rows. Each row's notice ends with a space so that the two parts
// join cleanly.
const char *const kKept = "Your answers are kept. Check they still apply.";

struct NoticeCase
{
    const char *name;
    const char *saved;
    const char *current;
    const char *notice;
};

class ContextChangeNoticeTest : public ::testing::TestWithParam<NoticeCase>
{
};

TEST_P(ContextChangeNoticeTest, WordsTheChange)
{
    const NoticeCase &row = GetParam();
    EXPECT_EQ(ContextChange::notice(QString::fromUtf8(row.saved), QString::fromUtf8(row.current)),
              QString::fromUtf8(row.notice) + QString::fromUtf8(kKept));
}

// Rows follow the order of precedence. An unreadable side gives the general wording even when both
// strings are equal, as with "3" and "3". A version is named only if both sides have one: null
// against "14.5" with equal builds and graphics is reported as a compatibility update. A build
// that appears on one side does count as a macOS update. Graphics are compared in order, so A, B
// against B, A is a change.
INSTANTIATE_TEST_SUITE_P(
    Revisions, ContextChangeNoticeTest,
    ::testing::Values(
        NoticeCase{"saved_not_json", "not json", R"(["14.5", "23F79", ["Intel Iris"]])",
                   "Something about this Mac or Tessary’s compatibility data changed since you "
                   "saved these answers. "},
        NoticeCase{"current_too_short", R"(["14.5", "23F79", []])", R"(["14.5", "23F79"])",
                   "Something about this Mac or Tessary’s compatibility data changed since you "
                   "saved these answers. "},
        NoticeCase{"object_without_system", R"({"system": "14.5"})", R"({"other": {}})",
                   "Something about this Mac or Tessary’s compatibility data changed since you "
                   "saved these answers. "},
        NoticeCase{"plain_value", "3", "3",
                   "Something about this Mac or Tessary’s compatibility data changed since you "
                   "saved these answers. "},
        NoticeCase{"version_changed", R"(["14.5", "23F79", ["Intel Iris"]])", R"(["15.0", "23F79", ["Intel Iris"]])",
                   "macOS on this Mac changed from 14.5 to 15.0 since you saved these answers. "},
        NoticeCase{"version_changed_in_object_form",
                   R"({"system": {"osVersion": "13.6", "graphics": []}, "model": "iMac19,1"})",
                   R"(["14.5", "23F79", []])",
                   "macOS on this Mac changed from 13.6 to 14.5 since you saved these answers. "},
        NoticeCase{"build_changed", R"(["14.5", "23F79", ["Intel Iris"]])", R"(["14.5", "23F80", ["Intel Iris"]])",
                   "macOS on this Mac was updated since you saved these answers. "},
        NoticeCase{"build_appeared", R"({"system": {"osVersion": "14.5", "graphics": ["A"]}})",
                   R"({"system": {"osVersion": "14.5", "osBuild": "23F79", "graphics": ["A"]}})",
                   "macOS on this Mac was updated since you saved these answers. "},
        NoticeCase{"version_missing_on_one_side", R"([null, "23F79", ["A"]])", R"(["14.5", "23F79", ["A"]])",
                   "Tessary’s compatibility information was updated since you saved these "
                   "answers. "},
        NoticeCase{"nothing_changed", R"(["14.5", "23F79", ["Intel Iris"], "engine 3"])",
                   R"(["14.5", "23F79", ["Intel Iris"], "engine 4"])",
                   "Tessary’s compatibility information was updated since you saved these "
                   "answers. "},
        NoticeCase{"graphics_changed", R"(["14.5", "23F79", ["Intel Iris"]])",
                   R"(["14.5", "23F79", ["Intel Iris", "AMD Radeon Pro 560"]])",
                   "This Mac’s graphics hardware reads differently since you saved these "
                   "answers. "},
        NoticeCase{"graphics_reordered", R"(["14.5", "23F79", ["A", "B"]])", R"(["14.5", "23F79", ["B", "A"]])",
                   "This Mac’s graphics hardware reads differently since you saved these "
                   "answers. "}),
    CaseName());

TEST(ContextChangeTest, ReadsBothRevisionForms)
{
    using System = ContextChange::System;
    EXPECT_EQ(ContextChange::system(QStringLiteral(R"(["14.5", "23F79", ["Intel Iris"], 7])")),
              (System{QStringLiteral("14.5"), QStringLiteral("23F79"), {QStringLiteral("Intel Iris")}}));
    // Values of the wrong type are dropped one by one: the number 14.5 is no version, null is no
    // build, and a graphics list that includes the number 1 yields nothing, not even its "A". The
    // result is an empty System, which differs from nullopt.
    EXPECT_EQ(ContextChange::system(QStringLiteral(R"([14.5, null, ["A", 1]])")), System{});
    EXPECT_EQ(
        ContextChange::system(QStringLiteral(R"({"system": {"osVersion": "14.5", "graphics": ["A"]}, "key": 1})")),
        (System{QStringLiteral("14.5"), std::nullopt, {QStringLiteral("A")}}));
    EXPECT_EQ(ContextChange::system(QStringLiteral(R"({"system": {}})")), System{});
    // These have no usable system part at all, so the result is nullopt. An array needs its third
    // element, and "system" must be an object.
    for (const char *unreadable : {"", "[1, 2]", R"({"system": []})", "\"text\"", "[1, 2, 3"})
        EXPECT_EQ(ContextChange::system(QString::fromUtf8(unreadable)), std::nullopt) << unreadable;
}

} // namespace
} // namespace corbelan
