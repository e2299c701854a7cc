#include "platform/KernelFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// The one unescaping of mount-table fields that the mounted volumes, the volume identity and the
// volume watcher share: only a backslash and three octal digits of one byte stand for that byte.
TEST(KernelFilesTest, MountTableFieldsUnescapeOnlyWholeOctalBytes)
{
    const struct
    {
        QByteArray field;
        QString name;
    } rows[] = {
        {"/media/My\\040Stick", QStringLiteral("/media/My Stick")},
        {"tab\\011and\\012line", QStringLiteral("tab\tand\nline")},
        {"back\\134slash", QStringLiteral("back\\slash")},
        {"\\0401", QStringLiteral(" 1")},
        // Not three octal digits of one byte: the text stands as written.
        {"\\777", QStringLiteral("\\777")},
        {"\\+12", QStringLiteral("\\+12")},
        {"\\ 12", QStringLiteral("\\ 12")},
        {"\\048", QStringLiteral("\\048")},
        {"end\\04", QStringLiteral("end\\04")},
        {"end\\", QStringLiteral("end\\")},
        // Bytes above ASCII are UTF-8, escaped or not.
        {"caf\\303\\251", QStringLiteral("café")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(unescapedMountField(row.field), row.name) << row.field.toStdString();
}

TEST(KernelFilesTest, ASysAttributeIsReadTrimmedAndAMissingOneIsNothing)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("type"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Battery\n");
    file.close();
    EXPECT_EQ(readSysText(path), QStringLiteral("Battery"));
    QFile::remove(path);
    EXPECT_EQ(readSysText(path), std::nullopt);
}

// A file kept open is opened once it exists, read whole past its first capacity, and read afresh
// each time: the kernel rewrites its files in place, as this test does.
TEST(KernelFilesTest, AKeptFileIsReadWholeAndAfreshOnEveryRead)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("meminfo"));
    const KeptKernelFile kept(path, 8);
    EXPECT_EQ(kept.read(), std::nullopt) << "not there yet";
    const auto write = [&path](const QByteArray &text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    const QByteArray longer = QByteArray("MemTotal:       16000 kB\n").repeated(40);
    write(longer);
    EXPECT_EQ(kept.read(), longer);
    const std::optional<QByteArray> held = kept.read();
    write("MemTotal: 1 kB\n");
    EXPECT_EQ(kept.read(), QByteArray("MemTotal: 1 kB\n"));
    EXPECT_EQ(held, longer) << "a text still held keeps what it read";
    write(longer + longer);
    EXPECT_EQ(kept.read(), longer + longer) << "a shorter read leaves room for a longer one";
}

} // namespace
} // namespace corbelan
