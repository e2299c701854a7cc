/*
 * Turns a tool run into trimmed text or nothing: run() passes the command on with this object's
 * time limit, and textOf() judges the result.
 */
#include "LocalCommandRunner.h"

#include "ProcessToolRunner.h"

#include <QStringDecoder>

namespace corbelan {

LocalCommandRunner::LocalCommandRunner(double timeout_, std::shared_ptr<const ToolRunning> runner)
    : timeout(timeout_)
    , m_runner(runner ? std::move(runner) : std::make_shared<const ProcessToolRunner>())
{
}

std::optional<QString> LocalCommandRunner::run(const QString &executable, const QStringList &arguments) const
{
    return textOf(m_runner->run(executable, arguments, timeout));
}

std::optional<QString> LocalCommandRunner::textOf(const CommandResult &result)
{
    if (result.status != 0 || result.output.size() > kMaximumOutputBytes)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of holding it back for
    // another chunk.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(result.output);
    if (decoder.hasError())
        return std::nullopt;
    return text.trimmed();
}

} // namespace corbelan
