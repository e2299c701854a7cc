#include "views/overview/VerdictPanel.h"

#include "CaseName.h"
#include "LocaleScope.h"
#include "design/LinkButton.h"
#include "design/SurfacePanel.h"
#include "design/ThemedLabel.h"
#include "views/overview/TwoToneLabel.h"

#include "app/LayoutChecks.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

CompatibilityAssessment assessment(const QString &status, std::optional<double> currentOs,
                                   std::optional<double> targetMajor)
{
    CompatibilityAssessment made;
    made.status = status;
    made.heading = QStringLiteral("The engine's heading");
    made.summary = QStringLiteral("The engine's summary.");
    made.assessmentScope = QStringLiteral("reported-hardware");
    made.identityStatus = QStringLiteral("reported");
    made.currentOSStatus = QStringLiteral("known");
    made.currentOs = currentOs;
    made.targetMajor = targetMajor;
    made.targetName = QStringLiteral("Ventura");
    return made;
}

CompatibilityAssessment withPatcher(CompatibilityAssessment made, const QString &route)
{
    made.route = route;
    made.compatibility = CompatibilityRecord{};
    return made;
}

VerdictPanel::Context detected()
{
    VerdictPanel::Context context;
    context.profile = HardwareProfile{};
    context.profile->osVersion = QStringLiteral("13.6");
    return context;
}

QString labelText(const QWidget &panel, const QString &name)
{
    if (const auto *twoTone = panel.findChild<TwoToneLabel *>(name))
        return twoTone->plainText();
    if (const auto *label = panel.findChild<QLabel *>(name))
        return label->text();
    if (const auto *link = panel.findChild<LinkButton *>(name))
        return link->title();
    return QStringLiteral("<none>");
}

TEST(VerdictPanel, RunningTheExperimentalTargetSaysSoInAnInfoPanel)
{
    const CompatibilityAssessment running = withPatcher(assessment("experimental", 13, 13), "oclp-stable");
    VerdictPanel panel(running, detected(), {});

    EXPECT_EQ(labelText(panel, "verdict-heading"), "macOS Ventura is already running");
    EXPECT_TRUE(labelText(panel, "compatibility-summary").startsWith("Check whether Wi-Fi, graphics"));
    EXPECT_EQ(VerdictPanel::panelTone(running), Tone::Info);
    const auto *surface = panel.findChild<SurfacePanel *>();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->tone(), Tone::Info);
    // The label keeps the verdict's caution.
    const auto *label = panel.findChild<ThemedLabel *>(QStringLiteral("verdict-label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->color(), Theme::Color::tone(Tone::Caution));
    EXPECT_NE(panel.findChild<QWidget *>(QStringLiteral("overview-installed")), nullptr);
}

struct InstalledBlockCase
{
    const char *name;
    const char *status;
    bool manual;
    bool profile;
    bool shown;
};

void PrintTo(const InstalledBlockCase &blockCase, std::ostream *out)
{
    *out << blockCase.name;
}

class InstalledBlockInVerdict : public ::testing::TestWithParam<InstalledBlockCase>
{
};

TEST_P(InstalledBlockInVerdict, OnlyForTheRunningReleaseOfThisMac)
{
    const InstalledBlockCase &blockCase = GetParam();
    VerdictPanel::Context context = detected();
    context.manual = blockCase.manual;
    if (!blockCase.profile)
        context.profile.reset();
    VerdictPanel panel(assessment(blockCase.status, 13, 13), context, {});
    EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("overview-installed")) != nullptr, blockCase.shown);
    EXPECT_EQ(labelText(panel, "verdict-heading"), "The engine's heading");
}

INSTANTIATE_TEST_SUITE_P(Overview, InstalledBlockInVerdict,
                         ::testing::Values(InstalledBlockCase{"official", "official", false, true, true},
                                           InstalledBlockCase{"downgrade", "downgrade", false, true, false},
                                           InstalledBlockCase{"manual", "official", true, true, false},
                                           InstalledBlockCase{"noProfile", "official", false, false, false}),
                         CaseName());

struct SecurityCase
{
    const char *name;
    std::optional<QString> route;
    bool record;
    const char *status;
    std::optional<QString> batch;
    std::optional<QString> lastListed;
    std::optional<QString> date;
    std::optional<QString> message;
};

void PrintTo(const SecurityCase &securityCase, std::ostream *out)
{
    *out << securityCase.name;
}

class SecurityLine : public ::testing::TestWithParam<SecurityCase>
{
};

TEST_P(SecurityLine, ShownForApplesRouteWithAKnownStanding)
{
    const SecurityCase &securityCase = GetParam();
    testing::LocaleScope locale("en_US");
    CompatibilityAssessment made = assessment("official", 13, 14);
    made.targetName = QStringLiteral("Sonoma");
    made.route = securityCase.route;
    if (securityCase.record) {
        made.compatibility = CompatibilityRecord{};
        SecurityUpdateStatus &security = made.compatibility->apple.security;
        security.status = QString::fromUtf8(securityCase.status);
        security.batch = securityCase.batch;
        security.lastListed = securityCase.lastListed;
        security.date = securityCase.date;
    }
    EXPECT_EQ(VerdictPanel::securityMessage(made), securityCase.message);

    VerdictPanel panel(made, detected(), {});
    const QString shown = labelText(panel, "security-status");
    if (securityCase.message)
        EXPECT_EQ(shown, QStringLiteral("Security updates: ") + *securityCase.message);
    else
        EXPECT_EQ(shown, "<none>");
}

INSTANTIATE_TEST_SUITE_P(
    Overview, SecurityLine,
    ::testing::Values(
        SecurityCase{"inLatestBatch", "apple", true, "in-latest-batch", "March 2026", std::nullopt, std::nullopt,
                     QStringLiteral("Included in Apple’s March 2026 releases")},
        SecurityCase{"notInLatestWithNothingKnown", "apple", true, "not-in-latest-batch", std::nullopt, std::nullopt,
                     std::nullopt, QStringLiteral("Not in Apple’s latest releases. Last listed for Sonoma: unknown")},
        SecurityCase{"notInLatestWithDate", "apple", true, "not-in-latest-batch", "March 2026", "macOS 14.7.4",
                     "2025-02-10",
                     QStringLiteral("Not in Apple’s March 2026 releases. Last listed for Sonoma: macOS 14.7.4, "
                                    "Feb 10, 2025")},
        SecurityCase{"patcherRoute", "oclp-stable", true, "in-latest-batch", std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt},
        SecurityCase{"noRecord", "apple", false, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        SecurityCase{"unknownStanding", "apple", true, "unlisted", std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt}),
    CaseName());

TEST(VerdictPanel, EvidenceLinkAsksWhyOnlyWhenThereIsNoVerdictToFollow)
{
    int evidence = 0;
    VerdictPanel::Actions actions;
    actions.showEvidence = [&evidence] { ++evidence; };

    VerdictPanel blocked(assessment("blocked", 13, 15), detected(), actions);
    EXPECT_EQ(labelText(blocked, "secondary-evidence"), "Why?");
    VerdictPanel insufficient(assessment("whatever", 13, 15), detected(), actions);
    EXPECT_EQ(labelText(insufficient, "secondary-evidence"), "Why?");
    VerdictPanel supported(assessment("official", 13, 15), detected(), actions);
    EXPECT_EQ(labelText(supported, "secondary-evidence"), "Details and sources");

    supported.findChild<LinkButton *>(QStringLiteral("secondary-evidence"))->activate();
    EXPECT_EQ(evidence, 1);
}

struct PatcherLineCase
{
    const char *name;
    bool offer;
    bool manual;
    bool installed;
    bool saved;
    bool downloading;
    const char *shown; // identifier of the line, or "" for none
};

void PrintTo(const PatcherLineCase &lineCase, std::ostream *out)
{
    *out << lineCase.name;
}

class PatcherLine : public ::testing::TestWithParam<PatcherLineCase>
{
};

TEST_P(PatcherLine, FirstKnownStateOfThePackageShows)
{
    const PatcherLineCase &lineCase = GetParam();
    CompatibilityAssessment made = withPatcher(assessment("experimental", 12, 14), "oclp-stable");
    if (lineCase.offer) {
        made.compatibility->oclp.download = PatcherDownloadOffer{};
        made.compatibility->oclp.download->version = QStringLiteral("2.4.1");
    }
    VerdictPanel::Context context = detected();
    context.manual = lineCase.manual;
    if (lineCase.installed) {
        context.patcher.patcher = PatcherStatus{};
        context.patcher.patcher->appVersion = QStringLiteral("2.4.1");
    }
    context.patcher.savedDownload = lineCase.saved;
    context.patcher.downloading = lineCase.downloading;
    VerdictPanel panel(made, context, {});

    const QStringList lines{"overview-patcher-installed", "overview-patcher-saved", "overview-patcher-progress"};
    for (const QString &line : lines)
        EXPECT_EQ(panel.findChild<QWidget *>(line) != nullptr, line == QLatin1String(lineCase.shown))
            << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Overview, PatcherLine,
    ::testing::Values(PatcherLineCase{"installedWins", true, false, true, true, true, "overview-patcher-installed"},
                      PatcherLineCase{"manualShowsTheSavedPackage", true, true, true, true, false,
                                      "overview-patcher-saved"},
                      PatcherLineCase{"downloading", true, false, false, false, true, "overview-patcher-progress"},
                      PatcherLineCase{"nothingKnown", true, false, false, false, false, ""},
                      PatcherLineCase{"noOfferNoLine", false, false, false, false, true, ""}),
    CaseName());

TEST(VerdictPanel, DownloadLineNamesTheVersionAndOpensPreparation)
{
    CompatibilityAssessment made = withPatcher(assessment("experimental", 12, 14), "oclp-stable");
    made.compatibility->oclp.download = PatcherDownloadOffer{};
    made.compatibility->oclp.download->version = QStringLiteral("2.4.1");
    VerdictPanel::Context context = detected();
    context.patcher.downloading = true;
    int preparation = 0;
    VerdictPanel::Actions actions;
    actions.showPreparation = [&preparation] { ++preparation; };
    VerdictPanel panel(made, context, actions);

    EXPECT_EQ(labelText(panel, "overview-patcher-progress"),
              "Downloading OpenCore Legacy Patcher 2.4.1… (Preparation)");
    panel.findChild<LinkButton *>(QStringLiteral("overview-patcher-progress"))->activate();
    EXPECT_EQ(preparation, 1);
}

CompatibilityFinding finding(const QString &id, const QString &severity)
{
    return {id, severity, QStringLiteral("Title ") + id, QStringLiteral("Detail of ") + id + QStringLiteral("."), {}};
}

struct FindingsCase
{
    const char *name;
    int count;
    int rows;
    const char *remaining; // "" for none
};

void PrintTo(const FindingsCase &findingsCase, std::ostream *out)
{
    *out << findingsCase.name;
}

class KeyFindings : public ::testing::TestWithParam<FindingsCase>
{
};

TEST_P(KeyFindings, AtMostThreeWithACountOfTheRest)
{
    const FindingsCase &findingsCase = GetParam();
    CompatibilityAssessment made = withPatcher(assessment("experimental", 12, 14), "oclp-stable");
    // Checks are never key findings.
    made.compatibility->oclp.findings.append(finding(QStringLiteral("check-first"), QStringLiteral("check")));
    for (int index = 0; index < findingsCase.count; ++index)
        made.compatibility->oclp.findings.append(
            finding(QStringLiteral("f%1").arg(index), QStringLiteral("limitation")));
    VerdictPanel panel(made, detected(), {});

    int rows = 0;
    for (int index = 0; index < findingsCase.count; ++index)
        rows += panel.findChild<QWidget *>(QStringLiteral("finding-f%1").arg(index)) ? 1 : 0;
    EXPECT_EQ(rows, findingsCase.rows);
    EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("finding-check-first")), nullptr);

    bool captioned = false;
    bool counted = false;
    for (const QLabel *label : panel.findChildren<QLabel *>()) {
        captioned = captioned || label->text() == QLatin1String("WHAT TO KNOW");
        counted = counted || label->text() == QLatin1String(findingsCase.remaining);
    }
    EXPECT_EQ(captioned, findingsCase.rows > 0);
    EXPECT_EQ(counted, *findingsCase.remaining != '\0');
}

INSTANTIATE_TEST_SUITE_P(Overview, KeyFindings,
                         ::testing::Values(FindingsCase{"none", 0, 0, ""}, FindingsCase{"three", 3, 3, ""},
                                           FindingsCase{"four", 4, 3, "1 more limitation in Details and sources."},
                                           FindingsCase{"six", 6, 3, "3 more limitations in Details and sources."}),
                         CaseName());

TEST(KeyFindingRow, MarkerFollowsTheSeverity)
{
    CompatibilityAssessment made = withPatcher(assessment("experimental", 12, 14), "oclp-stable");
    made.compatibility->oclp.findings = {finding("blocks", "blocker"), finding("needs", "requirement"),
                                         finding("limits", "limitation")};
    VerdictPanel panel(made, detected(), {});
    const DynamicColor caution = Theme::Color::tone(Tone::Caution);
    const struct
    {
        const char *id;
        const char *marker;
        DynamicColor color;
    } rows[] = {{"blocks", "✕", caution}, {"needs", "!", caution}, {"limits", "•", Theme::Color::secondaryText}};
    for (const auto &row : rows) {
        QWidget *line = panel.findChild<QWidget *>(QStringLiteral("finding-") + QLatin1String(row.id));
        ASSERT_NE(line, nullptr) << row.id;
        EXPECT_EQ(line->accessibleName(), QStringLiteral("Title %1. Detail of %1.").arg(QLatin1String(row.id)));
        const auto *marker = line->findChild<ThemedLabel *>(QStringLiteral("finding-marker"));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->text(), QString::fromUtf8(row.marker)) << row.id;
        EXPECT_EQ(marker->color(), row.color) << row.id;
    }
    // Another severity gets a bullet in the verdict's colour.
    made.compatibility->oclp.findings = {finding("odd", "advice")};
    VerdictPanel other(made, detected(), {});
    const auto *marker = other.findChild<ThemedLabel *>(QStringLiteral("finding-marker"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->text(), "•");
    EXPECT_EQ(marker->color(), caution);
}

// The panel grows with its text: at every width a long heading and summary wrap onto more lines
// and every line keeps the room it needs, descenders included.
TEST(VerdictPanel, GrowsWithItsWrappedText)
{
    CompatibilityAssessment wordy = withPatcher(assessment("experimental", 11, 15), "oclp-stable");
    wordy.heading =
        QStringLiteral("macOS Sequoia needs OpenCore Legacy Patcher and a good deal of patience, typography");
    wordy.summary = QStringLiteral(
        "The newest version Apple supports on MacBook Pro (Retina, 15-inch, Late 2013) is macOS Big Sur. Sequoia "
        "runs on it only through OpenCore Legacy Patcher, which replaces drivers Apple removed; plan for a recovery "
        "path and keep a backup you have tested.");
    for (int width = 320; width <= 1000; width += 40) {
        SCOPED_TRACE(width);
        QWidget holder;
        auto *layout = new QVBoxLayout(&holder);
        auto *panel = new VerdictPanel(wordy, detected(), {}, &holder);
        layout->addWidget(panel);
        layout->addStretch(1);
        holder.resize(width, 1200);
        holder.show();
        testing::layOut(holder);
        EXPECT_EQ(testing::clippedLabelTexts(holder), "");
        const auto *summary = panel->findChild<QLabel *>(QStringLiteral("compatibility-summary"));
        ASSERT_NE(summary, nullptr);
        EXPECT_GE(summary->height(), summary->heightForWidth(summary->width()));
        // The summary's lines sit inside the panel, not under its lower edge.
        EXPECT_LE(summary->mapTo(panel, QPoint(0, summary->height())).y(), panel->height());
    }
}

} // namespace
} // namespace corbelan
