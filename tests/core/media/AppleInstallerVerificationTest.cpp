#include "media/AppleInstallerVerification.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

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
        image.close();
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
    recordNow(kImageSize, QStringLiteral("14.4"));
    recordNow(kImageSize, QStringLiteral("14.4.1"));
    EXPECT_EQ(AppleInstallerVerification::cachedVersion(m_app, kImageSize), QStringLiteral("14.4.1"));
}

TEST_F(AppleInstallerVerificationTest, AMissingImageGivesNothing)
{
    recordNow(kImageSize, QStringLiteral("14.4.1"));
    ASSERT_TRUE(QFile::remove(imagePath()));
    EXPECT_EQ(AppleInstallerVerification::sharedSupportModificationDate(m_app), std::nullopt);
    EXPECT_EQ(AppleInstallerVerification::cachedVersion(m_app, kImageSize), std::nullopt);
}

} // namespace
} // namespace corbelan
