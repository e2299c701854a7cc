/*
 * Checks how the model's Software Update and release checks treat the results saved on disk. Each
 * test starts from a file that holds one good macOS answer, written before the model is made. A
 * good answer replaces its part of the checks and is written back, while a failure is kept apart
 * and leaves the last good result in place. Software Update answers come from the harness, but the
 * release list goes through the real client to a local HTTP server.
 */
#include "models/PreflightModel.h"

#include "PreflightTesting.h"
#include "system/ResourceCheckStore.h"
#include "testing/LocalHttpServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::PreflightHarness;

// Used both for the URL that is fetched and for the server's route, so the two cannot drift apart.
const QByteArray kListing = "/repos/dortania/OpenCore-Legacy-Patcher/releases?per_page=10";

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the first argument of each recorded signal, in the order they were emitted.
QStringList announcements(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &call : spy)
        result.append(call.at(0).toString());
    return result;
}

class PreflightResourceChecksTest : public ::testing::Test
{
protected:
    // GoogleTest runs this before the test body, so the saved file and the listing service are in
    // place when make() is called.
    void SetUp() override
    {
        MacOSUpdateStatus good;
        good.state = MacOSUpdateStatus::State::UpToDate;
        good.checkedAt = QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
        good.installedVersion = QStringLiteral("14.4");
        saved.macOSUpdates = good;
        ResourceCheckStore(harness.services.resourceChecksFile).save(saved);
        // The real listing client, pointed at the test's own server.
        harness.services.releaseListing = [this] {
            // The scheme and host given here match the server's address and the html_url of the
            // release served below.
            return PatcherReleaseCheck(
                       {QStringLiteral("http"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")})
                .fetch(server.url(kListing));
        };
    }

    PreflightHarness harness;
    LocalHttpServer server;
    ResourceChecks saved;
};

TEST_F(PreflightResourceChecksTest, AnUnavailableSoftwareUpdateAnswerChangesNothingSaved)
{
    const auto model = harness.make();
    QSignalSpy announced(model.get(), &PreflightModel::announcementRequested);
    // Read after make(), so the comparison covers the check alone and not construction.
    const QByteArray before = fileBytes(harness.services.resourceChecksFile);
    harness.updateAnswer.state = MacOSUpdateStatus::State::Unavailable;
    harness.updateAnswer.message = QStringLiteral("Software Update couldn’t check for updates right now.");

    model->checkMacOSUpdates(QStringLiteral("14.4"), QStringLiteral("23E214"));
    model->checkMacOSUpdates(QStringLiteral("14.4"), QStringLiteral("23E214"));
    EXPECT_TRUE(model->checkingMacOSUpdates());
    harness.settle();

    EXPECT_EQ(harness.updateChecks, 1);
    EXPECT_FALSE(model->checkingMacOSUpdates());
    // The harness stamps each answer with 1 March 2026, 9:30, while the saved one is from 1
    // February, 8:00. Saving the failed answer would therefore change the bytes.
    EXPECT_EQ(fileBytes(harness.services.resourceChecksFile), before);
    EXPECT_EQ(model->resourceChecks(), saved);
    ASSERT_TRUE(model->macOSUpdateFailure());
    EXPECT_EQ(model->macOSUpdateFailure()->state, MacOSUpdateStatus::State::Unavailable);
    // Exactly two lines, one at the start and one with the answer's own message: the second call,
    // made while the first was running, announces nothing.
    EXPECT_EQ(announcements(announced), (QStringList{QStringLiteral("Asking Software Update. This can take a minute."),
                                                     *harness.updateAnswer.message}));
}

TEST_F(PreflightResourceChecksTest, AGoodSoftwareUpdateAnswerIsSavedAndClearsTheFailure)
{
    const auto model = harness.make();
    // A failure comes first so that the good answer has something to clear. The version and build
    // may both be absent.
    harness.updateAnswer.state = MacOSUpdateStatus::State::Unavailable;
    model->checkMacOSUpdates(std::nullopt, std::nullopt);
    harness.settle();
    ASSERT_TRUE(model->macOSUpdateFailure());
    QSignalSpy announced(model.get(), &PreflightModel::announcementRequested);

    harness.updateAnswer = MacOSUpdateStatus{};
    harness.updateAnswer.state = MacOSUpdateStatus::State::UpdateAvailable;
    model->checkMacOSUpdates(QStringLiteral("14.4"), QStringLiteral("23E214"));
    harness.settle();

    EXPECT_FALSE(model->macOSUpdateFailure());
    ASSERT_TRUE(model->resourceChecks().macOSUpdates);
    EXPECT_EQ(model->resourceChecks().macOSUpdates->state, MacOSUpdateStatus::State::UpdateAvailable);
    // Loading the file again proves that the answer was written and survives the round trip, not
    // just that the model holds it.
    EXPECT_EQ(ResourceCheckStore(harness.services.resourceChecksFile).load(), model->resourceChecks());
    EXPECT_EQ(announcements(announced).last(), QStringLiteral("Software Update offers a macOS update."));
}

TEST_F(PreflightResourceChecksTest, TheReleaseCheckKeepsTheLastGoodSnapshotOnFailure)
{
    const QJsonObject release{{QStringLiteral("tag_name"), QStringLiteral("2.4.1")},
                              {QStringLiteral("html_url"),
                               QStringLiteral("http://127.0.0.1/dortania/OpenCore-Legacy-Patcher/releases/tag/2.4.1")},
                              {QStringLiteral("prerelease"), false},
                              {QStringLiteral("draft"), false},
                              {QStringLiteral("published_at"), QStringLiteral("2025-08-01T08:00:00Z")}};
    server.setRoute(kListing, {200, QJsonDocument(QJsonArray{release}).toJson(), {}, {}, true, {}, {}});
    const auto model = harness.make();
    QSignalSpy announced(model.get(), &PreflightModel::announcementRequested);

    model->checkOfficialReleases();
    model->checkOfficialReleases();
    harness.settle();
    ASSERT_TRUE(model->resourceChecks().releases);
    ASSERT_TRUE(model->resourceChecks().releases->stable);
    EXPECT_EQ(model->resourceChecks().releases->stable->version, QStringLiteral("2.4.1"));
    EXPECT_EQ(ResourceCheckStore(harness.services.resourceChecksFile).load(), model->resourceChecks());
    // Two calls give a single line, and unlike the Software Update check this one announces no
    // start.
    EXPECT_EQ(announcements(announced), QStringList{QStringLiteral("Checked Dortania’s releases on GitHub.")});

    // The same route now answers with HTTP status 503, so the second check fails after a good one.
    server.setRoute(kListing, {503, "busy", {}, {}, true, {}, {}});
    // A copy taken before the failing check, to compare with what the model holds afterwards.
    const ResourceChecks good = model->resourceChecks();
    model->checkOfficialReleases();
    harness.settle();
    EXPECT_EQ(model->resourceChecks(), good);
    ASSERT_TRUE(model->officialReleaseError());
    EXPECT_EQ(announcements(announced).last(), *model->officialReleaseError());
    // The running flag must clear after a failure too, or the check would look busy for good.
    EXPECT_FALSE(model->checkingOfficialReleases());
}

} // namespace
} // namespace corbelan
