/*
 * Tests how a downloaded macOS installer is confirmed. verifyDownload has hdiutil check the app's
 * disk image, mounts it read-only in a folder of its own, reads version and build from the
 * metadata, detaches it and compares them with the request. ScriptedDiskImages plays hdiutil and
 * records the calls, while the app folders and the temporary folder are real, so leftovers can be
 * seen. Other tests cover the metadata parser, the quick check without mounting, and the
 * remembered versions. Those are kept outside the test objects, and each fixture uses fresh
 * folders so that its paths have no earlier record.
 */
#include "media/AppleInstallerVerification.h"

#include "TestPaths.h"
#include "platform/UnsignedCodeSignatureChecking.h"
#include "process/ProcessToolRunner.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace corbelan {
namespace {

using Verification = AppleInstallerVerification;
using Outcome = std::variant<LocalInstaller, ToolFailure>;

// Relative to the mount point. The folder name is written out again in the scripted attach and
// detach, so a change here has to be made there too.
const QString kMetadataPath =
    QStringLiteral("com_apple_MobileAsset_MacSoftwareUpdate/com_apple_MobileAsset_MacSoftwareUpdate.xml");

// A missing fixture fails the test but still returns, with empty bytes, so a parser failure may
// follow from it.
QByteArray fixture(const QString &name)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/mobileasset/")) + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
    return file.readAll();
}

// hdiutil as the verification drives it: each image answers verify and attach as scripted; an
// attach that works puts the image's metadata file into the mount folder and a detach that
// works takes it out again.
class ScriptedDiskImages final : public ToolRunning
{
public:
    // The numbers are exit statuses, 0 meaning success. Without metadata a working attach leaves
    // the mount folder empty. A path that was not scripted gets these defaults from QHash::value.
    struct Image
    {
        qint32 verify = 0;
        qint32 attach = 0;
        std::optional<QByteArray> metadata;
    };

    CommandResult run(const QString &executable, const QStringList &arguments, double /*timeout*/) const override
    {
        EXPECT_EQ(executable, Verification::kDiskImageTool);
        const QString verb = arguments.value(0);
        // Counted from the right, the fourth part of .../Install macOS Sonoma
        // A.app/Contents/SharedSupport/SharedSupport.dmg is the app folder, which tells the
        // installers apart. For a detach the tests look only at the verb.
        calls.append(verb + QLatin1Char(' ') + arguments.last().section(QLatin1Char('/'), -4, -4));
        // Called after the call is recorded but before it takes effect, so a test can cancel in
        // the middle of a step and the step still finishes with its scripted result.
        if (onRun)
            onRun(verb);
        if (verb == QStringLiteral("verify"))
            return {images.value(arguments.at(1)).verify, {}, {}};
        if (verb == QStringLiteral("attach"))
            return attach(arguments);
        if (verb == QStringLiteral("detach")) {
            // With another status the metadata stays in the folder, as with an image that is still
            // mounted.
            if (detachStatus == 0)
                QDir(arguments.at(1) + QStringLiteral("/com_apple_MobileAsset_MacSoftwareUpdate")).removeRecursively();
            return {detachStatus, {}, {}};
        }
        ADD_FAILURE() << "unexpected hdiutil " << qPrintable(verb);
        return {1, {}, {}};
    }

    QHash<QString, Image> images; // by disk image path
    qint32 detachStatus = 0;
    std::function<void(const QString &verb)> onRun;
    // "verify <app>", "attach <app>", "detach <mount folder's parent>"
    mutable QStringList calls;

private:
    CommandResult attach(const QStringList &arguments) const
    {
        // The verb, four options, the mount point and the image make seven arguments. The order
        // matters to this script, which takes the last two by position.
        EXPECT_EQ(arguments.size(), 7);
        EXPECT_EQ(arguments.first(5),
                  (QStringList{QStringLiteral("attach"), QStringLiteral("-readonly"), QStringLiteral("-nobrowse"),
                               QStringLiteral("-plist"), QStringLiteral("-mountpoint")}));
        const QString mountPoint = arguments.at(5);
        // The folder has to exist, with its final permissions, before the attach, because the
        // image's contents appear in it at once.
        EXPECT_TRUE(QFileInfo(mountPoint).isDir());
        struct stat status
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(mountPoint).constData(), &status), 0);
        // The mask drops the file type bits, leaving the permissions of owner, group and others to
        // compare.
        EXPECT_EQ(status.st_mode & 0777, 0700u) << "owner only";
        const Image image = images.value(arguments.at(6));
        // A failed attach writes nothing, even if metadata was scripted. One test uses that by
        // only changing the status of an image that worked before.
        if (image.attach == 0 && image.metadata) {
            QDir(mountPoint).mkpath(QStringLiteral("com_apple_MobileAsset_MacSoftwareUpdate"));
            QFile file(mountPoint + QLatin1Char('/') + kMetadataPath);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*image.metadata);
        }
        return {image.attach, {}, {}};
    }
};

// Both version and build have to match the payload; the tests expect a refusal that names the two.
const AppleFullInstaller kRequested{QStringLiteral("macOS Sonoma"), QStringLiteral("14.4.1"), QStringLiteral("23E224"),
                                    13'453'148'160};

class DownloadVerification : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_apps.isValid());
        ASSERT_TRUE(m_temporary.isValid());
    }

    // An app folder with a SharedSupport.dmg of `size` bytes.
    LocalInstaller installer(const QString &name, const QString &version, qint64 size = 13'000'000'000)
    {
        // The size is only what the returned record claims; the image on disk holds five bytes.
        // Large installers can be described this way without writing gigabytes.
        const QString path = m_apps.filePath(QStringLiteral("Install macOS ") + name + QStringLiteral(".app"));
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/SharedSupport")));
        QFile image(imageOf(path));
        EXPECT_TRUE(image.open(QIODevice::WriteOnly));
        image.write("image");
        return {path, QStringLiteral("Install macOS ") + name, version, size};
    }

    static QString imageOf(const QString &app)
    {
        return app + QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg");
    }

    Outcome verify(const QList<LocalInstaller> &installers)
    {
        // The same script is passed for both runners, so calls holds all steps in one order. The
        // cancel function reads the member each time it is asked, which lets onRun change it
        // during the run. The validation accepts any installer, so the signature plays no part
        // here.
        return Verification::verifyDownload(
            kRequested, installers, images, images, [this] { return m_cancelled; },
            [](const LocalInstaller &) { return true; }, m_temporary.path());
    }

    [[nodiscard]] bool noMountFolderLeft() const { return QDir(m_temporary.path()).isEmpty(); }
    [[nodiscard]] QString temporaryPath() const { return m_temporary.path(); }

    ScriptedDiskImages images;
    bool m_cancelled = false;

private:
    // Apps and mount folders have separate parents. The second can then be checked for emptiness
    // while the apps are still there.
    QTemporaryDir m_apps;
    QTemporaryDir m_temporary;
};

TEST_F(DownloadVerification, TheSecondInstallerOfTheMajorWins)
{
    const LocalInstaller older = installer(QStringLiteral("Ventura"), QStringLiteral("13.6.6"));
    const LocalInstaller first = installer(QStringLiteral("Sonoma A"), QStringLiteral("14.4"));
    const LocalInstaller second = installer(QStringLiteral("Sonoma B"), QStringLiteral("14.4.1"));
    // The first image fails hdiutil verify and is passed over without being attached, though its
    // metadata would match. Ventura has another major version and is not touched. That leaves four
    // calls: verify A, verify B, attach B and detach. The first app is tried although it is listed
    // as 14.4, so only the major version selects candidates.
    images.images.insert(imageOf(first.path), {1, 0, fixture(QStringLiteral("sonoma-14.4.1.xml"))});
    images.images.insert(imageOf(second.path), {0, 0, fixture(QStringLiteral("sonoma-14.4.1.bplist"))});

    const Outcome outcome = verify({older, first, second});
    LocalInstaller expected = second;
    expected.version = QStringLiteral("14.4.1");
    EXPECT_EQ(outcome, Outcome(expected));
    EXPECT_EQ(images.calls.size(), 4);
    EXPECT_TRUE(images.calls.at(0).startsWith(QStringLiteral("verify Install macOS Sonoma A.app")));
    EXPECT_TRUE(images.calls.at(1).startsWith(QStringLiteral("verify Install macOS Sonoma B.app")));
    EXPECT_TRUE(images.calls.at(2).startsWith(QStringLiteral("attach Install macOS Sonoma B.app")));
    EXPECT_TRUE(images.calls.at(3).startsWith(QStringLiteral("detach")));
    EXPECT_TRUE(noMountFolderLeft());
}

TEST_F(DownloadVerification, AFailedAttachIsDetachedAndCleanedBeforeTheNext)
{
    const LocalInstaller first = installer(QStringLiteral("Sonoma A"), QStringLiteral("14.4.1"));
    const LocalInstaller second = installer(QStringLiteral("Sonoma B"), QStringLiteral("14.4.1"));
    // The attach fails, yet a detach must follow before the second installer is tried, giving six
    // calls: verify, attach and detach for each app.
    images.images.insert(imageOf(first.path), {0, 1, std::nullopt});
    images.images.insert(imageOf(second.path), {0, 0, fixture(QStringLiteral("mixed-builds.xml"))});

    // The second app's mismatch is what gets reported, not the failed attach of the first.
    EXPECT_EQ(verify({first, second}), Outcome(ToolFailure{QStringLiteral(
                                           "The installer payload does not match requested macOS 14.4.1 (23E224). "
                                           "No download success was confirmed. Check the installer in "
                                           "Applications.")}));
    EXPECT_EQ(images.calls.size(), 6);
    EXPECT_TRUE(images.calls.at(2).startsWith(QStringLiteral("detach")));
    EXPECT_TRUE(noMountFolderLeft());

    // Now neither image can be attached, so there is no mismatch to report and the attach sentence
    // remains. The call list is not cleared, which is why its length was checked earlier.
    images.images[imageOf(second.path)].attach = 1;
    EXPECT_EQ(verify({first, second}), Outcome(ToolFailure{Verification::kAttachFailedSentence}));
    EXPECT_EQ(verify({}), Outcome(ToolFailure{Verification::kNotFoundSentence}));
}

TEST_F(DownloadVerification, AFailedDetachStopsWithTheEjectSentence)
{
    const LocalInstaller first = installer(QStringLiteral("Sonoma A"), QStringLiteral("14.4.1"));
    const LocalInstaller second = installer(QStringLiteral("Sonoma B"), QStringLiteral("14.4.1"));
    // The first payload does not match and the second would. The failed detach outranks both: it
    // ends the run after verify, attach and detach, and replaces the mismatch message.
    images.images.insert(imageOf(first.path), {0, 0, fixture(QStringLiteral("mixed-builds.xml"))});
    images.images.insert(imageOf(second.path), {0, 0, fixture(QStringLiteral("sonoma-14.4.1.xml"))});
    images.detachStatus = 1;

    const Outcome outcome = verify({first, second});
    const auto *failure = std::get_if<ToolFailure>(&outcome);
    ASSERT_NE(failure, nullptr);
    // The folder's name is chosen during the run, so the expected message is put together from the
    // one folder found on disk.
    const QStringList folders = QDir(temporaryPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1) << "the image stays mounted there";
    EXPECT_TRUE(folders.first().startsWith(Verification::kMountFolderPrefix));
    EXPECT_EQ(failure->message, QStringLiteral("Installer verification couldn't close its read-only image at ")
                                    + QDir(temporaryPath()).filePath(folders.first())
                                    + QStringLiteral(". No success was confirmed. Quit Tessary and eject that "
                                                     "verification image before retrying."));
    EXPECT_EQ(images.calls.size(), 3) << "no other installer is tried";
}

TEST_F(DownloadVerification, ACancelLeavesNoMountFolderBehind)
{
    const LocalInstaller sonoma = installer(QStringLiteral("Sonoma"), QStringLiteral("14.4.1"));
    images.images.insert(imageOf(sonoma.path), {0, 0, fixture(QStringLiteral("sonoma-14.4.1.xml"))});
    const Outcome stopped{ToolFailure{Verification::kStoppedSentence}};

    // Cancelling during verify means that no attach follows, so the last call is not a detach.
    // Cancelling during attach leaves a mounted image, which has to be detached before the run may
    // stop.
    for (const QString &step : {QStringLiteral("verify"), QStringLiteral("attach")}) {
        // Both have to be reset for each round: a flag left set would stop the second run at its
        // start, and old calls would blur which one came last.
        m_cancelled = false;
        images.calls.clear();
        // The flag stays set once the chosen step has been reached, so the detach that follows
        // does not clear it.
        images.onRun = [this, step](const QString &verb) { m_cancelled = m_cancelled || verb == step; };
        EXPECT_EQ(verify({sonoma}), stopped) << qPrintable(step);
        EXPECT_TRUE(noMountFolderLeft()) << qPrintable(step);
        EXPECT_EQ(images.calls.last().startsWith(QStringLiteral("detach")), step == QStringLiteral("attach"))
            << "a cancelled attach is still detached";
    }
}

TEST_F(DownloadVerification, TouchingTheImageDropsTheMemo)
{
    // The app is listed as 14.4 but its payload says 14.4.1, so the lookup below shows that the
    // remembered version comes from the payload.
    const LocalInstaller sonoma = installer(QStringLiteral("Sonoma"), QStringLiteral("14.4"), 13'000'000'001);
    images.images.insert(imageOf(sonoma.path), {0, 0, fixture(QStringLiteral("sonoma-14.4.1.xml"))});
    ASSERT_TRUE(std::holds_alternative<LocalInstaller>(verify({sonoma})));

    EXPECT_EQ(Verification::cachedVersion(sonoma.path, 13'000'000'001), QStringLiteral("14.4.1"));
    // One byte less than the recorded size is enough to miss, even though the image itself is
    // unchanged.
    EXPECT_EQ(Verification::cachedVersion(sonoma.path, 13'000'000'000), std::nullopt);
    QFile image(imageOf(sonoma.path));
    // Qt sets file times on an open file, and ReadWrite keeps the contents. Only the modification
    // time changes, so that alone must drop the record.
    ASSERT_TRUE(image.open(QIODevice::ReadWrite));
    ASSERT_TRUE(image.setFileTime(QDateTime::currentDateTimeUtc().addDays(1), QFileDevice::FileModificationTime));
    EXPECT_EQ(Verification::cachedVersion(sonoma.path, 13'000'000'001), std::nullopt);
}

TEST_F(DownloadVerification, AnUnusableTemporaryFolderIsReported)
{
    const LocalInstaller sonoma = installer(QStringLiteral("Sonoma"), QStringLiteral("14.4.1"));
    // The parent does not exist, so no mount folder can be made in it. This has its own sentence,
    // apart from the one for a failed attach.
    const Outcome outcome = Verification::verifyDownload(
        kRequested, {sonoma}, images, images, [] { return false; }, [](const LocalInstaller &) { return true; },
        QStringLiteral("/nonexistent/tessary-temporary"));
    EXPECT_EQ(outcome, Outcome(ToolFailure{Verification::kFolderFailedSentence}));
}

TEST(AppleInstallerPayload, MetadataFromXmlAndBinaryPropertyLists)
{
    // The XML and the binary form of the same property list must give equal results. The
    // mixed-builds fixture gives none, and the download tests rely on that for their mismatch.
    const Verification::PayloadMetadata sonoma{QStringLiteral("14.4.1"), QStringLiteral("23E224")};
    EXPECT_EQ(Verification::payloadMetadata(fixture(QStringLiteral("sonoma-14.4.1.xml"))), sonoma);
    EXPECT_EQ(Verification::payloadMetadata(fixture(QStringLiteral("sonoma-14.4.1.bplist"))), sonoma);
    EXPECT_EQ(Verification::payloadMetadata(fixture(QStringLiteral("mixed-builds.xml"))), std::nullopt);
    // Three well-formed lists that still give nothing: no assets, an array where a dictionary is
    // expected at the top, and a version stored as a number instead of a string.
    const QByteArray empty = R"(<plist version="1.0"><dict><key>Assets</key><array/></dict></plist>)";
    const QByteArray array = R"(<plist version="1.0"><array><string>14.4.1</string></array></plist>)";
    const QByteArray number =
        R"(<plist version="1.0"><dict><key>Assets</key><array><dict><key>OSVersion</key><integer>14</integer>)"
        R"(<key>Build</key><string>23E224</string></dict></array></dict></plist>)";
    for (const QByteArray &bytes : {empty, array, number, QByteArray("not a property list")})
        EXPECT_EQ(Verification::payloadMetadata(bytes), std::nullopt) << bytes.constData();
}

TEST(AppleInstallerQuickTest, PicksAPresentTrustedInstaller)
{
    // The display name is the same for each case, so a refusal follows from the path, the version
    // or the size.
    const auto make = [](const QString &path, qint64 size, const QString &version = QStringLiteral("14.4.1")) {
        return LocalInstaller{path, QStringLiteral("Install macOS Sonoma"), version, size};
    };
    const QString sonoma = QStringLiteral("/Applications/Install macOS Sonoma.app");
    const auto yes = [](const QString &) { return true; };
    struct Case
    {
        const char *why;
        LocalInstaller installer;
        bool picked;
    };
    // The size limit is exclusive: 1,000,000,000 bytes are refused and one more is accepted. The
    // app has to lie directly in /Applications, and the version must match in full, so 14.4 does
    // not do for 14.4.1. An unknown size counts as a refusal.
    const QList<Case> cases{
        {"999,999,999 bytes", make(sonoma, 999'999'999), false},
        {"exactly 1,000,000,000 bytes", make(sonoma, 1'000'000'000), false},
        {"1,000,000,001 bytes", make(sonoma, 1'000'000'001), true},
        {"one character name", make(QStringLiteral("/Applications/Install macOS X.app"), 13'000'000'000), false},
        {"in a subfolder", make(QStringLiteral("/Applications/Old/Install macOS Sonoma.app"), 13'000'000'000), false},
        {"another version", make(sonoma, 13'000'000'000, QStringLiteral("14.4")), false},
        {"size unknown",
         LocalInstaller{sonoma, QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.4.1"), std::nullopt}, false},
    };
    for (const Case &entry : cases) {
        const auto picked = Verification::verified(QStringLiteral("14.4.1"), {entry.installer}, yes, yes);
        EXPECT_EQ(picked.has_value(), entry.picked) << entry.why;
    }
    const LocalInstaller good = make(sonoma, 13'000'000'000);
    EXPECT_EQ(Verification::verified(
                  QStringLiteral("14.4.1"), {good}, [](const QString &) { return false; }, yes),
              std::nullopt)
        << "untrusted";
    // Records what the last check is asked about: a single question, for createinstallmedia inside
    // the app, and its "no" is enough to refuse an installer that is otherwise accepted.
    QStringList asked;
    const auto tool = [&asked](const QString &path) {
        asked.append(path);
        return false;
    };
    EXPECT_EQ(Verification::verified(QStringLiteral("14.4.1"), {good}, yes, tool), std::nullopt);
    EXPECT_EQ(asked, QStringList{sonoma + QStringLiteral("/Contents/Resources/createinstallmedia")});
}

TEST(AppleInstallerQuickTest, NothingVerifiesOnThisMachine)
{
    const UnsignedCodeSignatureChecking signatures;
    const ProcessToolRunner runner;
    const LocalInstaller sonoma{QStringLiteral("/Applications/Install macOS Sonoma.app"),
                                QStringLiteral("Install macOS Sonoma"), QStringLiteral("14.4.1"), 13'000'000'000};
    QTemporaryDir temporary;
    // This uses the real runner and the default validation. An installer that fails validation is
    // treated as absent, with the same sentence as an empty list, and no mount folder is left
    // behind.
    EXPECT_EQ(Verification::verifyDownload(
                  kRequested, {sonoma}, runner, runner, [] { return false; },
                  Verification::defaultValidation(signatures), temporary.path()),
              Outcome(ToolFailure{Verification::kNotFoundSentence}));
    EXPECT_TRUE(QDir(temporary.path()).isEmpty());
}

// Prepares an app whose image has a known size and date, for testing the remembered versions
// directly, without any disk image tool.
class AppleInstallerVerificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_app = m_folder.filePath(QStringLiteral("Install macOS Sonoma.app"));
        ASSERT_TRUE(QDir().mkpath(m_app + QStringLiteral("/Contents/SharedSupport")));
        QFile image(imagePath());
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(QByteArray(kImageSize, 'x'));
        // Closed before the date is set, because a later flush of the buffered bytes would replace
        // it with the current time.
        image.close();
        // A fixed date lets a test move it by a whole day, so the result does not depend on how
        // finely the file system stores times.
        setImageModified(QDateTime(QDate(2024, 4, 2), QTime(12, 0), Qt::UTC));
    }

    QString imagePath() const { return m_app + QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg"); }

    void setImageModified(const QDateTime &when)
    {
        QFile image(imagePath());
        ASSERT_TRUE(image.open(QIODevice::ReadWrite));
        ASSERT_TRUE(image.setFileTime(when, QFileDevice::FileModificationTime));
    }

    void recordNow(qint64 size, const QString &version)
    {
        // Takes the date from the disk at the moment of recording, so the record fits the image as
        // it is now and any later change makes it stale.
        const auto modified = AppleInstallerVerification::sharedSupportModificationDate(m_app);
        ASSERT_TRUE(modified.has_value());
        AppleInstallerVerification::recordVerifiedVersion(m_app, size, *modified, version);
    }

    static constexpr qint64 kImageSize = 4096;
    QTemporaryDir m_folder;
    QString m_app;
};

TEST_F(AppleInstallerVerificationTest, GivesTheRecordedVersionOnlyForTheSameImage)
{
    EXPECT_EQ(AppleInstallerVerification::cachedVersion(m_app, kImageSize), std::nullopt) << "nothing recorded yet";
    recordNow(kImageSize, QStringLiteral("14.4.1"));

    // A hit needs the app path, the size and the image's current date to agree with the record.
    // The lookups below change one of them at a time, and an unknown size is a miss as well.
    EXPECT_EQ(AppleInstallerVerification::cachedVersion(m_app, kImageSize), QStringLiteral("14.4.1"));
    EXPECT_EQ(AppleInstallerVerification::cachedVersion(m_app, std::nullopt), std::nullopt);
    EXPECT_EQ(AppleInstallerVerification::cachedVersion(m_app, kImageSize + 1), std::nullopt);
    EXPECT_EQ(AppleInstallerVerification::cachedVersion(m_folder.filePath(QStringLiteral("Other.app")), kImageSize),
              std::nullopt);

    setImageModified(QDateTime(QDate(2024, 4, 3), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(AppleInstallerVerification::cachedVersion(m_app, kImageSize), std::nullopt)
        << "the image changed after it was verified";
}

TEST_F(AppleInstallerVerificationTest, ALaterRecordReplacesTheEarlierOne)
{
    // Path, size and date are the same in both calls, so the two records compete for one place and
    // the later version is returned.
    recordNow(kImageSize, QStringLiteral("14.4"));
    recordNow(kImageSize, QStringLiteral("14.4.1"));
    EXPECT_EQ(AppleInstallerVerification::cachedVersion(m_app, kImageSize), QStringLiteral("14.4.1"));
}

TEST_F(AppleInstallerVerificationTest, AMissingImageGivesNothing)
{
    recordNow(kImageSize, QStringLiteral("14.4.1"));
    // The record itself is still there, but without the image there is no date to compare it with,
    // so the lookup gives nothing and not the old version.
    ASSERT_TRUE(QFile::remove(imagePath()));
    EXPECT_EQ(AppleInstallerVerification::sharedSupportModificationDate(m_app), std::nullopt);
    EXPECT_EQ(AppleInstallerVerification::cachedVersion(m_app, kImageSize), std::nullopt);
}

} // namespace
} // namespace corbelan
