#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

namespace corbelan {

// A fixed-capacity history: appending to a full buffer drops the oldest element.
template <typename T> class RingBuffer final
{
public:
    // `capacity` must be at least 1.
    explicit RingBuffer(qint64 capacity)
        : m_capacity(capacity)
    {
        if (m_capacity < 1)
            qFatal("RingBuffer needs a capacity of at least 1");
        m_storage.reserve(m_capacity);
    }

    [[nodiscard]] qint64 capacity() const { return m_capacity; }
    [[nodiscard]] qint64 count() const { return m_storage.size(); }
    [[nodiscard]] bool isEmpty() const { return m_storage.isEmpty(); }

    void append(const T &element)
    {
        if (count() < m_capacity) {
            m_storage.append(element);
            return;
        }
        m_storage[m_head] = element;
        m_head = (m_head + 1) % m_capacity;
    }

    // The newest element.
    [[nodiscard]] std::optional<T> last() const
    {
        if (isEmpty())
            return std::nullopt;
        return m_storage.at((m_head + count() - 1) % count());
    }

    // Oldest first.
    [[nodiscard]] QList<T> elements() const
    {
        if (count() != m_capacity || m_head == 0)
            return m_storage;
        return m_storage.mid(m_head) + m_storage.first(m_head);
    }

    void removeAll()
    {
        m_storage.clear();
        m_storage.reserve(m_capacity);
        m_head = 0;
    }

private:
    qint64 m_capacity;
    QList<T> m_storage;
    // Once full, the index of the oldest element.
    qint64 m_head = 0;
};

} // namespace corbelan
