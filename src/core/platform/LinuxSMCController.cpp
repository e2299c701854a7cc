#include "platform/LinuxSMCController.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <cstring>

namespace corbelan {
namespace {

// The controller's answer for a key it does not know.
constexpr quint8 kKeyNotFound = 0x84;

quint32 fourCharacterCode(const QByteArray &text)
{
    quint32 code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | quint8(i < text.size() ? text.at(i) : ' ');
    return code;
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64).trimmed();
}

// One key: a file holding its value in `scale` units, or a fixed value.
struct SyntheticKey
{
    QByteArray type;
    QString file;
    double scale = 1;
    double fixed = 0;
};

class ApplesmcTransport final : public SMCTransport
{
public:
    explicit ApplesmcTransport(QMap<quint32, SyntheticKey> keys)
        : m_keys(std::move(keys))
    {
        m_keys.insert(fourCharacterCode("#KEY"), {"ui32", {}, 1, double(m_keys.size() + 1)});
    }

    std::optional<SMCParam> call(const SMCParam &input) override
    {
        SMCParam output = input;
        switch (input.command()) {
        case SMCParam::kKeyAtIndex:
            if (input.index() >= quint32(m_keys.size()))
                return refused(output);
            output.setWord(SMCParam::kKeyOffset, std::next(m_keys.cbegin(), input.index()).key());
            return output;
        case SMCParam::kKeyInfo: {
            const auto key = m_keys.constFind(input.key());
            if (key == m_keys.cend())
                return refused(output);
            output.setWord(SMCParam::kDataSizeOffset, quint32(sizeOf(key->type)));
            output.setWord(SMCParam::kDataTypeOffset, fourCharacterCode(key->type));
            return output;
        }
        case SMCParam::kReadBytes:
            return readValue(output);
        default:
            return refused(output);
        }
    }

private:
    static int sizeOf(const QByteArray &type) { return type == "ui8 " ? 1 : 4; }

    static SMCParam refused(SMCParam output)
    {
        output.bytes[SMCParam::kResultOffset] = kKeyNotFound;
        return output;
    }

    std::optional<SMCParam> readValue(SMCParam output) const
    {
        const auto key = m_keys.constFind(output.key());
        if (key == m_keys.cend())
            return refused(output);
        double value = key->fixed;
        if (!key->file.isEmpty()) {
            bool ok = false;
            value = readText(key->file).toDouble(&ok) / key->scale;
            if (!ok)
                return refused(output);
        }
        std::fill(output.bytes.begin() + SMCParam::kBytesOffset, output.bytes.end(), 0);
        if (key->type == "ui8 ") {
            output.bytes[SMCParam::kBytesOffset] = quint8(value);
        } else if (key->type == "ui32") {
            const auto whole = quint32(value);
            for (int i = 0; i < 4; ++i)
                output.bytes[SMCParam::kBytesOffset + i] = quint8(whole >> (24 - 8 * i));
        } else {
            const auto single = float(value);
            quint32 raw = 0;
            std::memcpy(&raw, &single, sizeof raw);
            for (int i = 0; i < 4; ++i)
                output.bytes[SMCParam::kBytesOffset + i] = quint8(raw >> (8 * i));
        }
        return output;
    }

    QMap<quint32, SyntheticKey> m_keys;
};

// The folder holding applesmc's attribute files: the hwmon folder itself on current kernels, its
// device folder on older ones.
QString applesmcFolder(const QString &sysRoot)
{
    const QDir hwmon(sysRoot + QLatin1String("/class/hwmon"));
    const QStringList names = hwmon.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QString folder = hwmon.filePath(name);
        if (readText(folder + QLatin1String("/name")) != "applesmc")
            continue;
        if (QFile::exists(folder + QLatin1String("/fan1_input"))
            || QFile::exists(folder + QLatin1String("/temp1_input")))
            return folder;
        return folder + QLatin1String("/device");
    }
    return {};
}

QMap<quint32, SyntheticKey> keysOf(const QString &folder)
{
    static const QRegularExpression temperatureLabel(QStringLiteral("^temp([0-9]+)_label$"));
    static const QRegularExpression fanInput(QStringLiteral("^fan([0-9]+)_input$"));
    static const QRegularExpression keyName(QStringLiteral("^[\\x21-\\x7e]{4}$"));
    QMap<quint32, SyntheticKey> keys;
    int fans = 0;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
    for (const QString &file : files) {
        if (const QRegularExpressionMatch match = temperatureLabel.match(file); match.hasMatch()) {
            const QByteArray label = readText(folder + QLatin1Char('/') + file);
            if (!keyName.match(QString::fromLatin1(label)).hasMatch())
                continue;
            const QString input = folder + QLatin1String("/temp") + match.captured(1) + QLatin1String("_input");
            keys.insert(fourCharacterCode(label), {"flt ", input, 1000, 0});
        } else if (const QRegularExpressionMatch fan = fanInput.match(file); fan.hasMatch()) {
            const int number = fan.captured(1).toInt();
            if (number < 1 || number > 10)
                continue;
            fans = std::max(fans, number);
            const QByteArray prefix = "F" + QByteArray::number(number - 1);
            const QString base = folder + QLatin1String("/fan") + fan.captured(1);
            keys.insert(fourCharacterCode(prefix + "Ac"), {"flt ", base + QLatin1String("_input"), 1, 0});
            keys.insert(fourCharacterCode(prefix + "Mn"), {"flt ", base + QLatin1String("_min"), 1, 0});
            keys.insert(fourCharacterCode(prefix + "Mx"), {"flt ", base + QLatin1String("_max"), 1, 0});
            keys.insert(fourCharacterCode(prefix + "Tg"), {"flt ", base + QLatin1String("_output"), 1, 0});
        }
    }
    keys.insert(fourCharacterCode("FNum"), {"ui8 ", {}, 1, double(fans)});
    return keys;
}

} // namespace

LinuxSMCController::LinuxSMCController(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

bool LinuxSMCController::isPresent() const
{
    return !applesmcFolder(m_sysRoot).isEmpty();
}

std::unique_ptr<SMCTransport> LinuxSMCController::open() const
{
    const QString folder = applesmcFolder(m_sysRoot);
    if (folder.isEmpty())
        return nullptr;
    return std::make_unique<ApplesmcTransport>(keysOf(folder));
}

} // namespace corbelan
