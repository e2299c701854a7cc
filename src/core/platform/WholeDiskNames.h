#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <mutex>

namespace corbelan {

// Tells which devices of /proc/diskstats are whole physical disks: only those have a device link
// under /sys/block; partitions, loop, device-mapper and RAM disks would count the same bytes twice
// or count no disk at all. The answer is remembered until the names in diskstats change (a disk
// plugged in or out, a partition table read again), so a steady system looks nothing up in /sys.
// Safe to call from several threads.
class WholeDiskNames final
{
public:
    explicit WholeDiskNames(QString sysRoot);

    // The whole disks among the devices of `diskstats`, the text of one reading of the file.
    [[nodiscard]] QSet<QString> in(const QByteArray &diskstats);

private:
    [[nodiscard]] bool sameNames(const QByteArray &diskstats) const;

    QString m_sysRoot;
    std::mutex m_lock;
    bool m_known = false;
    QList<QByteArray> m_names;
    QSet<QString> m_wholeDisks;
};

} // namespace corbelan
