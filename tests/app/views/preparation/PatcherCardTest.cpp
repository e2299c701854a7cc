/*
 * Checks what the patcher card says about a download, first as plain lines and then as widgets.
 * downloadLines chooses the text, the progress and whether a release link belongs there from the
 * offer, the saved record, the download state and the version that state is about. downloadState
 * shows the same choice as a bar, labels and links. The line tests cover the rules without
 * widgets, so the widget test needs just one running and one failed download.
 */
#include "views/preparation/PatcherCard.h"

#include "RecoveryTesting.h"
#include "app/models/PreflightTesting.h"

#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "views/common/Formats.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan {
namespace {

using namespace testing;
using State = PatcherDownloader::State;

// Reduces the facts to their texts in order, so comparing with a list also checks that no extra
// line was added.
QStringList texts(const PatcherCard::Lines &lines)
{
    QStringList out;
    for (const Fact &fact : lines.facts)
        out << fact.text;
    return out;
}

PatcherDownloadRecord savedRecord()
{
    PatcherDownloadRecord record;
    record.version = QStringLiteral("2.4.1");
    record.path = QStringLiteral("/home/me/Downloads/OpenCore-Patcher-2.4.1.pkg");
    // Lies one hour before the fixed time that the tests pass as now, so the result does not
    // depend on the clock.
    record.verifiedAt = kRecoveryNow.addSecs(-3600);
    return record;
}

TEST(PatcherCardLines, ChoiceByStateAndVersion)
{
    const PatcherDownloadOffer offer = patcherOffer();
    const QString about = QStringLiteral("About 912.5 MB from Dortania’s GitHub. Tessary checks the size, SHA-256 and "
                                         "Dortania’s signature before saving it, and never installs it for you.");
    // Built with the card's own date formatter and the same reference time, so the expected text
    // follows the locale instead of fixing one date style.
    const QString savedLine = QStringLiteral("Downloaded and verified ")
                              + Formats::dateTime(savedRecord().verifiedAt, kRecoveryNow)
                              + QStringLiteral(": OpenCore-Patcher-2.4.1.pkg. SHA-256 and Dortania’s signature match.");
    // The state counts only when its version is the offer's: a download of 2.5.0, or one without a
    // version, leaves the general text. A matching failure hides the saved copy and is the one
    // case with a release link. A finished download without a saved record also falls back to the
    // general text, because the record and not the state proves that a file was kept.
    const struct
    {
        const char *name;
        State state;
        std::optional<QString> version;
        bool saved;
        QStringList expected;
        bool link;
    } cases[] = {
        {"another version downloads", State::downloading(1, 2), QStringLiteral("2.5.0"), false, {about}, false},
        {"no version", State::downloading(1, 2), std::nullopt, false, {about}, false},
        {"finished without a saved record", State::finished({}, {}), QStringLiteral("2.4.1"), false, {about}, false},
        {"saved", State(), std::nullopt, true, {savedLine}, false},
        {"verifying",
         State::verifying(),
         QStringLiteral("2.4.1"),
         false,
         {QStringLiteral("Checking size, SHA-256 and Dortania’s signature…")},
         false},
        {"failed wins over a saved copy",
         State::failed(QStringLiteral("The signature did not match.")),
         QStringLiteral("2.4.1"),
         true,
         {QStringLiteral("The signature did not match.")},
         true},
        {"cancelled",
         State::cancelled(),
         QStringLiteral("2.4.1"),
         false,
         {QStringLiteral("Download cancelled. Nothing was saved.")},
         false},
    };
    for (const auto &c : cases) {
        const PatcherCard::Lines lines = PatcherCard::downloadLines(
            offer, c.saved ? std::optional(savedRecord()) : std::nullopt, c.state, c.version, kRecoveryNow);
        EXPECT_EQ(texts(lines), c.expected) << c.name;
        EXPECT_EQ(lines.releasePageLink, c.link) << c.name;
        // Holds for the downloading rows too, since their versions do not match the offer.
        EXPECT_FALSE(lines.progress) << c.name;
    }
}

TEST(PatcherCardLines, ProgressReadsWholePercent)
{
    const PatcherDownloadOffer offer = patcherOffer();
    const auto version = std::optional<QString>(QStringLiteral("2.4.1"));
    PatcherCard::Lines half =
        PatcherCard::downloadLines(offer, std::nullopt, State::downloading(5'000'000, 10'000'000), version);
    ASSERT_TRUE(half.progress);
    EXPECT_EQ(half.progress->spoken, QStringLiteral("50 percent"));
    EXPECT_EQ(texts(half), QStringList{"Downloading 5 MB of 10 MB from Dortania’s GitHub…"});
    EXPECT_TRUE(half.facts[0].secondary);

    // A total of 0 is raised to 1 so that the share can be computed: 700 of 1 gives 70000 percent,
    // with no upper limit applied. The text line keeps the reported 0.
    const PatcherCard::Lines unknown =
        PatcherCard::downloadLines(offer, std::nullopt, State::downloading(700, 0), version);
    EXPECT_EQ(unknown.progress->total, 1);
    EXPECT_EQ(unknown.progress->spoken, QStringLiteral("70000 percent"));
    // The expected size is written as reported, also when it is 0.
    EXPECT_EQ(texts(unknown), QStringList{QStringLiteral("Downloading ") + Formats::bytes(700) + QStringLiteral(" of ")
                                          + Formats::bytes(0) + QStringLiteral(" from Dortania’s GitHub…")});
    // The percentage is cut and not rounded: 1999 of 10000 is 19.99 percent and is spoken as 19.
    EXPECT_EQ(
        PatcherCard::downloadLines(offer, std::nullopt, State::downloading(1999, 10'000), version).progress->spoken,
        QStringLiteral("19 percent"));
}

TEST(PatcherCardWidget, BarAndReleasePageLink)
{
    const PatcherDownloadOffer offer = patcherOffer();
    // Declared before the widgets that receive it, so it is destroyed after them.
    IdleController live;
    std::unique_ptr<QWidget> lines(PatcherCard::downloadState(
        offer, std::nullopt, State::downloading(5'000'000, 10'000'000), QStringLiteral("2.4.1"), live, nullptr));
    auto *bar = lines->findChild<DeterminateProgress *>(QStringLiteral("patcher-progress"));
    ASSERT_TRUE(bar);
    // The bar counts in its own fixed number of steps and not in bytes, so half of the download is
    // half of kSteps whatever the file size.
    EXPECT_EQ(bar->value(), DeterminateProgress::kSteps / 2);
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Downloading OpenCore Legacy Patcher"));
    EXPECT_EQ(bar->accessibleDescription(), QStringLiteral("50 percent"));
    EXPECT_LE(bar->maximumWidth(), 360);

    QStringList opened;
    ExternalLink::setOpener([&](const QUrl &url) { opened << url.toString(); });
    // Deletes the first set of lines, and bar with it. The failed state brings the release link
    // that is pressed next.
    lines.reset(PatcherCard::downloadState(offer, std::nullopt, State::failed(QStringLiteral("Failed.")),
                                           QStringLiteral("2.4.1"), live, nullptr));
    lines->findChild<LinkButton *>(QStringLiteral("patcher-release-page"))->activate();
    // Removes the opener before the list it refers to goes out of scope.
    ExternalLink::setOpener({});
    EXPECT_EQ(opened, QStringList{offer.releasePage});
}

} // namespace
} // namespace corbelan
