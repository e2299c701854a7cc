#include "design/Callout.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>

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

// Wrapping text among the actions gets the whole width of the text column and the height it
// needs there; a row of buttons keeps its natural width.
TEST(Callout, WrappingActionsTakeTheColumnsWidth)
{
    auto *actions = new QWidget;
    auto *lines = new QVBoxLayout(actions);
    lines->setContentsMargins(0, 0, 0, 0);
    auto *hint = new ThemedLabel(QStringLiteral("What you can do: empty the Trash and remove large files you no longer "
                                                "need, then check again once the disk has room to spare."),
                                 Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On);
    lines->addWidget(hint);
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QWidget);
    buttons->setFixedSize(120, 20);
    Callout callout(Tone::Caution, GlyphMark::Exclamation, "Startup disk is nearly full", QStringLiteral("21 GB left."),
                    std::nullopt, actions);
    Callout withButtons(Tone::Info, GlyphMark::Info, "Back up first", std::nullopt, std::nullopt, buttons);
    for (Callout *each : {&callout, &withButtons}) {
        each->resize(520, each->heightForWidth(520));
        each->show();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(hint->width(), callout.messageLabel()->width());
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    EXPECT_EQ(buttons->width(), 120);
}

} // namespace
} // namespace corbelan
