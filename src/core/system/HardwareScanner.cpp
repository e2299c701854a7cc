#include "system/HardwareScanner.h"

#include "foundation/TextValidation.h"
#include "process/CommandRunning.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace corbelan {
namespace {

const QString kSysctl = QStringLiteral("/usr/sbin/sysctl");
const QString kSwVers = QStringLiteral("/usr/bin/sw_vers");
const QString kSystemProfiler = QStringLiteral("/usr/sbin/system_profiler");

// Qt's \d matches only the ASCII digits, so a version or model number in another script's
// digits is refused rather than taken as a number.
const QRegularExpression &modelPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:Mac|MacBookPro|MacBookAir|MacBook|Macmini|MacPro|iMac|iMacPro|)"
                       R"(VirtualMac)\d{1,3},\d{1,3}$)"));
    return pattern;
}

const QRegularExpression &versionPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{1,2}(?:\.\d{1,3}){1,2}$)"));
    return pattern;
}

const QRegularExpression &buildPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[A-Za-z0-9]{3,20}$)"));
    return pattern;
}

// The plain check: trimming, the length cap and the control-character test, no pattern.
const QRegularExpression &anyText()
{
    static const QRegularExpression pattern(QStringLiteral(".*"), QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

std::optional<QString> valid(const std::optional<QString> &text, const QRegularExpression &pattern)
{
    return acceptedText(text, pattern);
}

// An unsigned decimal: an optional sign, then ASCII digits only; "-" is allowed only before a
// zero value. Anything else, or a value past 64 bits, reads as nothing.
std::optional<quint64> readUnsigned(const QString &text)
{
    qsizetype index = 0;
    bool negative = false;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        index = 1;
    }
    if (index == text.size())
        return std::nullopt;
    quint64 value = 0;
    constexpr quint64 kMaximum = std::numeric_limits<quint64>::max();
    for (; index < text.size(); ++index) {
        const char16_t unit = text.at(index).unicode();
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        const quint64 digit = unit - u'0';
        if (value > (kMaximum - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

std::optional<quint64> memoryBytes(const std::optional<QString> &memory)
{
    if (!memory)
        return std::nullopt;
    const QString text = trimmed(*memory);
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<quint64> value = readUnsigned(text);
    // Beyond 2^63 - 1 a size cannot be a JSON integer and would not survive its own JSON form.
    if (!value || *value == 0 || *value > static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return value;
}

std::optional<QString> architecture(const std::optional<QString> &arm64, const std::optional<QString> &processor)
{
    if (arm64 && trimmed(*arm64) == QLatin1String("1"))
        return QStringLiteral("arm64");
    if (processor && processor->contains(QLatin1String("Intel"), Qt::CaseInsensitive))
        return QStringLiteral("x86_64");
    return std::nullopt;
}

std::optional<QString> graphicsName(const QJsonObject &display, const QString &key)
{
    const QJsonValue value = display.value(key);
    if (!value.isString())
        return std::nullopt;
    return valid(value.toString(), anyText());
}

QStringList graphics(const std::optional<QString> &displaysJson)
{
    if (!displaysJson)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(displaysJson->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonValue displays = document.object().value(QStringLiteral("SPDisplaysDataType"));
    if (!displays.isArray())
        return {};
    const QJsonArray entries = displays.toArray();
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            return {};
    }
    QStringList names;
    QSet<QString> seen;
    for (const QJsonValue &entry : entries) {
        const QJsonObject display = entry.toObject();
        std::optional<QString> name = graphicsName(display, QStringLiteral("sppci_model"));
        if (!name)
            name = graphicsName(display, QStringLiteral("_name"));
        if (name && !seen.contains(*name)) {
            seen.insert(*name);
            names.append(*name);
        }
    }
    return names;
}

} // namespace

HardwareScanner::HardwareScanner(std::shared_ptr<const CommandRunning> runner_)
    : runner(std::move(runner_))
{
}

HardwareProfile HardwareScanner::scan() const
{
    const auto sysctl = [this](const char *key) {
        return runner->run(kSysctl, {QStringLiteral("-n"), QString::fromLatin1(key)});
    };
    const std::optional<QString> model = sysctl("hw.model");
    const std::optional<QString> processor = sysctl("machdep.cpu.brand_string");
    const std::optional<QString> arm64 = sysctl("hw.optional.arm64");
    const std::optional<QString> memory = sysctl("hw.memsize");
    const std::optional<QString> osVersion = runner->run(kSwVers, {QStringLiteral("-productVersion")});
    const std::optional<QString> osBuild = runner->run(kSwVers, {QStringLiteral("-buildVersion")});
    const std::optional<QString> displays = runner->run(
        kSystemProfiler, {QStringLiteral("SPDisplaysDataType"), QStringLiteral("-json"), QStringLiteral("-detailLevel"),
                          QStringLiteral("mini"), QStringLiteral("-timeout"), QStringLiteral("8")});
    return parse(model, processor, arm64, memory, osVersion, osBuild, displays);
}

HardwareProfile HardwareScanner::parse(const std::optional<QString> &model, const std::optional<QString> &processor,
                                       const std::optional<QString> &arm64, const std::optional<QString> &memory,
                                       const std::optional<QString> &osVersion, const std::optional<QString> &osBuild,
                                       const std::optional<QString> &displaysJson)
{
    HardwareProfile profile;
    profile.modelIdentifier = valid(model, modelPattern());
    profile.osVersion = valid(osVersion, versionPattern());
    profile.osBuild = valid(osBuild, buildPattern());
    profile.memoryBytes = memoryBytes(memory);
    profile.processor = valid(processor, anyText());
    profile.architecture = architecture(arm64, profile.processor);
    profile.graphics = graphics(displaysJson);

    if (!profile.modelIdentifier)
        profile.warnings.append(
            QStringLiteral("The Mac model identifier could not be read. You can choose a model manually."));
    if (!profile.osVersion)
        profile.warnings.append(
            QStringLiteral("The installed macOS version is unavailable; compatibility advice is limited."));
    if (profile.graphics.isEmpty())
        profile.warnings.append(
            QStringLiteral("Graphics hardware is unavailable. Do not assume a particular GPU configuration."));
    if (!profile.memoryBytes)
        profile.warnings.append(kMemoryUnavailable);
    return profile;
}

} // namespace corbelan
