#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace corbelan {

class SMCController;
class SMCTransport;

// A read-only client of the system management controller: lists its keys, asks a key's size and
// type, reads and decodes its value. It never writes a key. Not synchronised; one owner.
class SMCReader final
{
public:
    struct KeyInfo
    {
        // 1 to 32.
        quint32 size = 0;
        // The four-character data type, trailing blanks included ("sp78", "ui8 ", "flt ").
        QString type;

        bool operator==(const KeyInfo &) const = default;
    };

    explicit SMCReader(std::unique_ptr<SMCTransport> transport);
    ~SMCReader();
    SMCReader(const SMCReader &) = delete;
    SMCReader &operator=(const SMCReader &) = delete;

    // A reader on a new connection; nullptr when the controller cannot be reached.
    [[nodiscard]] static std::unique_ptr<SMCReader> open(const SMCController &controller);

    // The number of keys the controller reports; 0 when unknown.
    [[nodiscard]] qint64 keyCount();
    // Key names in index order, at most `limit`; unreadable indexes are skipped.
    [[nodiscard]] QList<QString> allKeys(qint64 limit);
    [[nodiscard]] std::optional<double> read(const QString &key);
    // Cached once found; failed lookups are asked again next time.
    [[nodiscard]] std::optional<KeyInfo> info(const QString &key);

    [[nodiscard]] static std::optional<double> decode(const QString &type, const QByteArray &bytes);
    // "TC0P" is 0x54433050: the first character in the most significant byte.
    [[nodiscard]] static quint32 code(const QString &name);
    // The four characters of a code; empty when they are not ASCII.
    [[nodiscard]] static QString string(quint32 code);

private:
    std::unique_ptr<SMCTransport> m_transport;
    QHash<quint32, KeyInfo> m_infoCache;
};

} // namespace corbelan
