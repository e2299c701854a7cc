/*
 * Reports volumes being mounted, renamed and unmounted, and disks appearing and disappearing,
 * through the caller's handlers. The watch object holds two descriptors, each with its own socket
 * notifier: the mount table, which is read again and compared with the last list on every change,
 * and a netlink socket that delivers kernel uevents. Parsing and comparing sit in static functions
 * that take their input as arguments. The disk memory links the two ends of a disk's life: it is
 * filled at the start and on each add, and consulted on removal.
 */
#include "platform/LinuxVolumeWatching.h"

#include "platform/KernelFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corbelan {
namespace {

// Kernel uevents are far smaller; a longer one is cut and dropped.
constexpr qsizetype kMaximumUeventBytes = 8192;
// The multicast group the kernel itself sends uevents to (udev re-sends on group 2).
constexpr unsigned kKernelUeventGroup = 1;

QString parentPath(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

// The anchors demand a whole path part: "usb1" matches, "usbmisc" does not.
bool hasUsbBus(const QString &devicePath)
{
    static const QRegularExpression bus(QStringLiteral("\\Ausb[0-9]+\\z"));
    const QStringList parts = devicePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) { return bus.match(part).hasMatch(); });
}

// A device path names a folder under sysfs's devices; anything else is not followed.
bool isDevicePath(const QString &path)
{
    if (!path.startsWith(QLatin1String("/devices/")))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::none_of(parts.cbegin(), parts.cend(), [](const QString &part) { return part == QLatin1String(".."); });
}

std::optional<QByteArray> readAll(int descriptor)
{
    // The same descriptor is read again after every change, so each read has to start by going
    // back to the beginning.
    if (::lseek(descriptor, 0, SEEK_SET) < 0)
        return std::nullopt;
    QByteArray text;
    char buffer[65536];
    while (text.size() < kMaximumMountTableBytes) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        text.append(buffer, count);
    }
    // The last chunk can carry the text past the limit. Cutting after the last line end drops a
    // half-read entry, which could otherwise parse as a wrong, shortened mount point.
    if (text.size() >= kMaximumMountTableBytes)
        text.truncate(text.lastIndexOf('\n') + 1);
    return text;
}

// The notifiers belong to the thread that creates the watch, and that thread needs a running event
// loop for changes to arrive.
class LinuxVolumeWatch final : public QObject, public VolumeWatch
{
public:
    LinuxVolumeWatch(const QString &mountTable, QString sysRoot, VolumeWatching::Handlers handlers)
        : m_sysRoot(std::move(sysRoot))
        , m_handlers(std::move(handlers))
    {
        // The two halves are independent: if one can't be set up, it stays silent and the other
        // still works.
        watchMounts(mountTable);
        watchDisks();
    }

    // Both notifiers are children of this object, but QObject would delete them only after this
    // body had closed the descriptors.
    ~LinuxVolumeWatch() override
    {
        // The notifiers go first: a notifier must never outlive its descriptor.
        delete m_mountNotifier;
        delete m_diskNotifier;
        if (m_mountTable >= 0)
            ::close(m_mountTable);
        if (m_uevents >= 0)
            ::close(m_uevents);
    }

private:
    void watchMounts(const QString &mountTable)
    {
        m_mountTable = ::open(QFile::encodeName(mountTable).constData(), O_RDONLY | O_CLOEXEC);
        if (m_mountTable < 0)
            return;
        // This first list is the baseline, so volumes already mounted are not reported. If the
        // read fails the baseline is empty, and the first change reports every mount as new.
        if (const auto text = readAll(m_mountTable))
            m_mounts = LinuxVolumeWatching::parseMounts(*text);
        // The kernel signals a changed mount table as an exceptional condition; an ordinary file
        // like this is otherwise readable at all times, so a Read notifier would not mark changes.
        m_mountNotifier = new QSocketNotifier(m_mountTable, QSocketNotifier::Exception, this);
        connect(m_mountNotifier, &QSocketNotifier::activated, this, [this] { mountsChanged(); });
    }

    void watchDisks()
    {
        // Learns about the disks already present, so that the removal of one can still be
        // classified once its sysfs folder is gone.
        m_disks = LinuxVolumeWatching::knownDisks(m_sysRoot);
        // Non-blocking, because disksChanged() reads until nothing is left and would otherwise
        // stall the event loop on its last read.
        m_uevents = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
        if (m_uevents < 0)
            return;
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = kKernelUeventGroup;
        if (::bind(m_uevents, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_uevents);
            // Back to -1 so that the destructor does not close the same number again, which by
            // then might belong to another file.
            m_uevents = -1;
            return;
        }
        m_diskNotifier = new QSocketNotifier(m_uevents, QSocketNotifier::Read, this);
        connect(m_diskNotifier, &QSocketNotifier::activated, this, [this] { disksChanged(); });
    }

    void mountsChanged()
    {
        const auto text = readAll(m_mountTable);
        // The old list stays in place after a failed read, so the next successful one still finds
        // what changed in between.
        if (!text)
            return;
        QList<LinuxVolumeWatching::MountIdentity> mounts = LinuxVolumeWatching::parseMounts(*text);
        const QList<VolumeEvent> events = LinuxVolumeWatching::compare(m_mounts, mounts);
        // Stored before any handler runs: if a handler spins the event loop and this is entered
        // again, the same changes are not reported twice.
        m_mounts = std::move(mounts);
        for (const VolumeEvent &event : events) {
            if (m_handlers.volume)
                m_handlers.volume(event);
        }
    }

    void disksChanged()
    {
        // One wake-up may stand for several queued messages, so it reads on until recvmsg() has
        // nothing more to give. Each call takes one whole message.
        for (;;) {
            QByteArray message(kMaximumUeventBytes, Qt::Uninitialized);
            sockaddr_nl sender{};
            iovec vector{message.data(), static_cast<size_t>(message.size())};
            msghdr header{};
            header.msg_name = &sender;
            header.msg_namelen = sizeof sender;
            header.msg_iov = &vector;
            header.msg_iovlen = 1;
            const ssize_t count = ::recvmsg(m_uevents, &header, 0);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return;
            // Only the kernel (port 0) speaks for devices; anything another process sends to
            // the group, and anything cut short, is dropped.
            if (header.msg_namelen != sizeof sender || sender.nl_pid != 0 || (header.msg_flags & MSG_TRUNC) != 0)
                continue;
            // Cuts off the uninitialized rest of the buffer, which would otherwise be parsed as
            // further fields.
            message.truncate(count);
            const auto event = LinuxVolumeWatching::diskEvent(message, m_sysRoot, m_disks);
            if (event && m_handlers.disk)
                m_handlers.disk(*event);
        }
    }

    QString m_sysRoot;
    VolumeWatching::Handlers m_handlers;
    int m_mountTable = -1;
    int m_uevents = -1;
    QSocketNotifier *m_mountNotifier = nullptr;
    QSocketNotifier *m_diskNotifier = nullptr;
    // The last mount table read successfully, against which the next one is compared.
    QList<LinuxVolumeWatching::MountIdentity> m_mounts;
    LinuxVolumeWatching::DiskMemory m_disks;
};

} // namespace

LinuxVolumeWatching::LinuxVolumeWatching(QString mountTable, QString sysRoot)
    : m_mountTable(std::move(mountTable))
    , m_sysRoot(std::move(sysRoot))
{
}

std::unique_ptr<VolumeWatch> LinuxVolumeWatching::watch(Handlers handlers) const
{
    return std::make_unique<LinuxVolumeWatch>(m_mountTable, m_sysRoot, std::move(handlers));
}

// Takes the mount ID (field 0) and the mount point (field 4): "36 35 8:1 / /mnt rw ..." gives 36
// and "/mnt". Shorter lines, including the empty one after the last line end, are skipped.
QList<LinuxVolumeWatching::MountIdentity> LinuxVolumeWatching::parseMounts(const QByteArray &text)
{
    QList<MountIdentity> result;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5 || fields.at(0).isEmpty())
            continue;
        QString mountPoint = unescapedMountField(fields.at(4));
        if (!mountPoint.startsWith(QLatin1Char('/')))
            continue;
        result.append(MountIdentity{QString::fromLatin1(fields.at(0)), std::move(mountPoint)});
    }
    return result;
}

// Mounts are matched by ID, not by path. With 36 at /a and 40 at /b before, and 36 at /c and 51 at
// /d after, the events are: renamed from /a to /c, mounted /d, unmounted /b. Unmounts come last
// because they need the complete set of present IDs.
QList<VolumeEvent> LinuxVolumeWatching::compare(const QList<MountIdentity> &before, const QList<MountIdentity> &after)
{
    QHash<QString, QString> earlier;
    for (const MountIdentity &mount : before)
        earlier.insert(mount.id, mount.mountPoint);
    QSet<QString> present;
    QList<VolumeEvent> events;
    for (const MountIdentity &mount : after) {
        present.insert(mount.id);
        const auto found = earlier.constFind(mount.id);
        if (found == earlier.constEnd())
            events.append(VolumeEvent{VolumeEvent::Kind::Mounted, mount.mountPoint, std::nullopt});
        else if (*found != mount.mountPoint)
            events.append(VolumeEvent{VolumeEvent::Kind::Renamed, mount.mountPoint, *found});
    }
    for (const MountIdentity &mount : before) {
        if (!present.contains(mount.id))
            events.append(VolumeEvent{VolumeEvent::Kind::Unmounted, mount.mountPoint, std::nullopt});
    }
    return events;
}

std::optional<bool> LinuxVolumeWatching::isInternal(const QString &sysRoot, const QString &devicePath, bool partition)
{
    if (!isDevicePath(devicePath))
        return std::nullopt;
    // Asked before the removable attribute, because a USB hard disk commonly reports 0 there and
    // would pass for internal.
    if (hasUsbBus(devicePath))
        return false;
    // The attribute belongs to the whole disk, so for a partition the parent folder is asked:
    // ".../sda/sda1" leads to ".../sda/removable".
    QFile file(sysRoot + (partition ? parentPath(devicePath) : devicePath) + QStringLiteral("/removable"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray value = file.read(16).trimmed();
    if (value == "0")
        return true;
    if (value == "1")
        return false;
    return std::nullopt;
}

std::optional<DiskEvent> LinuxVolumeWatching::diskEvent(const QByteArray &message, const QString &sysRoot,
                                                        DiskMemory &memory)
{
    const QList<QByteArray> fields = message.split('\0');
    // A kernel uevent opens with a header such as "add@/devices/..."; the KEY=value fields follow,
    // separated by zero bytes.
    if (fields.isEmpty() || !fields.first().contains('@'))
        return std::nullopt;
    QHash<QByteArray, QByteArray> values;
    for (qsizetype index = 1; index < fields.size(); ++index) {
        const qsizetype equals = fields.at(index).indexOf('=');
        // Splits at the first equals sign, so a value may contain more of them. Fields without a
        // key are ignored.
        if (equals > 0)
            values.insert(fields.at(index).left(equals), fields.at(index).mid(equals + 1));
    }
    const QByteArray action = values.value("ACTION");
    const QString devicePath = QString::fromUtf8(values.value("DEVPATH"));
    if (values.value("SUBSYSTEM") != "block" || (action != "add" && action != "remove") || !isDevicePath(devicePath))
        return std::nullopt;
    const bool partition = values.value("DEVTYPE") == "partition";
    QString name = QString::fromUtf8(values.value("DEVNAME"));
    // Both "/dev/sdb1" and "sdb1" come out as "sdb1"; without a DEVNAME the last part of the
    // device path serves.
    name = name.isEmpty() ? devicePath.section(QLatin1Char('/'), -1) : name.section(QLatin1Char('/'), -1);

    DiskEvent event{action == "add" ? DiskEvent::Kind::Appeared : DiskEvent::Kind::Disappeared, name, std::nullopt};
    if (event.kind == DiskEvent::Kind::Appeared) {
        event.internal = isInternal(sysRoot, devicePath, partition);
        // Only a definite answer is remembered; an unknown one leaves the question open for the
        // removal.
        if (event.internal)
            memory.insert(devicePath, *event.internal);
        return event;
    }
    // On removal the sysfs folder may already be gone, so memory is asked first: the device's own
    // entry, then for a partition its disk's. Only when both are missing is sysfs tried.
    if (const auto known = memory.constFind(devicePath); known != memory.constEnd())
        event.internal = *known;
    else if (const auto disk = memory.constFind(parentPath(devicePath)); partition && disk != memory.constEnd())
        event.internal = *disk;
    else
        event.internal = isInternal(sysRoot, devicePath, partition);
    // A different disk may later appear under the same path and must not inherit this answer.
    memory.remove(devicePath);
    return event;
}

LinuxVolumeWatching::DiskMemory LinuxVolumeWatching::knownDisks(const QString &sysRoot)
{
    DiskMemory memory;
    // Resolved because the entries below are compared as canonical paths; a root reached through a
    // link would match none of them.
    const QString root = QDir(sysRoot).canonicalPath();
    if (root.isEmpty())
        return memory;
    const QFileInfoList entries =
        QDir(sysRoot + QStringLiteral("/class/block")).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString folder = entry.canonicalFilePath();
        if (!folder.startsWith(root + QLatin1Char('/')))
            continue;
        // Keeps the leading slash: with root "/sys", "/sys/devices/x/block/sda" becomes
        // "/devices/x/block/sda", the form DEVPATH has in uevents, so later lookups find the same
        // key.
        const QString devicePath = folder.mid(root.size());
        // sysfs gives a "partition" attribute to partitions and not to whole disks.
        const bool partition = QFileInfo::exists(folder + QStringLiteral("/partition"));
        if (const auto internal = isInternal(sysRoot, devicePath, partition))
            memory.insert(devicePath, *internal);
    }
    return memory;
}

} // namespace corbelan
