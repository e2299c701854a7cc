/*
 * Looks commands up in a map instead of starting a process. Entries must be keyed the way run()
 * builds its key, which commandKey() provides.
 */
#include "FixtureToolRunner.h"

namespace corbelan {

FixtureToolRunner::FixtureToolRunner(QHash<QString, CommandResult> responses_)
    : responses(std::move(responses_))
{
}

QString FixtureToolRunner::commandKey(const QString &executable, const QStringList &arguments)
{
    // Argument boundaries are not kept: after the executable "a", the one argument "b c" and the
    // two arguments "b" and "c" both give "a b c".
    QStringList parts{executable};
    parts += arguments;
    return parts.join(QLatin1Char(' '));
}

CommandResult FixtureToolRunner::run(const QString &executable, const QStringList &arguments, double /*timeout*/) const
{
    const QString key = commandKey(executable, arguments);
    const auto found = responses.constFind(key);
    if (found != responses.constEnd())
        return *found;
    return {kNoFixtureStatus, {}, QStringLiteral("No fixture for ") + key};
}

} // namespace corbelan
