#include "system/DiskIdentifier.h"

#include <QRegularExpression>

namespace corbelan {

bool isWholeDiskIdentifier(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("disk[0-9]{1,5}")));
    return pattern.match(text).hasMatch();
}

bool isSliceIdentifier(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("disk[0-9]{1,5}s[0-9]{1,3}")));
    return pattern.match(text).hasMatch();
}

bool isPartitionScheme(const QString &content)
{
    return content.endsWith(QLatin1String("_partition_scheme"));
}

} // namespace corbelan
