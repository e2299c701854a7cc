/*
 * Presses the share button over a planner whose picker is a test double, and follows the sharing
 * status from opening to cancelled. The planner's factory supplies the picker, whose show records
 * the widget it was anchored to and the events object to answer. Dismissing the open picker
 * reaches its close, which reports through those events that no service was chosen.
 */
#include "views/common/SharePlanButton.h"

#include "app/models/ModelTesting.h"
#include "compat/plan/PlannerLoadResult.h"
#include "compat/plan/PlannerProgressStoring.h"
#include "models/PhoneShareSession.h"
#include "models/PlannerModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Loads a default result and reports every save as not done, so the planner runs without stored
// progress.
class EmptyStore final : public PlannerProgressStoring
{
public:
    PlannerLoadResult load(const PlannerContext &) const override { return {}; }
    bool save(const PlannerProgress &, const PlannerContext &) override { return false; }
};

// Remembers where it was anchored and closes when asked.
class AnchorPicker final : public SharePicking
{
public:
    // The test has no handle on the picker that the factory hands over, so the anchor is written
    // to a variable of the caller, which must still exist when show runs.
    explicit AnchorPicker(QWidget **anchor)
        : m_anchor(anchor)
    {
    }
    void show(const QString &, QWidget *anchor, SharePickerEvents &events) override
    {
        *m_anchor = anchor;
        // Not owned; close dereferences it, so show must have run first and the events object must
        // still be alive.
        m_events = &events;
    }
    void close() override { m_events->serviceChosen(std::nullopt); }

private:
    QWidget **m_anchor;
    SharePickerEvents *m_events = nullptr;
};

TEST(SharePlanButton, OpensThePickerNextToItselfForItsPlanner)
{
    CompatibilityService engine{testing::engineFolder("planner")};
    const HardwareProfile profile = testing::macProfile("MacBookPro11,4", "12.7");
    PlannerModel planner(engine.assess(profile, 13.0), profile, false, std::make_shared<EmptyStore>(), engine,
                         std::nullopt);
    QWidget *anchor = nullptr;
    // Has to be set before the button is activated, or the double would not be the picker that
    // opens.
    planner.setSharePickerFactory([&anchor] { return std::make_unique<AnchorPicker>(&anchor); });

    SharePlanButton button(&planner);
    EXPECT_EQ(button.objectName(), QStringLiteral("planner-share"));
    EXPECT_EQ(button.title(), QStringLiteral("Save Plan to Phone…"));
    button.activate();

    EXPECT_EQ(anchor, &button);
    EXPECT_EQ(planner.shareStatus(), QStringLiteral("Opening sharing options…"));
    EXPECT_TRUE(PhoneShareSession::dismissOpenPicker());
    // No event loop runs here, so deletions deferred by the dismissal are carried out by hand
    // before the status is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(planner.shareStatus(), QString::fromUtf8(PhoneShareSession::kCancelledMessage));
}

} // namespace
} // namespace corbelan
