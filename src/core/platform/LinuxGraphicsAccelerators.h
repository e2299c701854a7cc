#pragma once

#include "platform/GraphicsAccelerators.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QString>

#include <chrono>
#include <optional>

namespace corbelan {

// Reads the DRM cards of the sysfs tree: busy share from the device's gpu_busy_percent, and
// temperature (temp1_input) and power (power1_average, else power1_input) from its hwmon folder.
//
// statistics() runs on every sampler tick, so the cards and which of those files each has are
// found once and looked for again only every `rediscoverAfter` (or at once when a file went away);
// each tick then reads just those files. Safe to call from any thread.
class LinuxGraphicsAccelerators final : public GraphicsAccelerators
{
public:
    explicit LinuxGraphicsAccelerators(QString sysRoot = QStringLiteral("/sys"),
                                       std::chrono::milliseconds rediscoverAfter = std::chrono::minutes(1));

    [[nodiscard]] QList<AcceleratorStatistics> statistics() const override;

private:
    // One card's files; a path is empty when the card has no such file.
    struct Card
    {
        QByteArray busyPath;
        QByteArray temperaturePath;
        QByteArray powerPath;
    };

    [[nodiscard]] QList<Card> discover() const;

    QString m_sysRoot;
    std::chrono::milliseconds m_rediscoverAfter;
    mutable QMutex m_lock;
    mutable std::optional<QList<Card>> m_cards;
    mutable QDeadlineTimer m_rediscovery;
};

} // namespace corbelan
