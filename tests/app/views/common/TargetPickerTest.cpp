/*
 * Reads the entries of a TargetPicker built on a running AppModel, to check which release carries
 * a note after the dash and how a choice passes between menu and model. The model is started and,
 * where needed, changed first; the picker is then built on it, and deliver() runs before the menu
 * is read. Later changes go through settle(), so the checks see the finished assessment.
 */
#include "views/common/TargetPicker.h"

#include "app/views/overview/OverviewTesting.h"
#include "models/AppModel.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

QStringList items(const TargetPicker &picker)
{
    QStringList texts;
    for (int index = 0; index < picker.menu()->count(); ++index)
        texts << picker.menu()->itemText(index);
    return texts;
}

// The picker over the app model and the shipped catalog, for this Mac (a MacBook Pro on Big Sur)
// or for the same model entered by hand with Monterey.
TEST(TargetPicker, MarksTheReleaseTheMacRunsAsItsContextSays)
{
    struct Row
    {
        const char *name;
        TargetPicker::Context context;
        bool manual;
        QString marked;
    };
    const Row rows[] = {
        {"assessing this Mac", TargetPicker::Context::Assessment, false, QStringLiteral("macOS Big Sur — installed")},
        {"assessing a Mac entered by hand", TargetPicker::Context::Assessment, true,
         QStringLiteral("macOS Monterey — installed")},
        {"an installer for this Mac", TargetPicker::Context::Installer, false,
         QStringLiteral("macOS Big Sur — running on this Mac")},
        {"an installer for a Mac entered by hand", TargetPicker::Context::Installer, true, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, because applyManual() leaves the model in manual mode. It is
        // declared before the picker, so the model outlives the picker that refers to it.
        AppModelHarness harness;
        startShipped(harness, macProfile("MacBookPro11,3", "11.7.10"));
        if (row.manual) {
            // The hand-entered Mac differs from the profile only in its release, 12.7 against
            // 11.7.10, so a mark on Monterey can come only from the draft.
            harness.model->navigation().setDraftModel(QStringLiteral("MacBookPro11,3"));
            harness.model->navigation().setDraftOS(QStringLiteral("12.7"));
            harness.model->applyManual();
            harness.settle();
            ASSERT_TRUE(harness.model->manual());
        }
        TargetPicker picker(*harness.model, row.context);
        deliver();

        const QStringList texts = items(picker);
        ASSERT_EQ(texts.size(), harness.model->releases().size()) << texts.join(QStringLiteral(" | ")).toStdString();
        QStringList marked;
        for (const QString &text : texts) {
            if (text.contains(QStringLiteral(" — ")))
                marked << text;
        }
        // Comparing the whole list also catches a second marked entry, which a search for the
        // expected text would miss.
        EXPECT_EQ(marked, row.marked.isEmpty() ? QStringList() : QStringList{row.marked});
        // An empty list of marks would also fit a menu without Monterey, so its plain entry is
        // looked for.
        if (row.context == TargetPicker::Context::Installer && row.manual) {
            EXPECT_TRUE(texts.contains(QStringLiteral("macOS Monterey")));
        }
        EXPECT_EQ(picker.menu()->accessibleName(), QStringLiteral("macOS version to assess"));
        EXPECT_EQ(picker.menu()->objectName(), QStringLiteral("assessment-target"));
    }
}

// Picking a release assesses it; the menu follows the model's target when it changes elsewhere.
TEST(TargetPicker, PickingAReleaseAssessesItAndTheMenuFollowsTheModel)
{
    AppModelHarness harness;
    startShipped(harness, macProfile("MacBookPro11,3", "11.7.10"));
    TargetPicker picker(*harness.model);
    deliver();
    ASSERT_TRUE(harness.model->target().has_value());
    EXPECT_FALSE(items(picker).contains(QStringLiteral("Choose macOS…"))) << "a target is set";

    // The entries carry the release's major number as a double; findData gives -1 when none
    // matches.
    const int sequoia = picker.menu()->findData(15.0);
    ASSERT_GE(sequoia, 0);
    picker.menu()->setCurrentIndex(sequoia);
    // setCurrentIndex does not send activated, which Qt keeps for a person's choice, so the test
    // sends it.
    emit picker.menu()->activated(sequoia);
    harness.settle();
    EXPECT_EQ(harness.model->target(), 15.0);
    ASSERT_TRUE(harness.model->assessment().has_value());
    EXPECT_EQ(harness.model->assessment()->targetMajor, 15.0);

    harness.model->setTarget(11);
    harness.settle();
    EXPECT_EQ(picker.menu()->currentText(), QStringLiteral("macOS Big Sur — installed"));
}

} // namespace
} // namespace corbelan::testing
