#include "design/Callout.h"
#include "design/ThemedLabel.h"

#include <QLayout>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(Callout, WithoutIdentifierTheTitleCarriesTheEmptyOne)
{
    Callout unnamed(Tone::Info, GlyphMark::Info, "Apple still ships security updates", std::nullopt, std::nullopt);
    EXPECT_TRUE(unnamed.titleLabel()->objectName().isEmpty());
    Callout named(Tone::Caution, GlyphMark::Exclamation, "Back up first", QStringLiteral("Time Machine is off."),
                  QStringLiteral("overview-backup-callout"));
    EXPECT_EQ(named.titleLabel()->objectName(), QStringLiteral("overview-backup-callout"));
}

TEST(Callout, TitleOnlyStillGetsItsPaddingAndTone)
{
    Callout bare(Tone::Caution, GlyphMark::Exclamation, "Back up first", std::nullopt, std::nullopt);
    EXPECT_EQ(bare.messageLabel(), nullptr);
    EXPECT_EQ(bare.layout()->contentsMargins(), QMargins(12, 12, 12, 12));
    EXPECT_EQ(bare.tone(), Tone::Caution);
}

TEST(Callout, MessageAndActionsFollowTheTitle)
{
    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("callout-actions"));
    Callout full(Tone::Critical, GlyphMark::Cross, "Cannot install", QStringLiteral("This Mac is too old."),
                 std::nullopt, actions);
    ASSERT_NE(full.messageLabel(), nullptr);
    EXPECT_EQ(full.messageLabel()->text(), QStringLiteral("This Mac is too old."));
    EXPECT_EQ(actions->parentWidget(), &full);
    EXPECT_TRUE(full.messageLabel()->wordWrap());
    EXPECT_TRUE(full.titleLabel()->wordWrap());
}

} // namespace
} // namespace corbelan
