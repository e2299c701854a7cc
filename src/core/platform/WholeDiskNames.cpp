#include "platform/WholeDiskNames.h"

#include <QByteArrayView>
#include <QFileInfo>

#include <utility>

namespace corbelan {
namespace {

// The device name of each line of diskstats, its third field: "major minor name counters...".
template <typename Visit> void forEachName(QByteArrayView text, Visit visit)
{
    while (!text.isEmpty()) {
        const qsizetype lineEnd = text.indexOf('\n');
        QByteArrayView line = lineEnd < 0 ? text : text.first(lineEnd);
        text = lineEnd < 0 ? QByteArrayView() : text.sliced(lineEnd + 1);
        QByteArrayView field;
        for (int index = 0; index < 3; ++index) {
            qsizetype start = 0;
            while (start < line.size() && (line.at(start) == ' ' || line.at(start) == '\t'))
                ++start;
            qsizetype end = start;
            while (end < line.size() && line.at(end) != ' ' && line.at(end) != '\t')
                ++end;
            field = line.sliced(start, end - start);
            line = line.sliced(end);
        }
        if (!field.isEmpty())
            visit(field);
    }
}

} // namespace

WholeDiskNames::WholeDiskNames(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

bool WholeDiskNames::sameNames(const QByteArray &diskstats) const
{
    qsizetype index = 0;
    bool same = true;
    forEachName(diskstats, [&](QByteArrayView name) {
        same = same && index < m_names.size() && m_names.at(index) == name;
        ++index;
    });
    return same && index == m_names.size();
}

QSet<QString> WholeDiskNames::in(const QByteArray &diskstats)
{
    const std::lock_guard guard(m_lock);
    if (m_known && sameNames(diskstats))
        return m_wholeDisks;
    m_names.clear();
    m_wholeDisks.clear();
    forEachName(diskstats, [this](QByteArrayView name) {
        m_names.append(name.toByteArray());
        const QString device = QString::fromUtf8(name);
        if (!device.contains(QLatin1Char('/'))
            && QFileInfo::exists(m_sysRoot + QLatin1String("/block/") + device + QLatin1String("/device")))
            m_wholeDisks.insert(device);
    });
    m_known = true;
    return m_wholeDisks;
}

} // namespace corbelan
