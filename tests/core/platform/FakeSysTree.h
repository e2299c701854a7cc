#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan::testing {

// A small sysfs tree in a temporary folder: device folders with their subsystem links and
// attribute files, and the device-number links under dev/block.
class FakeSysTree
{
public:
    [[nodiscard]] QString root() const { return m_folder.path(); }

    // Creates devices/<path>; with a subsystem, links it to bus/<subsystem>.
    void device(const QString &path, const QString &subsystem = {}, const QHash<QString, QString> &attributes = {})
    {
        const QString folder = root() + QStringLiteral("/devices/") + path;
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!subsystem.isEmpty()) {
            const QString bus = root() + QStringLiteral("/bus/") + subsystem;
            ASSERT_TRUE(QDir().mkpath(bus));
            const QString link = folder + QStringLiteral("/subsystem");
            if (!QFileInfo(link).isSymLink()) {
                ASSERT_TRUE(QFile::link(bus, link));
            }
        }
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            file(QStringLiteral("devices/") + path + QLatin1Char('/') + it.key(), it.value());
    }

    // Links dev/block/<number> to devices/<path>, creating that folder.
    void block(const QString &number, const QString &path)
    {
        const QString folder = root() + QStringLiteral("/devices/") + path;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/dev/block")));
        ASSERT_TRUE(QFile::link(folder, root() + QStringLiteral("/dev/block/") + number));
    }

    // Links <link> (relative to the root) to devices/<path>.
    void link(const QString &link, const QString &path)
    {
        const QString at = root() + QLatin1Char('/') + link;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(at).path()));
        ASSERT_TRUE(QFile::link(root() + QStringLiteral("/devices/") + path, at));
    }

    void file(const QString &path, const QString &contents)
    {
        const QString at = root() + QLatin1Char('/') + path;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(at).path()));
        QFile out(at);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents.toUtf8() + '\n');
    }

    // A USB mass-storage disk named `disk` on a port of the given removability, with the
    // block folders of the whole disk and its first partition.
    void usbDisk(const QString &disk, const QString &port, const QString &removable)
    {
        const QString controller = QStringLiteral("pci0000:00/0000:00:14.0");
        device(controller, QStringLiteral("pci"));
        device(controller + QStringLiteral("/usb2"), QStringLiteral("usb"),
               {{QStringLiteral("removable"), QStringLiteral("unknown")}});
        const QString usbDevice = controller + QStringLiteral("/usb2/") + port;
        device(usbDevice, QStringLiteral("usb"), {{QStringLiteral("removable"), removable}});
        device(usbDevice + QLatin1Char('/') + port + QStringLiteral(":1.0"), QStringLiteral("usb"));
        device(usbDevice + QLatin1Char('/') + port + QStringLiteral(":1.0/host6/target6:0:0/6:0:0:0/block/") + disk
               + QLatin1Char('/') + disk + QLatin1Char('1'));
    }

    [[nodiscard]] static QString usbPartition(const QString &disk, const QString &port)
    {
        return QStringLiteral("pci0000:00/0000:00:14.0/usb2/") + port + QLatin1Char('/') + port
               + QStringLiteral(":1.0/host6/target6:0:0/6:0:0:0/block/") + disk + QLatin1Char('/') + disk
               + QLatin1Char('1');
    }

private:
    QTemporaryDir m_folder;
};

} // namespace corbelan::testing
