#include "LocalInstaller.h"

#include "foundation/JsonCoding.h"

#include <cmath>

namespace corbelan {
namespace {

// A piece reads as a number only when it is made wholly of ASCII digits and its value is finite
// (several hundred digits would read as infinity).
bool readsAsNumber(QStringView piece)
{
    if (piece.isEmpty())
        return false;
    for (const QChar character : piece) {
        if (character < u'0' || character > u'9')
            return false;
    }
    bool ok = false;
    const double value = piece.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

std::optional<double> LocalInstaller::majorOf(const std::optional<QString> &version)
{
    if (!version)
        return std::nullopt;
    QList<QStringView> numbers;
    for (const QStringView piece : QStringView(*version).split(u'.', Qt::SkipEmptyParts)) {
        if (readsAsNumber(piece))
            numbers.append(piece);
        if (numbers.size() == 2)
            break;
    }
    if (numbers.isEmpty())
        return std::nullopt;
    const double first = numbers.first().toDouble();
    if (numbers.size() == 1 || first != 10)
        return first;
    bool ok = false;
    const qint64 second = numbers.at(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QStringLiteral("10.%1").arg(second).toDouble();
}

QJsonObject toJson(const LocalInstaller &installer)
{
    return JsonWriter()
        .set(QStringLiteral("path"), installer.path)
        .set(QStringLiteral("name"), installer.name)
        .setOptional(QStringLiteral("version"), installer.version)
        .setOptional(QStringLiteral("sizeBytes"), installer.sizeBytes)
        .object();
}

LocalInstaller localInstallerFromJson(const JsonReader &reader)
{
    return {
        reader.string(QStringLiteral("path")),
        reader.string(QStringLiteral("name")),
        reader.optionalString(QStringLiteral("version")),
        reader.optionalInteger(QStringLiteral("sizeBytes")),
    };
}

} // namespace corbelan
