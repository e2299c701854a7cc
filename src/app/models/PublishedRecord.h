#pragma once

#include <utility>

namespace corbelan {

// One family of a model's state: the record its getters read, which an operation changes in
// place, and the record last published. An operation that changes several fields publishes once
// at its end, and only a record that differs from the last one published, so observers never
// see a half-done change nor an equal repeat. The record type needs operator==.
template <typename Record> class PublishedRecord final
{
public:
    explicit PublishedRecord(Record initial = Record())
        : m_current(initial)
        , m_published(std::move(initial))
    {
    }

    [[nodiscard]] const Record &get() const { return m_current; }
    [[nodiscard]] Record &edit() { return m_current; }

    // True, once, when the record differs from the one last published; the record then counts
    // as published and the caller emits its change signal.
    [[nodiscard]] bool takeChange()
    {
        if (m_current == m_published)
            return false;
        m_published = m_current;
        return true;
    }

private:
    Record m_current;
    Record m_published;
};

} // namespace corbelan
