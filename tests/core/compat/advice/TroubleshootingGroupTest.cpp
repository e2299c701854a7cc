/*
 * Checks how a flat list of troubleshooting topics is sorted into titled sections. The helpers
 * topic and group build the input and the expected sections, and a row compares the whole result,
 * including the order of the sections and of the topics inside them.
 */
#include "compat/advice/TroubleshootingGroup.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// Only id and title are set. The title matters in the rows with repeated ids, where it shows which
// of the two topics was kept.
TroubleshootingAdvice topic(const char *id, const char *title = "Topic")
{
    TroubleshootingAdvice advice;
    advice.id = QString::fromLatin1(id);
    advice.title = QString::fromLatin1(title);
    return advice;
}

struct GroupCase
{
    const char *name;
    QList<TroubleshootingAdvice> topics;
    QList<TroubleshootingGroup> expected;
};

class GroupsTest : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(GroupsTest, SortsTopicsIntoTheFixedSections)
{
    EXPECT_EQ(TroubleshootingGroup::groups(GetParam().topics), GetParam().expected);
}

TroubleshootingGroup group(const char *id, const char *title, QList<TroubleshootingAdvice> topics)
{
    return {QString::fromLatin1(id), QString::fromLatin1(title), std::move(topics)};
}

// Empty sections are left out, and known topics follow the section's order, so usb precedes boot
// although boot was passed first. When a known id repeats, the first topic wins and the second is
// not moved to “other”. Unknown ids, among them “Wifi” with a capital, keep their input order and
// their duplicates.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupsTest,
    ::testing::Values(GroupCase{"no_topics", {}, {}},
                      GroupCase{"layout_order_not_input_order",
                                {topic("wifi"), topic("usb"), topic("custom")},
                                {group("installer", "Installer and startup", {topic("usb")}),
                                 group("after", "After installation", {topic("wifi")}),
                                 group("other", "Other problems", {topic("custom")})}},
                      GroupCase{"every_section_in_topic_id_order",
                                {topic("ota"), topic("freeze"), topic("boot"), topic("input"), topic("backup"),
                                 topic("graphics"), topic("usb"), topic("wifi")},
                                {group("before", "Before upgrading", {topic("backup")}),
                                 group("installer", "Installer and startup", {topic("usb"), topic("boot")}),
                                 group("during", "Problems during installation", {topic("freeze")}),
                                 group("after", "After installation",
                                       {topic("wifi"), topic("graphics"), topic("input"), topic("ota")})}},
                      GroupCase{"second_topic_of_an_id_listed_nowhere",
                                {topic("backup", "First"), topic("backup", "Second")},
                                {group("before", "Before upgrading", {topic("backup", "First")})}},
                      GroupCase{"unknown_ids_keep_input_order",
                                {topic("zeta"), topic("Wifi"), topic("alpha"), topic("zeta", "Again")},
                                {group("other", "Other problems",
                                       {topic("zeta"), topic("Wifi"), topic("alpha"), topic("zeta", "Again")})}}),
    CaseName());

} // namespace
