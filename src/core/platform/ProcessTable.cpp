#include "platform/ProcessTable.h"

namespace corbelan {
namespace {

class StatelessUsageReader final : public ProcessUsageReader
{
public:
    explicit StatelessUsageReader(const ProcessTable &table)
        : m_table(table)
    {
    }

    std::optional<ProcessUsage> usage(qint32 pid) override { return m_table.usage(pid); }
    void keepOnly(const QList<qint32> &) override {}

private:
    const ProcessTable &m_table;
};

} // namespace

std::unique_ptr<ProcessUsageReader> ProcessTable::usageReader() const
{
    return std::make_unique<StatelessUsageReader>(*this);
}

} // namespace corbelan
