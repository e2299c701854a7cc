#pragma once

#include "CommandRunning.h"
#include "ToolRunning.h"

#include <memory>

namespace corbelan {

// Text convenience over a tool runner (the real one unless another is given): output only for
// exit status 0, at most 2 MiB, valid UTF-8, trimmed of surrounding white space.
class LocalCommandRunner final : public CommandRunning
{
public:
    // The limit every caller in the application uses.
    static constexpr double kDefaultTimeout = 12.0;
    static constexpr qsizetype kMaximumOutputBytes = qsizetype{2} * 1024 * 1024;

    explicit LocalCommandRunner(double timeout = kDefaultTimeout, std::shared_ptr<const ToolRunning> runner = {});

    [[nodiscard]] std::optional<QString> run(const QString &executable, const QStringList &arguments) const override;

    // The text a result stands for under the rules above.
    [[nodiscard]] static std::optional<QString> textOf(const CommandResult &result);

    double timeout;

private:
    std::shared_ptr<const ToolRunning> m_runner;
};

} // namespace corbelan
