/*
 * Checks how a drive's kit folders are found, sorted, described and ranked, without touching a
 * real disk. A test fills a Listing with folder contents and hands its function to
 * RecoveryKitInspector::kits, together with a callback that plays the checksum verifier. The
 * reports that come back are compared for order, state, missing parts and the model and target
 * read from the folder name. Further tests call the name rules, the name parser, the choice of a
 * preferred kit and the merging of a verification result directly.
 */
#include "kit/RecoveryKitInspector.h"

#include "CaseName.h"
#include "kit/RecoveryKitNaming.h"

#include <QHash>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Outcome = OfflineKitIntegrity::Outcome;

const QString kRoot = QStringLiteral("/media/ana/TESSARY");
// Both folders given this content reach the verifier, so the state they end with comes from the
// verifier's answer and not from a missing part.
const QStringList kWholeKit{QStringLiteral("START HERE.html"), QStringLiteral("Tessary Plan.html"),
                            QStringLiteral("OpenCore-Patcher-2.4.1.pkg"), QStringLiteral("Tessary.app"),
                            QStringLiteral("SHA256SUMS")};

// A listing from a table of folders; a folder not in the table cannot be listed.
struct Listing
{
    // Keys are full folder paths and values are bare entry names. An absent key and an empty list
    // mean different things: the first is a folder that can't be listed, the second a folder with
    // nothing in it.
    QHash<QString, QStringList> folders;
    mutable QStringList asked;

    // The returned lambda holds a pointer to this object, so the Listing must outlive it. Folders
    // inserted after the call are still seen.
    [[nodiscard]] RecoveryKitInspector::ListFunction function() const
    {
        return [this](const QString &folder) -> std::optional<QStringList> {
            asked << folder;
            // QHash::value would return an empty list for an unknown folder and so hide the
            // failure; the iterator lets that case become nullopt.
            const auto found = folders.constFind(folder);
            if (found == folders.cend())
                return std::nullopt;
            return *found;
        };
    }
};

OfflineKitIntegrity integrityOf(Outcome outcome, int files, std::optional<QString> missing = {})
{
    OfflineKitIntegrity integrity;
    integrity.outcome = outcome;
    integrity.fileCount = files;
    integrity.missingFile = std::move(missing);
    return integrity;
}

QStringList namesOf(const QList<RecoveryKitFolderReport> &reports)
{
    QStringList names;
    for (const RecoveryKitFolderReport &report : reports)
        names << report.name;
    return names;
}

// Of 20 kits, numbers 5 to 20 must remain. Plain text order would place 10 before 5, so the digits
// have to be compared as numbers.
TEST(RecoveryKitInspectorTest, KeepsTheLastSixteenKitFoldersInNumericCaseInsensitiveOrder)
{
    Listing listing;
    // None of these four may be reported: a leading dot, a ".." inside the name, a lower-case
    // prefix and an unrelated name.
    QStringList entries{QStringLiteral(".Tessary Recovery Kit 99"), QStringLiteral("Tessary Recovery Kit ..x"),
                        QStringLiteral("tessary recovery kit 50"), QStringLiteral("Photos")};
    for (int number = 1; number <= 20; ++number) {
        // Mixed letter case must not change the order.
        const QString prefix = number % 2 ? QStringLiteral("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – item ")
                                          : QStringLiteral("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – ITEM ");
        // Prepending hands the kits over from 20 down to 1, so the ascending result can't come
        // from the input order.
        entries.prepend(prefix + QString::number(number));
    }
    listing.folders.insert(kRoot, entries);

    const auto reports = RecoveryKitInspector::kits(kRoot, listing.function(), {});
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->size(), 16);
    EXPECT_TRUE(reports->first().name.endsWith(QStringLiteral(" 5")));
    EXPECT_TRUE(reports->last().name.endsWith(QStringLiteral(" 20")));
    // Index 0 must be item 5 and index 15 must be item 20, which shows that the four lowest
    // numbers were the ones dropped.
    for (qsizetype index = 0; index < reports->size(); ++index)
        EXPECT_TRUE(reports->at(index).name.endsWith(QLatin1Char(' ') + QString::number(index + 5)));
    // Every reported folder was unreadable in this listing, and none was verified.
    EXPECT_EQ(reports->first().state, RecoveryKitState::Unreadable);
    EXPECT_EQ(reports->first().path, kRoot + QLatin1Char('/') + reports->first().name);
    // Model and target are read from the folder name alone, as nothing inside the folder could be
    // listed. The word "macOS" is not part of the target.
    EXPECT_EQ(reports->first().modelId, QStringLiteral("iMac20,2"));
    EXPECT_EQ(reports->first().targetName, QStringLiteral("Tahoe"));
}

TEST(RecoveryKitInspectorTest, AnUnlistableDirectoryGivesNothingAndAnEmptyOneNoKits)
{
    Listing listing;
    EXPECT_FALSE(RecoveryKitInspector::kits(kRoot, listing.function(), {}));
    listing.folders.insert(kRoot, {QStringLiteral("Documents")});
    // Comparing an optional with a plain list succeeds if the optional holds a value, so this
    // tells "no kits" apart from "could not be listed".
    EXPECT_EQ(RecoveryKitInspector::kits(kRoot, listing.function(), {}), QList<RecoveryKitFolderReport>());
}

TEST(RecoveryKitInspectorTest, ReportsPartsAndAppliesTheVerification)
{
    const QString complete = QStringLiteral("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-05");
    const QString appOnly = QStringLiteral("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-06");
    const QString legacy = QStringLiteral("Tessary Offline Kit – MacBookPro11,4 – macOS Sonoma – 2024-02-01");
    const QString mismatched = QStringLiteral("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-07");
    Listing listing;
    // The order given here differs from the expected one, where "Offline" sorts ahead of
    // "Recovery" and the dates then run upwards.
    listing.folders.insert(kRoot, {mismatched, legacy, appOnly, complete});
    listing.folders.insert(kRoot + QLatin1Char('/') + complete, kWholeKit);
    listing.folders.insert(kRoot + QLatin1Char('/') + appOnly, {QStringLiteral("Tessary.app")});
    // This folder has neither the app nor a patcher package, yet it counts as complete enough to
    // be passed to the verifier.
    listing.folders.insert(kRoot + QLatin1Char('/') + legacy, {QStringLiteral("READ ME FIRST.txt"),
                                                               QStringLiteral("SHA256SUMS"), QStringLiteral("p.HTML")});
    listing.folders.insert(kRoot + QLatin1Char('/') + mismatched, kWholeKit);
    QStringList verified;
    // The path's ending selects the answer: 01-07 is a mismatch, 02-01 gives no verdict, and the
    // rest are verified with 4 files. The lambda has no declared return type, so its returns must
    // all have the type std::optional<OfflineKitIntegrity>; a bare nullopt would not compile.
    const auto reports = RecoveryKitInspector::kits(kRoot, listing.function(), [&](const QString &folder) {
        verified << folder;
        if (folder.endsWith(QStringLiteral("01-07")))
            return std::optional(integrityOf(Outcome::Mismatch, 2));
        if (folder.endsWith(QStringLiteral("02-01")))
            return std::optional<OfflineKitIntegrity>();
        return std::optional(integrityOf(Outcome::Verified, 4));
    });
    ASSERT_TRUE(reports);
    ASSERT_EQ(namesOf(*reports), (QStringList{legacy, complete, appOnly, mismatched}));

    const RecoveryKitFolderReport &legacyReport = reports->at(0);
    EXPECT_TRUE(legacyReport.isLegacyLayout());
    // An empty optional from the verifier leaves the kit Unverified, which is neither a failure
    // nor Incomplete.
    EXPECT_EQ(legacyReport.state, RecoveryKitState::Unverified);
    EXPECT_TRUE(legacyReport.hasGuide);
    EXPECT_EQ(legacyReport.modelId, QStringLiteral("MacBookPro11,4"));

    // Comparing with a complete report covers its fields in one step; the 4 is the file count that
    // the verifier returned.
    RecoveryKitFolderReport expected = RecoveryKitFolderReport::make(
        complete, kRoot + QLatin1Char('/') + complete, RecoveryKitState::Verified, true, true, true, {}, 4);
    EXPECT_EQ(reports->at(1), expected);

    EXPECT_EQ(reports->at(2).state, RecoveryKitState::Incomplete);
    // The order of these labels is part of the check. The app is present, so it is not listed.
    EXPECT_EQ(reports->at(2).missing, (QStringList{QStringLiteral("checksum list"), QStringLiteral("START HERE guide"),
                                                   QStringLiteral("offline plan")}));
    EXPECT_EQ(reports->at(3).state, RecoveryKitState::FailedVerification);
    EXPECT_EQ(reports->at(3).checkedFiles, 2);
    // The incomplete kit was never verified.
    EXPECT_EQ(verified.size(), 3);
    EXPECT_FALSE(verified.contains(kRoot + QLatin1Char('/') + appOnly));
}

TEST(RecoveryKitNamingTest, RecognisesFolderAndFileNames)
{
    using namespace RecoveryKitNaming;
    EXPECT_TRUE(isKitFolder(QStringLiteral("Tessary Recovery Kit")));
    EXPECT_TRUE(isKitFolder(QStringLiteral("Tessary Offline Kit 2")));
    EXPECT_FALSE(isKitFolder(QStringLiteral("tessary recovery kit")));
    EXPECT_FALSE(isKitFolder(QStringLiteral(".Tessary Recovery Kit")));
    // A ".." or a slash is refused even behind a valid prefix, so an accepted name stays a single
    // path component.
    EXPECT_FALSE(isKitFolder(QStringLiteral("Tessary Recovery Kit..old")));
    EXPECT_FALSE(isKitFolder(QStringLiteral("Tessary Recovery Kit/x")));
    EXPECT_TRUE(isGuide(QStringLiteral("READ ME FIRST.txt")));
    EXPECT_FALSE(isGuide(QStringLiteral("start here.html")));
    // The guide's name is matched with its exact case. In lower case the same name is no longer
    // the guide and counts as a plan, while the real guide is kept out of the plans.
    EXPECT_TRUE(isPlan(QStringLiteral("start here.html")));
    EXPECT_FALSE(isPlan(QStringLiteral("START HERE.html")));
    EXPECT_TRUE(isPatcherPackage(QStringLiteral("OpenCore-Patcher.pkg")));
    EXPECT_FALSE(isPatcherPackage(QStringLiteral("opencore-patcher-2.pkg")));
}

struct ParseCase
{
    const char *name;
    QString folder;
    std::optional<QString> model;
    std::optional<QString> target;
};

class KitNameParseTest : public ::testing::TestWithParam<ParseCase>
{
};

// Two empty optionals compare equal, so a nullopt in the case demands that parse finds no such
// part.
TEST_P(KitNameParseTest, ReadsModelAndTarget)
{
    const auto parts = RecoveryKitFolderReport::parse(GetParam().folder);
    EXPECT_EQ(parts.model, GetParam().model);
    EXPECT_EQ(parts.target, GetParam().target);
}

// The separator may be an en dash or a hyphen with spaces around it; the hyphens within a date
// don't split it. "Tahoe" without "macOS" gives no target but keeps the model, and "Mac" and
// "macOS 15" give neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitNameParseTest,
    ::testing::Values(ParseCase{"writer_name",
                                QStringLiteral("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-05"),
                                QStringLiteral("iMac20,2"), QStringLiteral("Tahoe")},
                      ParseCase{"hyphen",
                                QStringLiteral("Tessary Recovery Kit - MacBookPro11,4 - macOS Big Sur - 2021-01-01"),
                                QStringLiteral("MacBookPro11,4"), QStringLiteral("Big Sur")},
                      ParseCase{"no_macos", QStringLiteral("Tessary Recovery Kit – iMac20,2 – Tahoe – 2026-01-05"),
                                QStringLiteral("iMac20,2"), std::nullopt},
                      ParseCase{"digits_target", QStringLiteral("Tessary Recovery Kit – Mac – macOS 15 – 2026"),
                                std::nullopt, std::nullopt}),
    CaseName());

// The three part flags are true for each kit made here, so kits differ just by name and state. The
// names hold en dashes, hence fromUtf8.
RecoveryKitFolderReport kitFor(const char *name, RecoveryKitState state)
{
    return RecoveryKitFolderReport::make(QString::fromUtf8(name), QStringLiteral("/k/") + QString::fromUtf8(name),
                                         state, true, true, true, {}, 0);
}

TEST(RecoveryKitPreferredTest, PrefersKitsForThisMacThenStateThenTheLaterOne)
{
    const auto tahoeA = kitFor("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – A", RecoveryKitState::Verified);
    const auto tahoeB = kitFor("Tessary Recovery Kit – iMac20,2 – macOS tahoe – B", RecoveryKitState::Verified);
    const auto other = kitFor("Tessary Recovery Kit – iMac19,1 – macOS Tahoe – C", RecoveryKitState::Verified);
    const auto unverified = kitFor("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – D", RecoveryKitState::Unverified);
    const auto unnamed = kitFor("Tessary Recovery Kit", RecoveryKitState::Verified);
    const std::optional<QString> model = QStringLiteral("iMac20,2");
    const std::optional<QString> target = QStringLiteral("Tahoe");

    // B's target is written "tahoe" and must still match "Tahoe". A and B are then equal in match
    // and state, and the later B wins.
    EXPECT_EQ(RecoveryKitInspector::preferred({tahoeA, tahoeB, other}, model, target), tahoeB);
    // A match for this Mac outweighs a better state: the unverified kit beats the verified one
    // made for iMac19,1.
    EXPECT_EQ(RecoveryKitInspector::preferred({other, unverified}, model, target), unverified);
    // A name without model and target gives no answer instead of false, and such a kit still ranks
    // below a real match.
    EXPECT_EQ(unnamed.matches(model, target), std::nullopt);
    EXPECT_EQ(RecoveryKitInspector::preferred({unnamed, unverified}, model, target), unverified);
    // Neither kit is for MacPro5,1, so the verified one is chosen.
    EXPECT_EQ(RecoveryKitInspector::preferred({unverified, other}, QStringLiteral("MacPro5,1"), target), other);
    EXPECT_EQ(RecoveryKitInspector::preferred({}, model, target), std::nullopt);
}

// The same kit goes through all the calls, so each step also tests what the earlier results left
// behind.
TEST(RecoveryKitApplyTest, MapsEveryOutcomeAndListsAMissingFileOnce)
{
    RecoveryKitFolderReport kit = kitFor("Tessary Recovery Kit", RecoveryKitState::Unverified);
    kit.apply(integrityOf(Outcome::MissingFile, 1, QStringLiteral("OpenCore-Patcher-2.4.1.pkg")));
    kit.apply(integrityOf(Outcome::MissingFile, 1, QStringLiteral("OpenCore-Patcher-2.4.1.pkg")));
    EXPECT_EQ(kit.state, RecoveryKitState::Incomplete);
    EXPECT_EQ(kit.missing, QStringList{QStringLiteral("OpenCore-Patcher-2.4.1.pkg")});
    EXPECT_EQ(kit.checkedFiles, 1);

    kit.hasGuide = false;
    // Matching checksums don't lift a kit without its guide to Verified, though the count still
    // moves from 1 to 4.
    kit.apply(integrityOf(Outcome::Verified, 4));
    EXPECT_EQ(kit.state, RecoveryKitState::Incomplete);
    EXPECT_EQ(kit.checkedFiles, 4);
    for (const Outcome outcome : {Outcome::Unreadable, Outcome::InvalidManifest, Outcome::Cancelled}) {
        kit.apply(integrityOf(outcome, 0));
        EXPECT_EQ(kit.state, RecoveryKitState::Unreadable);
    }
}

} // namespace
} // namespace corbelan
