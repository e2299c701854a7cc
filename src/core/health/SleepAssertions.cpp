/*
 * Turns the raw power assertions of each process into a sorted list of what keeps the system or
 * the display awake. current() fetches the assertions and passes them to parse(), which picks the
 * relevant types, names the process and has reason() shorten or withhold the explanation.
 */
#include "health/SleepAssertions.h"

#include "health/ProcessNaming.h"
#include "platform/PowerAssertions.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace corbelan::SleepAssertions {
namespace {

// Counted in visible characters, not in QChar units.
constexpr int kMaximumReasonCharacters = 80;

// parse() compares types exactly and drops an assertion whose type is in neither this set nor
// displayTypes().
const QSet<QString> &systemTypes()
{
    static const QSet<QString> types{QStringLiteral("PreventUserIdleSystemSleep"),
                                     QStringLiteral("NoIdleSleepAssertion"), QStringLiteral("PreventSystemSleep")};
    return types;
}

const QSet<QString> &displayTypes()
{
    static const QSet<QString> types{QStringLiteral("PreventUserIdleDisplaySleep"),
                                     QStringLiteral("NoDisplaySleepAssertion")};
    return types;
}

// Their assertions are routine.
const QSet<QString> &ignoredProcesses()
{
    static const QSet<QString> names{QStringLiteral("powerd"), QStringLiteral("WindowServer"),
                                     QStringLiteral("coreaudiod"), QStringLiteral("kernel_task")};
    return names;
}

std::optional<QString> stringEntry(const QVariantMap &map, const char *key)
{
    const auto found = map.constFind(QString::fromLatin1(key));
    // The type is tested because QVariant::toString would also turn a number into text.
    if (found == map.cend() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

QString firstCharacters(const QString &text, int count)
{
    // Cutting at grapheme boundaries keeps an emoji or a letter with a combining accent whole,
    // where left(count) could split it.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    while (boundaries.toNextBoundary() != -1) {
        if (++characters == count)
            return text.left(boundaries.position());
    }
    return text;
}

} // namespace

std::optional<QList<SleepBlocker>> current(const PowerAssertions &assertions)
{
    const std::optional<QHash<qint32, QList<QVariantMap>>> byProcess = assertions.assertionsByProcess();
    if (!byProcess)
        return std::nullopt;
    return parse(*byProcess);
}

QList<SleepBlocker> parse(const QHash<qint32, QList<QVariantMap>> &byProcess)
{
    QList<SleepBlocker> blockers;
    for (auto it = byProcess.cbegin(); it != byProcess.cend(); ++it) {
        for (const QVariantMap &assertion : it.value()) {
            const std::optional<QString> type = stringEntry(assertion, PowerAssertions::kTypeKey);
            if (!type)
                continue;
            SleepBlocker blocker;
            if (systemTypes().contains(*type))
                blocker.kind = SleepBlocker::Kind::System;
            else if (displayTypes().contains(*type))
                blocker.kind = SleepBlocker::Kind::Display;
            else
                continue;
            blocker.pid = it.key();
            // Without a name entry, process 412 is called "Process 412". Cleaning comes before the
            // ignore test, so ignoredProcesses() has to list cleaned names.
            blocker.process =
                ProcessNaming::clean(stringEntry(assertion, PowerAssertions::kProcessNameKey)
                                         .value_or(QStringLiteral("Process ") + QString::number(it.key())));
            if (ignoredProcesses().contains(blocker.process))
                continue;
            blocker.reason = reason(stringEntry(assertion, PowerAssertions::kNameKey));
            // Different types can map to one kind: PreventUserIdleSystemSleep and
            // NoIdleSleepAssertion with the same reason from one process give a single entry.
            if (!blockers.contains(blocker))
                blockers.append(blocker);
        }
    }
    // QHash has no fixed order, so the list needs sorting to be orderly. The stable sort keeps
    // blockers with equal kind and name in the order they were added.
    std::stable_sort(blockers.begin(), blockers.end(), [](const SleepBlocker &a, const SleepBlocker &b) {
        if (a.kind != b.kind)
            return a.kind == SleepBlocker::Kind::System;
        // Normalizing makes composed and decomposed accents compare as equal. The order is by code
        // point, so "Zoom" comes before "apple".
        return a.process.normalized(QString::NormalizationForm_C).toUcs4()
               < b.process.normalized(QString::NormalizationForm_C).toUcs4();
    });
    return blockers;
}

QString reason(const std::optional<QString> &text)
{
    if (!text)
        return {};
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return {};
    // A file path: a slash at the start of a word, more characters, another slash.
    static const QRegularExpression path(QStringLiteral("(^|\\s)/[^\\s]+/"));
    // "/tmp/render" is withheld, while "audio/video playback" is kept because its slash is inside
    // a word.
    if (trimmed.contains(QLatin1String("://")) || trimmed.contains(QLatin1String("/Users/"))
        || path.match(trimmed).hasMatch())
        return {};
    return firstCharacters(trimmed, kMaximumReasonCharacters);
}

} // namespace corbelan::SleepAssertions
