#pragma once

#include <QList>
#include <QObject>

namespace corbelan::testing {

// The values one field of a state family took, in order, as the family's change signal reported
// them: a value is recorded only when it differs from the one before, so changes of the family's
// other fields add nothing.
template <typename Family, typename Value> class FieldHistory final
{
public:
    template <typename Model, typename Signal>
    FieldHistory(const Model *model, Signal signal, Value Family::*field, Value initial)
        : m_last(std::move(initial))
    {
        QObject::connect(model, signal, &m_context, [this, field](const Family &family) {
            if (family.*field == m_last)
                return;
            m_last = family.*field;
            values.append(m_last);
        });
    }

    QList<Value> values;

private:
    QObject m_context;
    Value m_last;
};

} // namespace corbelan::testing
