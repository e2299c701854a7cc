#include "HardwareFormatting.h"

#include <QRegularExpression>

namespace corbelan::HardwareFormatting {

namespace {

// Tabs and space separators; line breaks are kept, as the version text's own.
bool isHorizontalSpace(QChar character)
{
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

QString trimmedHorizontalSpace(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<double> decimalNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\A[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\z)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QString> processor(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    QString cleaned = name->trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;

    for (const char *mark : {"(R)", "(TM)", "(r)", "(tm)"})
        cleaned.remove(QLatin1String(mark), Qt::CaseSensitive);

    static const QRegularExpression frequencyPattern(QStringLiteral(R"(\s*@\s*([0-9.]+)\s*GHz)"),
                                                     QRegularExpression::UseUnicodePropertiesOption);
    std::optional<QString> frequency;
    const QRegularExpressionMatch match = frequencyPattern.match(cleaned);
    if (match.hasMatch()) {
        QString digits;
        for (const QChar character : match.captured(0)) {
            if (character.isDigit() || character == QLatin1Char('.'))
                digits.append(character);
        }
        frequency = digits + QStringLiteral(" GHz");
        cleaned.remove(match.capturedStart(0), match.capturedLength(0));
    }

    static const QRegularExpression cpuWord(QStringLiteral(R"(\bCPU\b)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression spaceRun(QStringLiteral(R"(\s+)"), QRegularExpression::UseUnicodePropertiesOption);
    cleaned.remove(cpuWord);
    cleaned.replace(spaceRun, QStringLiteral(" "));
    cleaned = trimmedHorizontalSpace(cleaned);

    if (cleaned.isEmpty())
        return *name;
    if (frequency)
        return cleaned + QStringLiteral(u" · ") + *frequency;
    return cleaned;
}

std::optional<QString> memory(std::optional<quint64> bytes)
{
    const std::optional<QString> size = memorySize(bytes);
    if (!size)
        return std::nullopt;
    return *size + QStringLiteral(" memory");
}

std::optional<QString> memorySize(std::optional<quint64> bytes)
{
    if (!bytes || *bytes == 0)
        return std::nullopt;
    return QString::number(*bytes >> 30) + QStringLiteral(" GB");
}

std::optional<QString> macOS(const std::optional<QString> &version, const QList<Release> &releases)
{
    if (!version)
        return std::nullopt;
    const QString trimmed = trimmedHorizontalSpace(*version);
    if (trimmed.isEmpty())
        return std::nullopt;

    const QStringList pieces = trimmed.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QString majorText;
    if (!pieces.isEmpty()) {
        majorText = pieces.first();
        // Before macOS 11 the major is two numbers: 10.15.7 belongs to 10.15.
        if (majorText == QLatin1String("10") && pieces.size() > 1)
            majorText += QLatin1Char('.') + pieces.at(1);
    }

    if (const std::optional<double> major = decimalNumber(majorText)) {
        if (const std::optional<Release> release = findRelease(releases, *major))
            return QStringLiteral("macOS ") + release->name + QLatin1Char(' ') + trimmed;
    }
    return QStringLiteral("macOS ") + trimmed;
}

} // namespace corbelan::HardwareFormatting
