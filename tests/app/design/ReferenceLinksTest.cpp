#include "design/ReferenceLinks.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"

#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(ReferenceLinks, ListsEachSourceAsAnExternalLinkInOrder)
{
    QList<QUrl> opened;
    ExternalLink::setOpener([&opened](const QUrl &url) { opened.append(url); });
    ReferenceLinks links({
        {"apple-support", "Apple: macOS compatibility", "https://support.apple.com/en-us/105113"},
        {"insecure", "An old mirror", "http://example.com/notes"},
    });
    links.show();

    const QList<LinkButton *> buttons = links.findChildren<LinkButton *>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->title(), QStringLiteral("Apple: macOS compatibility"));
    EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("Apple: macOS compatibility"));
    EXPECT_TRUE(buttons[0]->isExternal());
    EXPECT_LT(buttons[0]->y(), buttons[1]->y());

    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    ExternalLink::setOpener({});
    ASSERT_EQ(opened.size(), 1) << "the unencrypted address is refused";
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://support.apple.com/en-us/105113")));
}

} // namespace
} // namespace corbelan
