#include "Formats.h"

#include "DateText.h"

#include "foundation/ByteCountText.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QStringList>

namespace corbelan::Formats {

QString dateTime(const QDateTime &moment, const QDateTime &now, const QLocale &locale)
{
    const QDateTime local = moment.toLocalTime();
    const QDate today = now.toLocalTime().date();
    QString day;
    if (local.date() == today)
        day = QStringLiteral("Today");
    else if (local.date() == today.addDays(-1))
        day = QStringLiteral("Yesterday");
    else
        day = DateText::medium(local.date().toString(Qt::ISODate), locale);
    return day + QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat);
}

QString homeShortened(const QString &path, const QString &home)
{
    if (home.isEmpty() || (path != home && !path.startsWith(home + QLatin1Char('/'))))
        return path;
    return QLatin1Char('~') + path.mid(home.size());
}

QString bytes(qint64 count)
{
    // The shared count keeps a trailing zero ("15.20 GB"); the file manager writes "15.2 GB".
    QString text = fileStyleByteCount(count);
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (space < 0 || point < 0 || point > space)
        return text;
    qsizetype end = space;
    while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end == point + 1)
        end = point;
    return text.left(end) + text.mid(space);
}

QString relative(const QDateTime &moment, const QDateTime &now)
{
    const qint64 interval = moment.secsTo(now);
    if (const qint64 days = interval / 86400; days >= 1)
        return days == 1 ? QStringLiteral("1 day ago") : QString::number(days) + QStringLiteral(" days ago");
    const qint64 hours = interval / 3600;
    if (hours <= 1)
        return QStringLiteral("about an hour ago");
    return QString::number(hours) + QStringLiteral(" hours ago");
}

QString destination(const TimeMachineDestination &destination)
{
    QStringList parts;
    parts << QStringLiteral("Backs up to ") + destination.name.value_or(QStringLiteral("a Time Machine disk"));
    switch (destination.kind) {
    case TimeMachineDestination::Kind::Local:
        parts << (destination.mountPoint ? QStringLiteral("external disk, connected")
                                         : QStringLiteral("external disk, not connected now"));
        break;
    case TimeMachineDestination::Kind::Network:
        parts << QStringLiteral("network")
                     + (destination.networkHost ? QStringLiteral(" (") + *destination.networkHost + QLatin1Char(')')
                                                : QString());
        break;
    case TimeMachineDestination::Kind::Unknown:
        break;
    }
    if (destination.encrypted == true)
        parts << QStringLiteral("encrypted");
    if (destination.bytesAvailable)
        parts << bytes(*destination.bytesAvailable) + QStringLiteral(" free when last seen");
    return parts.join(QStringLiteral(" · ")) + QLatin1Char('.');
}

QString disk(const ExternalDisk &disk)
{
    QString text = disk.name;
    if (disk.sizeBytes)
        text += QStringLiteral(", ") + bytes(*disk.sizeBytes);
    if (disk.connection)
        text += QStringLiteral(", ") + *disk.connection;
    if (disk.volumes.isEmpty()) {
        text += QStringLiteral(" — connected, not mounted");
    } else {
        QStringList volumes;
        for (const ExternalDisk::Volume &volume : disk.volumes) {
            volumes << volume.name
                           + (volume.availableBytes
                                  ? QStringLiteral(" (") + bytes(*volume.availableBytes) + QStringLiteral(" free)")
                                  : QString());
        }
        text += QStringLiteral(" — ") + volumes.join(QStringLiteral(", "));
    }
    if (disk.isTimeMachineDestination)
        text += QStringLiteral(" · Time Machine disk; keep it for backups");
    return text + QLatin1Char('.');
}

QString releaseDate(const QDateTime &date, const QLocale &locale)
{
    return DateText::medium(date.toUTC().date().toString(Qt::ISODate), locale);
}

} // namespace corbelan::Formats
