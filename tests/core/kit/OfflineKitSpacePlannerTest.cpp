/*
 * Checks how much free space a recovery kit needs, worked out from sizes on disk without writing a
 * kit. The tests build packages and app bundles in a temporary folder, describe them in an
 * OfflineKit::Context, and compare what required() answers with exact byte counts, or what it
 * throws, through failureOf(), with exact messages. A payload is the plan's UTF-8 size, a constant
 * 64000, the package and the app; a margin comes on top. The context holds paths, so the folder
 * has to outlive the calls. The last test feeds fits() hand-made figures.
 */
#include "kit/OfflineKitSpacePlanner.h"

#include "KitFixtures.h"
#include "kit/OfflineKitError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace corbelan {
namespace {

// A package file of `size` bytes that takes no room: its digest is never read by the planner.
kittest::SavedPackage sparsePackage(const QString &path, qint64 size)
{
    // The offer and record are made from the 16-byte file and stay as they are, so a payload that
    // matches `size` shows that the planner measures the file itself.
    kittest::SavedPackage package = kittest::makePackage(path, 16);
    // Growing a file with truncate() leaves a hole, which lets a case of nearly 10 GB run without
    // that much disk. EXPECT is used because ASSERT can't return from a function that has a value
    // to give.
    EXPECT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
    return package;
}

// Turns the outcome into text so that refusals and successes compare alike. Another exception type
// isn't caught here and fails the test.
std::string failureOf(const OfflineKit::Context &context)
{
    try {
        (void)OfflineKitSpacePlanner::required(context);
    } catch (const OfflineKitError &error) {
        return error.what();
    }
    return "no error";
}

TEST(OfflineKitSpacePlannerTest, PayloadAndMarginAtTheThreshold)
{
    QTemporaryDir folder;
    struct Case
    {
        const char *name;
        qint64 payload;
        qint64 required;
    };
    // The margin is the larger of 536870912 bytes (512 MiB) and 15 bytes per whole hundred of
    // payload. For 3579139499 the share is 35791394 * 15 = 536870910, two short, so the fixed
    // margin holds; one byte more gives 35791395 * 15 = 536870925, which wins.
    const Case cases[] = {
        {"nothing but the fixed files", 64000, 536934912},
        {"largest payload with the fixed margin", 3579139499, 4116010411},
        {"smallest payload with the percentage margin", 3579139500, 4116010425},
        {"percentage counted per whole hundred", 9999999999, 9999999999 + qint64{99999999} * 15},
    };
    for (const Case &test : cases) {
        OfflineKit::Context context;
        // The first case keeps an empty context: 64000 is counted even with no plan, package or
        // app.
        if (test.payload > 64000) {
            const kittest::SavedPackage package =
                sparsePackage(folder.filePath(QString::fromLatin1(test.name)), test.payload - 64000);
            context.offer = package.offer;
            context.patcher = package.record;
        }
        const OfflineKitSpacePlanner::Requirement requirement = OfflineKitSpacePlanner::required(context);
        EXPECT_EQ(requirement.payloadBytes, test.payload) << test.name;
        EXPECT_EQ(requirement.requiredFreeBytes, test.required) << test.name;
        EXPECT_EQ(requirement.explanation,
                  QStringLiteral("Recovery tools need room for their files plus a safety margin."));
    }
}

TEST(OfflineKitSpacePlannerTest, CountsThePlanThePackageAndEveryFileOfTheApp)
{
    QTemporaryDir folder;
    OfflineKit::Context context = kittest::makeContext();
    const kittest::SavedPackage package = kittest::makePackage(folder.filePath(QStringLiteral("p.pkg")), 4096);
    context.offer = package.offer;
    context.patcher = package.record;
    context.appBundle = kittest::makeBundle(folder.path(), QStringLiteral("com.quenwick.Corbelan"), 3);
    const qint64 plist =
        kittest::infoPlist(QStringLiteral("com.quenwick.Corbelan"), QStringLiteral("Tessary")).toUtf8().size();
    // File contents add up to 314000 bytes besides the property list, which is measured in UTF-8
    // bytes, not in characters.
    const qint64 app = plist + 300000 + 1000 + 4000 + 9000; // the link inside adds nothing
    EXPECT_EQ(OfflineKitSpacePlanner::required(context).payloadBytes,
              context.planHTML.toUtf8().size() + 64000 + 4096 + app);

    // A record without an offer is not the kit's package.
    context.offer.reset();
    EXPECT_EQ(OfflineKitSpacePlanner::required(context).payloadBytes, context.planHTML.toUtf8().size() + 64000 + app);
}

TEST(OfflineKitSpacePlannerTest, RefusesWhatTheWriterWouldRefuse)
{
    QTemporaryDir folder;
    const QString packageMessage = QStringLiteral("The saved OCLP package changed. Verify or download it again.");
    const QString locate = QStringLiteral("Tessary couldn’t locate the app to include in the recovery kit.");
    const kittest::SavedPackage package = kittest::makePackage(folder.filePath(QStringLiteral("p.pkg")), 4096);
    kittest::writeBytes(folder.filePath(QStringLiteral("empty.pkg")), {});
    const QString bundle = kittest::makeBundle(folder.filePath(QStringLiteral("ok")));
    const QString outside = kittest::makeBundle(folder.filePath(QStringLiteral("outside")));
    ASSERT_EQ(::symlink("/etc", QFile::encodeName(outside + QStringLiteral("/Contents/etc")).constData()), 0);
    // The folder really exists, so its refusal comes from the capitals in the extension and not
    // from a missing app.
    QDir().mkpath(folder.filePath(QStringLiteral("Tessary.APP")));
    // A file named like a bundle has no contents to measure; it is not an empty app.
    kittest::writeBytes(folder.filePath(QStringLiteral("File.app")), "not a bundle");

    struct Case
    {
        const char *name;
        std::function<void(OfflineKit::Context &)> change;
        QString message;
    };
    // One departure per case from a context that is otherwise valid, so the message can be traced
    // to that change. The lambdas capture by reference and run within this test, while the folder
    // and paths are alive.
    const QList<Case> cases = {
        {"digest differs", [&](auto &c) { c.patcher->sha256 = QString(64, QLatin1Char('0')); }, packageMessage},
        {"package missing", [&](auto &c) { c.patcher->path = folder.filePath(QStringLiteral("gone.pkg")); },
         packageMessage},
        {"package empty", [&](auto &c) { c.patcher->path = folder.filePath(QStringLiteral("empty.pkg")); },
         packageMessage},
        {"extension in capitals", [&](auto &c) { c.appBundle = folder.filePath(QStringLiteral("Tessary.APP")); },
         locate},
        {"no app there", [&](auto &c) { c.appBundle = folder.filePath(QStringLiteral("Missing.app")); }, locate},
        {"link outside", [&](auto &c) { c.appBundle = outside; },
         QStringLiteral("The app bundle links to files outside Tessary.")},
        {"app is a file", [&](auto &c) { c.appBundle = folder.filePath(QStringLiteral("File.app")); },
         QStringLiteral("Tessary couldn't measure its app for the USB.")},
    };
    for (const Case &test : cases) {
        // A fresh context each time keeps one case's change from reaching the next.
        OfflineKit::Context context = kittest::makeContext();
        context.offer = package.offer;
        context.patcher = package.record;
        context.appBundle = bundle;
        test.change(context);
        EXPECT_EQ(failureOf(context), test.message.toStdString()) << test.name;
    }
}

TEST(OfflineKitSpacePlannerTest, SizesAnAppOfFiftyThousandEntriesAndNoMore)
{
    QTemporaryDir folder(kittest::memoryTemplate());
    OfflineKit::Context context;
    const QString bundle = kittest::makeBundle(folder.path(), QStringLiteral("com.quenwick.Corbelan"), 0);
    context.appBundle = bundle;
    // Contents, Contents/Info.plist, Contents/MacOS, the executable and Contents/Many are 5.
    const QString many = bundle + QStringLiteral("/Contents/Many");
    QDir().mkpath(many);
    // Indexes 5 to 49999 add 49995 empty files to the 5 entries above, 50000 in all; the bundle
    // folder itself isn't counted. Each descriptor is closed at once, or the loop would run out of
    // them.
    for (int index = 5; index < 50000; ++index) {
        const int fd = ::open(QFile::encodeName(many + QStringLiteral("/f%1").arg(index)).constData(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    EXPECT_EQ(failureOf(context), "no error");
    // Entry 50001 is empty too, so the refusal rests on the count and not on bytes.
    const int fd = ::open(QFile::encodeName(many + QStringLiteral("/one-more")).constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(failureOf(context), "The Tessary app contains too many files to size safely.");
}

TEST(OfflineKitSpacePlannerTest, FitsOnlyAnObservedFigureOfAtLeastTheRequiredSpace)
{
    // Payload comes first, then required space; both are plain integers, so a swap would still
    // compile. fits() is held to the second: one byte below fails, the exact figure passes.
    const OfflineKitSpacePlanner::Requirement requirement{64000, 536934912, {}};
    EXPECT_FALSE(OfflineKitSpacePlanner::fits(requirement, std::nullopt));
    EXPECT_FALSE(OfflineKitSpacePlanner::fits(requirement, 0));
    EXPECT_FALSE(OfflineKitSpacePlanner::fits(requirement, 536934911));
    EXPECT_TRUE(OfflineKitSpacePlanner::fits(requirement, 536934912));
    // Zero free bytes don't fit even a requirement with nothing filled in, where a bare >= would
    // accept zero against zero.
    EXPECT_FALSE(OfflineKitSpacePlanner::fits(OfflineKitSpacePlanner::Requirement{}, 0));
}

} // namespace
} // namespace corbelan
