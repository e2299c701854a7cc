/*
 * Sorts troubleshooting topics into the fixed sections of the page. layout() holds the table of
 * sections and topic ids, and groups() fills it from the input while a second list tracks what no
 * section has claimed. Adding an id to the table is enough to move its topic out of the closing
 * group.
 */
#include "TroubleshootingGroup.h"

#include <algorithm>

namespace corbelan {

const QList<TroubleshootingGroup::Section> &TroubleshootingGroup::layout()
{
    static const QList<Section> sections{
        {QStringLiteral("before"), QStringLiteral("Before upgrading"), {QStringLiteral("backup")}},
        {QStringLiteral("installer"),
         QStringLiteral("Installer and startup"),
         {QStringLiteral("usb"), QStringLiteral("boot")}},
        {QStringLiteral("during"), QStringLiteral("Problems during installation"), {QStringLiteral("freeze")}},
        {QStringLiteral("after"),
         QStringLiteral("After installation"),
         {QStringLiteral("wifi"), QStringLiteral("graphics"), QStringLiteral("input"), QStringLiteral("ota")}},
    };
    return sections;
}

QList<TroubleshootingGroup> TroubleshootingGroup::groups(const QList<TroubleshootingAdvice> &topics)
{
    QList<TroubleshootingGroup> result;
    // Shrinks with each section, while `topics` stays whole for the lookups.
    QList<TroubleshootingAdvice> remainder = topics;
    for (const Section &section : layout()) {
        TroubleshootingGroup group{section.id, section.title, {}};
        // The section's order decides, not the input's: topics given as "boot", "usb" are listed
        // as "usb", "boot".
        for (const QString &topicId : section.topicIds) {
            const auto first =
                std::find_if(topics.cbegin(), topics.cend(),
                             [&topicId](const TroubleshootingAdvice &topic) { return topic.id == topicId; });
            if (first != topics.cend())
                group.topics.append(*first);
        }
        // Later topics of a listed id are dropped rather than shown under "Other problems".
        remainder.removeIf(
            [&section](const TroubleshootingAdvice &topic) { return section.topicIds.contains(topic.id); });
        if (!group.topics.isEmpty())
            result.append(group);
    }
    if (!remainder.isEmpty())
        result.append({QStringLiteral("other"), QStringLiteral("Other problems"), remainder});
    return result;
}

} // namespace corbelan
