/*
 * Checks how the version is read from os-release text and from a file, where unusable input gives
 * 0.0.0 and not an error.
 */
#include "platform/OperatingSystemVersion.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(OperatingSystemVersion, ReadsVersionIdOfOsRelease)
{
    struct Case
    {
        const char *osRelease;
        OperatingSystemVersion expected;
    };
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n", {12, 0, 0}},
        {"VERSION_ID=22.04\n", {22, 4, 0}},
        {"VERSION_ID='3.19.1'\n", {3, 19, 1}},
        {"VERSION_ID=\"2.5.7.9\"\n", {2, 5, 7}},
        {"VERSION_ID=\"40.beta\"\n", {40, 0, 0}},
        {"NAME=Arch Linux\nBUILD_ID=rolling\n", {0, 0, 0}},
        {"VERSION_ID=\"-1\"\n", {0, 0, 0}},
    };
    for (const Case &item : cases)
        EXPECT_EQ(OperatingSystemVersion::fromOsRelease(QString::fromUtf8(item.osRelease)), item.expected)
            << item.osRelease;
    EXPECT_EQ((OperatingSystemVersion{15, 1, 0}).text(), QStringLiteral("15.1.0"));
}

TEST(OperatingSystemVersion, ReadsTheFileAndToleratesItsAbsence)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("os-release"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID=debian\nVERSION_ID=\"12\"\n");
    file.close();
    EXPECT_EQ(OperatingSystemVersion::current(path), (OperatingSystemVersion{12, 0, 0}));
    EXPECT_EQ(OperatingSystemVersion::current(folder.filePath(QStringLiteral("missing"))), OperatingSystemVersion{});
    // A folder exists but cannot be read as a file, and gives the same result as a missing one.
    EXPECT_EQ(OperatingSystemVersion::current(folder.path()), OperatingSystemVersion{});
}

} // namespace
} // namespace corbelan
