/*
 * Builds the handoff widget from a table of model and path combinations and compares its texts,
 * object names and status chip with what each row expects. The heading, names and chip are the
 * same for every row, so only the sentence and the steps come from the table. A separate test
 * covers the placement of a caller's own action widget.
 */
#include "views/common/OpenCoreHandoff.h"
#include "design/StatusChip.h"
#include "design/ThemedLabel.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

struct HandoffCase
{
    const char *description;
    // No value and an empty string are different inputs: without a value the steps say
    // "destination model", while an empty string is inserted as it stands.
    std::optional<QString> modelID;
    bool externalUSBOnly;
    QString sentence;
    QString steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HandoffCase. It makes a failing row print its description instead of its raw bytes.
void PrintTo(const HandoffCase &handoffCase, std::ostream *out)
{
    *out << handoffCase.description;
}

const QString kGeneralSentence =
    QStringLiteral("Use a working internal OpenCore path or set up the destination USB’s EFI.");
const QString kExternalSentence = QStringLiteral("Install OpenCore on the external physical USB’s EFI. A portable "
                                                 "OpenCore Legacy Patcher package is separate from the bootloader.");

class OpenCoreHandoffTexts : public ::testing::TestWithParam<HandoffCase>
{
};

TEST_P(OpenCoreHandoffTexts, NameTheModelAndThePath)
{
    const HandoffCase &handoffCase = GetParam();
    OpenCoreHandoff handoff(handoffCase.modelID, "usb-guide-boot-readiness", handoffCase.externalUSBOnly);
    EXPECT_EQ(handoff.headingLabel()->text(), QStringLiteral("OpenCore not confirmed"));
    EXPECT_EQ(handoff.sentenceLabel()->text(), handoffCase.sentence);
    EXPECT_EQ(handoff.stepsLabel()->text(), handoffCase.steps);
    EXPECT_EQ(handoff.headingLabel()->objectName(), QStringLiteral("usb-guide-boot-readiness"));
    // The steps label's name is the name passed in plus "-steps".
    EXPECT_EQ(handoff.stepsLabel()->objectName(), QStringLiteral("usb-guide-boot-readiness-steps"));
    EXPECT_EQ(handoff.chip()->title(), QStringLiteral("Not verified"));
    EXPECT_EQ(handoff.chip()->tone(), Tone::Caution);
}

// The last row passes an engaged optional holding an empty string, hence the two spaces in a row
// after "Select" in its expected steps.
INSTANTIATE_TEST_SUITE_P(
    DesignSystem, OpenCoreHandoffTexts,
    ::testing::Values(
        HandoffCase{"no model, general case", std::nullopt, false, kGeneralSentence,
                    QStringLiteral("Select destination model → Build and Install OpenCore → choose intended EFI")},
        HandoffCase{
            "model on an external USB", QStringLiteral("MacBookPro11,5"), true, kExternalSentence,
            QStringLiteral(
                "Select MacBookPro11,5 in OpenCore Legacy Patcher’s Settings → Build and Install OpenCore → Install to "
                "Disk → external USB physical disk → its EFI partition")},
        HandoffCase{"an empty model is not replaced", QString(), false, kGeneralSentence,
                    QStringLiteral("Select  → Build and Install OpenCore → choose intended EFI")}));

TEST(OpenCoreHandoff, ActionsComeLast)
{
    // Created without a parent because the handoff adopts it; the handoff lives on the stack and
    // deletes it as its child, so the test must not.
    auto *actions = new QWidget;
    OpenCoreHandoff handoff(std::nullopt, "handoff", false, actions);
    EXPECT_EQ(actions->parentWidget(), &handoff);
    // Labels that wrap need the height for this exact width, and showing the widget applies the
    // layout, so the positions read below are settled.
    handoff.resize(500, handoff.heightForWidth(500));
    handoff.show();
    EXPECT_GT(actions->y(), handoff.stepsLabel()->geometry().bottom());
}

} // namespace
} // namespace corbelan
