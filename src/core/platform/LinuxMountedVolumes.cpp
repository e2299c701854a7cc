#include "platform/LinuxMountedVolumes.h"

#include "platform/KernelFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace corbelan {
namespace {

// Kernel file systems that hold no stored data. They are left out entirely so that a system
// with many of them (containers mount dozens) is judged by its real volumes only.
const QSet<QString> &pseudoFileSystems()
{
    static const QSet<QString> types{
        QStringLiteral("autofs"),          QStringLiteral("binfmt_misc"), QStringLiteral("bpf"),
        QStringLiteral("cgroup"),          QStringLiteral("cgroup2"),     QStringLiteral("configfs"),
        QStringLiteral("cpuset"),          QStringLiteral("debugfs"),     QStringLiteral("devpts"),
        QStringLiteral("devtmpfs"),        QStringLiteral("efivarfs"),    QStringLiteral("fusectl"),
        QStringLiteral("hugetlbfs"),       QStringLiteral("mqueue"),      QStringLiteral("nsfs"),
        QStringLiteral("pipefs"),          QStringLiteral("proc"),        QStringLiteral("pstore"),
        QStringLiteral("ramfs"),           QStringLiteral("rpc_pipefs"),  QStringLiteral("securityfs"),
        QStringLiteral("selinuxfs"),       QStringLiteral("sockfs"),      QStringLiteral("sysfs"),
        QStringLiteral("tmpfs"),           QStringLiteral("tracefs"),     QStringLiteral("nfsd"),
        QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.portal"), QStringLiteral("fuse.lxcfs"),
    };
    return types;
}

const QSet<QString> &networkFileSystems()
{
    static const QSet<QString> types{
        QStringLiteral("cifs"),  QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("nfs"),
        QStringLiteral("nfs4"),  QStringLiteral("afs"),  QStringLiteral("ceph"),  QStringLiteral("glusterfs"),
        QStringLiteral("davfs"), QStringLiteral("9p"),   QStringLiteral("ncpfs"), QStringLiteral("fuse.sshfs"),
    };
    return types;
}

struct ParsedMount
{
    VolumeMount mount;
    QString source;
};

std::optional<QUrl> urlWith(const QString &scheme, const QString &host, const QString &path)
{
    if (host.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host, QUrl::StrictMode);
    url.setPath(path.isEmpty() ? QStringLiteral("/") : path, QUrl::DecodedMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// "//server/share" for SMB shares.
std::optional<QUrl> smbShare(const QString &source)
{
    if (!source.startsWith(QLatin1String("//")))
        return std::nullopt;
    const QString rest = source.mid(2);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString host = slash < 0 ? rest : rest.left(slash);
    return urlWith(QStringLiteral("smb"), host, slash < 0 ? QString() : rest.mid(slash));
}

// "server:/export" or "[fe80::1]:/export" for NFS exports.
std::optional<QUrl> nfsExport(const QString &source)
{
    QString host;
    qsizetype colon = -1;
    if (source.startsWith(QLatin1Char('['))) {
        const qsizetype close = source.indexOf(QLatin1Char(']'));
        if (close < 0 || close + 1 >= source.size() || source.at(close + 1) != QLatin1Char(':'))
            return std::nullopt;
        host = source.mid(1, close - 1);
        colon = close + 1;
    } else {
        colon = source.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return std::nullopt;
        host = source.left(colon);
    }
    return urlWith(QStringLiteral("nfs"), host, source.mid(colon + 1));
}

std::optional<QUrl> remountOf(const QString &type, const QString &source)
{
    if (type == QLatin1String("cifs") || type == QLatin1String("smb3") || type == QLatin1String("smbfs"))
        return smbShare(source);
    if (type == QLatin1String("nfs") || type == QLatin1String("nfs4"))
        return nfsExport(source);
    if (type == QLatin1String("davfs")) {
        const QUrl url(source, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.host().isEmpty()
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            return url;
    }
    return std::nullopt;
}

// One line: id parent major:minor root mount-point options [optional fields] - type source options
std::optional<ParsedMount> parseLine(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype separator = fields.indexOf(QByteArray("-"), 6);
    if (separator < 6 || separator + 2 >= fields.size())
        return std::nullopt;
    const QString type = unescapedMountField(fields.at(separator + 1));
    if (pseudoFileSystems().contains(type))
        return std::nullopt;
    ParsedMount parsed;
    parsed.mount.mountPoint = unescapedMountField(fields.at(4));
    if (!parsed.mount.mountPoint.startsWith(QLatin1Char('/')))
        return std::nullopt;
    parsed.source = unescapedMountField(fields.at(separator + 2));
    parsed.mount.local = !networkFileSystems().contains(type);
    parsed.mount.remount = remountOf(type, parsed.source);
    parsed.mount.fileSystem = type;
    parsed.mount.device = QString::fromLatin1(fields.at(2));
    return parsed;
}

QList<ParsedMount> parseTable(const QByteArray &text)
{
    QList<ParsedMount> result;
    for (const QByteArray &line : text.split('\n')) {
        if (auto parsed = parseLine(line))
            result.append(std::move(*parsed));
    }
    return result;
}

// Some file systems (btrfs among them) show an anonymous device number; the device node they
// were mounted from names the real one.
QString deviceOfSource(const QString &device, const QString &source)
{
    if (!device.startsWith(QLatin1String("0:")) || !source.startsWith(QLatin1String("/dev/")))
        return device;
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(source).constData(), &status) != 0 || !S_ISBLK(status.st_mode))
        return device;
    return QStringLiteral("%1:%2").arg(major(status.st_rdev)).arg(minor(status.st_rdev));
}

QString subsystemOf(const QString &folder)
{
    const QFileInfo link(folder + QLatin1String("/subsystem"));
    if (!link.isSymLink())
        return {};
    return QFileInfo(link.symLinkTarget()).fileName();
}

QString parentOf(const QString &folder)
{
    return folder.left(folder.lastIndexOf(QLatin1Char('/')));
}

// A USB port the firmware marks as fixed holds a built-in device (an internal card reader).
bool isFixedUsbDevice(QString folder)
{
    while (subsystemOf(folder) == QLatin1String("usb")) {
        if (const auto removable = readSysText(folder + QLatin1String("/removable")))
            return *removable == QLatin1String("fixed");
        folder = parentOf(folder);
    }
    return false;
}

// How the device whose folder is `folder` (or one of its ancestors) is attached, or nullopt
// when no ancestor is on a bus that says so.
std::optional<VolumeDeviceDescription> busDescription(const QString &folder)
{
    const QString subsystem = subsystemOf(folder);
    if (subsystem == QLatin1String("usb"))
        return VolumeDeviceDescription{isFixedUsbDevice(folder), QStringLiteral("USB")};
    if (subsystem == QLatin1String("mmc")) {
        if (readSysText(folder + QLatin1String("/type")) == QStringLiteral("SD"))
            return VolumeDeviceDescription{false, QStringLiteral("Secure Digital")};
        // Soldered eMMC storage.
        return VolumeDeviceDescription{true, std::nullopt};
    }
    if (subsystem == QLatin1String("thunderbolt"))
        return VolumeDeviceDescription{false, QStringLiteral("Thunderbolt")};
    if (subsystem == QLatin1String("firewire"))
        return VolumeDeviceDescription{false, QStringLiteral("FireWire")};
    // PCIe devices behind an external-facing port are Thunderbolt (or USB4) enclosures.
    if (subsystem == QLatin1String("pci")
        && readSysText(folder + QLatin1String("/removable")) == QStringLiteral("removable"))
        return VolumeDeviceDescription{false, QStringLiteral("Thunderbolt")};
    return std::nullopt;
}

std::optional<VolumeDeviceDescription> describe(const QString &blockFolder, const QString &devicesRoot, int depth)
{
    const QString prefix = devicesRoot + QLatin1Char('/');
    if (depth > 4 || !blockFolder.startsWith(prefix))
        return std::nullopt;
    for (QString folder = blockFolder; folder.startsWith(prefix); folder = parentOf(folder)) {
        if (auto description = busDescription(folder))
            return description;
    }
    if (!blockFolder.startsWith(prefix + QLatin1String("virtual/")))
        return VolumeDeviceDescription{true, std::nullopt};
    // A mapped device (an encrypted or logical volume) over exactly one device is described
    // by that device; loop devices and other virtual ones are attached to nothing.
    const QFileInfoList slaves =
        QDir(blockFolder + QLatin1String("/slaves")).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (slaves.size() == 1)
        return describe(slaves.first().canonicalFilePath(), devicesRoot, depth + 1);
    return VolumeDeviceDescription{};
}

} // namespace

LinuxMountedVolumes::LinuxMountedVolumes(QString mountTable, QString sysRoot)
    : m_mountTable(std::move(mountTable))
    , m_sysRoot(std::move(sysRoot))
{
}

QList<VolumeMount> LinuxMountedVolumes::parseMountTable(const QByteArray &text)
{
    QList<VolumeMount> result;
    for (ParsedMount &parsed : parseTable(text))
        result.append(std::move(parsed.mount));
    return result;
}

std::optional<QList<VolumeMount>> LinuxMountedVolumes::mounts() const
{
    const std::optional<QByteArray> text = readTextUpTo(m_mountTable, kMaximumTableBytes);
    if (!text)
        return std::nullopt;
    QList<VolumeMount> result;
    for (ParsedMount &parsed : parseTable(*text)) {
        parsed.mount.device = deviceOfSource(parsed.mount.device, parsed.source);
        result.append(std::move(parsed.mount));
    }
    return result;
}

std::optional<VolumeCapacity> LinuxMountedVolumes::capacity(const QString &path) const
{
    struct statvfs status
    {
    };
    if (::statvfs(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    qint64 available = 0;
    qint64 total = 0;
    const auto blockSize = static_cast<qint64>(status.f_frsize);
    if (__builtin_mul_overflow(static_cast<qint64>(status.f_bavail), blockSize, &available)
        || __builtin_mul_overflow(static_cast<qint64>(status.f_blocks), blockSize, &total))
        return std::nullopt;
    // Linux keeps no purgeable space, so there is no larger estimate to give.
    return VolumeCapacity{available, total, std::nullopt};
}

std::optional<VolumeDeviceDescription> LinuxMountedVolumes::device(const VolumeMount &mount) const
{
    static const QRegularExpression deviceNumber(QStringLiteral("\\A[0-9]+:[0-9]+\\z"));
    if (!deviceNumber.match(mount.device).hasMatch() || mount.device.startsWith(QLatin1String("0:")))
        return std::nullopt;
    const QString root = QDir(m_sysRoot).canonicalPath();
    const QString folder = QFileInfo(m_sysRoot + QLatin1String("/dev/block/") + mount.device).canonicalFilePath();
    if (root.isEmpty() || folder.isEmpty())
        return std::nullopt;
    return describe(folder, root + QLatin1String("/devices"), 0);
}

} // namespace corbelan
