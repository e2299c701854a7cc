/*
 * Checks how a path is turned into the UUID of the file system that holds it. The fixture lays out
 * a mount table and a /dev tree as plain files and links in a temporary folder, so its tests need
 * neither real devices nor root rights. reader() points a new LinuxVolumeIdentity at that folder
 * for each question, so a changed mount table is seen by the next call. The last test leaves the
 * fixture and compares the answer for the machine's own root with findmnt.
 */
#include "platform/LinuxVolumeIdentity.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace corbelan {
namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// symlink stores the target text as it stands, so a relative target counts from the folder of the
// link: ../dm-0 in dev/mapper leads to dev/dm-0.
void link(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
}

// A prepared /dev with two partitions known by UUID and a mount table that mounts them (and a
// memory file system) below the test folder.
class LinuxVolumeIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString dev = devRoot();
        writeText(dev + QStringLiteral("/sdb1"), {});
        writeText(dev + QStringLiteral("/sdc1"), {});
        writeText(dev + QStringLiteral("/dm-0"), {});
        // The mount table names /dev/mapper/vault while the UUID link leads to dm-0, so the two
        // agree only once both links are followed.
        link(QStringLiteral("../dm-0"), dev + QStringLiteral("/mapper/vault"));
        link(QStringLiteral("../../sdb1"), dev + QStringLiteral("/disk/by-uuid/4A1B-22C3"));
        link(QStringLiteral("../../sdc1"), dev + QStringLiteral("/disk/by-uuid/0f3e1c9a-7d1b-4c55-9e0a-6f2b7c8d9e01"));
        link(QStringLiteral("../../dm-0"), dev + QStringLiteral("/disk/by-uuid/b2c4e6f8-0000-4000-8000-000000000001"));
        // shm gets a folder but no mount of its own, so it falls to the root entry. The folder
        // "gone" is left out on purpose for the missing path.
        for (const char *folder : {"media/TESSARY/kit", "media/My Stick", "media/TESSARY/inner", "shm", "vault"})
            QDir().mkpath(m_root.filePath(QString::fromUtf8(folder)));
        const QString root = m_root.path();
        // Rows follow mountinfo: the fifth field is the mount point, and after the lone dash come
        // the type and the source. A space in a mount point is written as \040, and the last row
        // checks that an unreadable line does not spoil the others.
        const QByteArray table = QStringLiteral("27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                                                "40 27 8:17 / %1/media/TESSARY rw - vfat /dev/sdb1 rw\n"
                                                "41 27 8:33 / %1/media/My\\040Stick rw - exfat /dev/sdc1 rw\n"
                                                "42 40 0:50 / %1/media/TESSARY/inner rw - tmpfs tmpfs rw\n"
                                                "43 27 254:1 / %1/vault rw - ext4 /dev/mapper/vault rw\n"
                                                "garbage line\n")
                                     .arg(root)
                                     .toUtf8();
        writeText(m_root.filePath(QStringLiteral("mountinfo")), table);
    }

    [[nodiscard]] QString devRoot() const { return m_root.filePath(QStringLiteral("dev")); }
    [[nodiscard]] LinuxVolumeIdentity reader() const
    {
        return LinuxVolumeIdentity(m_root.filePath(QStringLiteral("mountinfo")), devRoot());
    }

    QTemporaryDir m_root;
};

TEST_F(LinuxVolumeIdentityTest, NamesTheUuidOfTheMountThatHoldsThePath)
{
    // The path lies below both / and media/TESSARY, and the deeper mount has to win.
    EXPECT_EQ(reader().identity(m_root.filePath(QStringLiteral("media/TESSARY/kit"))), QStringLiteral("4A1B-22C3"));
    EXPECT_EQ(reader().identity(m_root.filePath(QStringLiteral("media/My Stick"))),
              QStringLiteral("0f3e1c9a-7d1b-4c55-9e0a-6f2b7c8d9e01"));
    // A device reached through a mapper link.
    EXPECT_EQ(reader().identity(m_root.filePath(QStringLiteral("vault"))),
              QStringLiteral("b2c4e6f8-0000-4000-8000-000000000001"));
    // A memory file system mounted inside the volume has no identity of its own.
    EXPECT_EQ(reader().identity(m_root.filePath(QStringLiteral("media/TESSARY/inner"))), std::nullopt);
    // /dev/vda has no UUID link here; a missing path has no volume.
    EXPECT_EQ(reader().identity(m_root.filePath(QStringLiteral("shm"))), std::nullopt);
    EXPECT_EQ(reader().identity(m_root.filePath(QStringLiteral("gone"))), std::nullopt);
}

TEST_F(LinuxVolumeIdentityTest, AnotherDriveAtTheSameMountPointHasAnotherIdentity)
{
    const QString mountPoint = m_root.filePath(QStringLiteral("media/TESSARY"));
    const QString before = reader().identity(mountPoint).value_or(QString());
    // The inner block closes the file before writeText opens it again and truncates it.
    QByteArray table;
    {
        QFile file(m_root.filePath(QStringLiteral("mountinfo")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        table = file.readAll();
    }
    // Only the source changes. The mount point and the 8:17 device number stay, so the new answer
    // has to come from the source name.
    table.replace("/dev/sdb1", "/dev/sdc1");
    writeText(m_root.filePath(QStringLiteral("mountinfo")), table);
    const std::optional<QString> after = reader().identity(mountPoint);
    ASSERT_TRUE(after);
    EXPECT_NE(*after, before);
}

TEST(LinuxVolumeIdentitySystemTest, TheRootFileSystemMatchesFindmnt)
{
    const QString findmnt = QStandardPaths::findExecutable(QStringLiteral("findmnt"));
    if (findmnt.isEmpty())
        GTEST_SKIP() << "findmnt is not installed";
    QProcess process;
    // -n drops the heading and -o limits the output to the UUID column, which leaves one bare
    // value to compare.
    process.start(findmnt, {QStringLiteral("-no"), QStringLiteral("UUID"), QStringLiteral("/")});
    ASSERT_TRUE(process.waitForFinished(-1));
    const QString expected = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    const std::optional<QString> identity = LinuxVolumeIdentity().identity(QStringLiteral("/"));
    // On a root without a UUID, such as an overlay, both sides come out as an empty string and
    // still agree.
    EXPECT_EQ(identity.value_or(QString()), expected);
}

} // namespace
} // namespace corbelan
