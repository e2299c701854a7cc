#include "platform/LinuxGraphicsAccelerators.h"

#include "platform/KernelFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>

#include <array>

#include <fcntl.h>

namespace corbelan {
namespace {

// The number in a sysfs attribute, read with plain system calls: this runs on every sampler tick.
// Nothing when the file can't be read; `read` tells whether it could.
std::optional<double> number(const QByteArray &path, bool &read)
{
    std::array<char, 64> buffer;
    const qsizetype length = readKernelLine(AT_FDCWD, path.constData(), buffer.data(), buffer.size());
    read = length >= 0;
    if (!read)
        return std::nullopt;
    bool ok = false;
    const double value = QByteArrayView(buffer.data(), length).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> scaled(std::optional<double> value, double divisor)
{
    return value ? std::optional<double>(*value / divisor) : std::nullopt;
}

// `path` as the reader keeps it when the file exists; empty otherwise.
QByteArray existing(const QString &path)
{
    return QFileInfo::exists(path) ? QFile::encodeName(path) : QByteArray();
}

} // namespace

LinuxGraphicsAccelerators::LinuxGraphicsAccelerators(QString sysRoot, std::chrono::milliseconds rediscoverAfter)
    : m_sysRoot(std::move(sysRoot))
    , m_rediscoverAfter(rediscoverAfter)
{
}

QList<LinuxGraphicsAccelerators::Card> LinuxGraphicsAccelerators::discover() const
{
    // Cards only, not their connectors ("card0-HDMI-A-1") or render nodes.
    static const QRegularExpression cardName(QStringLiteral("^card[0-9]+$"));
    const QDir drm(m_sysRoot + QLatin1String("/class/drm"));
    QList<Card> cards;
    for (const QString &name : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        if (!cardName.match(name).hasMatch())
            continue;
        const QString device = drm.filePath(name) + QLatin1String("/device");
        Card card;
        card.busyPath = existing(device + QLatin1String("/gpu_busy_percent"));
        const QDir hwmon(device + QLatin1String("/hwmon"));
        const QStringList monitors = hwmon.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!monitors.isEmpty()) {
            const QString monitor = hwmon.filePath(monitors.first());
            card.temperaturePath = existing(monitor + QLatin1String("/temp1_input"));
            card.powerPath = existing(monitor + QLatin1String("/power1_average"));
            if (card.powerPath.isEmpty())
                card.powerPath = existing(monitor + QLatin1String("/power1_input"));
        }
        cards.append(card);
    }
    return cards;
}

QList<AcceleratorStatistics> LinuxGraphicsAccelerators::statistics() const
{
    const QMutexLocker locker(&m_lock);
    if (!m_cards || m_rediscovery.hasExpired()) {
        m_cards = discover();
        m_rediscovery.setRemainingTime(m_rediscoverAfter);
    }
    bool vanished = false;
    const auto read = [&](const QByteArray &path, double divisor) -> std::optional<double> {
        if (path.isEmpty())
            return std::nullopt;
        bool readable = false;
        const std::optional<double> value = number(path, readable);
        vanished = vanished || !readable;
        return scaled(value, divisor);
    };
    QList<AcceleratorStatistics> result;
    result.reserve(m_cards->size());
    for (const Card &card : std::as_const(*m_cards)) {
        AcceleratorStatistics statistics;
        statistics.utilizationPercent = read(card.busyPath, 1);
        // hwmon gives millidegrees and microwatts.
        statistics.celsius = read(card.temperaturePath, 1000);
        statistics.watts = read(card.powerPath, 1e6);
        result.append(statistics);
    }
    // A card unplugged or a driver unloaded: find what exists at the next call.
    if (vanished)
        m_cards.reset();
    return result;
}

} // namespace corbelan
