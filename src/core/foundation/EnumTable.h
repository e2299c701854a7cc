#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace corbelan {

// The one mapping between an enumeration and its raw strings, used for encoding and decoding.
// Raw strings are compared exactly and case-sensitively.
template <typename E> class EnumTable final
{
public:
    EnumTable(std::initializer_list<std::pair<E, const char *>> entries)
    {
        m_entries.reserve(entries.size());
        for (const auto &[value, raw] : entries)
            m_entries.emplace_back(value, QString::fromUtf8(raw));
    }

    [[nodiscard]] QString toRaw(E value) const
    {
        for (const auto &[candidate, raw] : m_entries) {
            if (candidate == value)
                return raw;
        }
        Q_ASSERT_X(false, "EnumTable::toRaw", "value missing from its table");
        return {};
    }

    [[nodiscard]] std::optional<E> fromRaw(const QString &raw) const
    {
        for (const auto &[value, candidate] : m_entries) {
            if (candidate == raw)
                return value;
        }
        return std::nullopt;
    }

    [[nodiscard]] const std::vector<std::pair<E, QString>> &entries() const { return m_entries; }

private:
    std::vector<std::pair<E, QString>> m_entries;
};

} // namespace corbelan
