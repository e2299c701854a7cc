#pragma once

#include "compat/plan/UpgradePlan.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corbelan {

// A section of the troubleshooting page, identified by `id`.
struct TroubleshootingGroup
{
    // One fixed section and the topic ids it lists, in order.
    struct Section
    {
        QString id;
        QString title;
        QStringList topicIds;
    };

    QString id;
    QString title;
    QList<TroubleshootingAdvice> topics;

    // The fixed sections in page order: before, installer, during, after.
    [[nodiscard]] static const QList<Section> &layout();

    // The plan's topics sorted into the fixed sections, in layout order; sections without topics
    // are left out, and topics no section names end up in "Other problems" in input order. Only
    // the first topic of an id is listed in its section.
    [[nodiscard]] static QList<TroubleshootingGroup> groups(const QList<TroubleshootingAdvice> &topics);

    bool operator==(const TroubleshootingGroup &) const = default;
};

} // namespace corbelan
