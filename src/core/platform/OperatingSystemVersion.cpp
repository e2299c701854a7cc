#include "OperatingSystemVersion.h"

#include "foundation/RegularFile.h"

#include <QStringList>

#include <array>
#include <cstring>

namespace corbelan {
namespace {

// os-release is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaximumOsReleaseBytes = qint64{64} * 1024;
constexpr int kMaximumComponent = 1'000'000;

QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString OperatingSystemVersion::text() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

OperatingSystemVersion OperatingSystemVersion::fromOsRelease(const QString &osRelease)
{
    QString versionId;
    for (const QString &line : osRelease.split(u'\n')) {
        if (line.startsWith(QLatin1String("VERSION_ID=")))
            versionId = unquoted(line.mid(qsizetype(std::strlen("VERSION_ID="))));
    }
    std::array<int, 3> parts{0, 0, 0};
    const QStringList pieces = versionId.split(u'.');
    for (qsizetype index = 0; index < pieces.size() && index < qsizetype(parts.size()); ++index) {
        bool isNumber = false;
        const int value = pieces.at(index).toInt(&isNumber);
        if (!isNumber || value < 0 || value > kMaximumComponent)
            break;
        parts.at(std::size_t(index)) = value;
    }
    return {parts[0], parts[1], parts[2]};
}

OperatingSystemVersion OperatingSystemVersion::current(const QString &path)
{
    const RegularFileContents contents = readRegularFile(path, kMaximumOsReleaseBytes);
    if (!contents.isRead())
        return {};
    return fromOsRelease(QString::fromUtf8(contents.bytes));
}

} // namespace corbelan
