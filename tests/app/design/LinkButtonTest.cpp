#include "DesignTesting.h"

#include "design/LinkButton.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

TEST(LinkButton, ExternalLinksShowTheArrowAndTheBrowserHint)
{
    LinkButton external("Apple’s upgrade guide", LinkButton::Kind::External, std::nullopt, [] {});
    EXPECT_EQ(external.displayedText(), QStringLiteral("Apple’s upgrade guide ↗"));
    EXPECT_EQ(external.objectName(), QStringLiteral("Apple’s upgrade guide"))
        << "the title stands in for an identifier";
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&external);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_EQ(accessible->text(QAccessible::Description),
              QStringLiteral("Opens in your web browser. Requires internet."));

    LinkButton internal("Evidence & Sources", LinkButton::Kind::Command, "overview-evidence-link", [] {});
    EXPECT_EQ(internal.displayedText(), QStringLiteral("Evidence & Sources"));
    EXPECT_EQ(internal.objectName(), QStringLiteral("overview-evidence-link"));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&internal)->text(QAccessible::Description).isEmpty());
}

TEST(LinkButton, LongTitlesWrapInsteadOfBeingCut)
{
    LinkButton link("Read the patcher project’s notes on graphics acceleration before updating",
                    LinkButton::Kind::Command, std::nullopt, [] {});
    const int oneLine = link.heightForWidth(link.sizeHint().width());
    EXPECT_GT(link.heightForWidth(link.sizeHint().width() / 3), 2 * oneLine);
}

TEST(LinkButton, DisabledLinksFadeToSecondaryText)
{
    AppearanceScope light(AppearancePreference::Light);
    QWidget window;
    auto *link = new LinkButton(
        "██████", LinkButton::Kind::Command, std::nullopt, [] {}, &window);
    link->resize(link->sizeHint());
    window.show();
    link->setEnabled(false);
    const QImage image = rendered(*link);
    // Inside the block characters: the secondary text colour at half opacity over the window.
    const QColor background = window.palette().color(QPalette::Window);
    EXPECT_TRUE(
        colorNear(image.pixelColor(image.width() / 2, image.height() / 2), over(0x485A73, 0.5, background.rgb())));
}

TEST(LinkButton, ClickRunsTheAction)
{
    int clicks = 0;
    LinkButton link("Open", LinkButton::Kind::Command, std::nullopt, [&clicks] { ++clicks; });
    link.resize(link.sizeHint());
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace corbelan::testing
