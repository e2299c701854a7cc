#pragma once

#include "ToolRunning.h"

#include <functional>

namespace corbelan {

// The real tool runner. The child gets exactly LANG=en_US.UTF-8 and
// PATH=/usr/bin:/bin:/usr/sbin:/sbin, standard input from /dev/null, and a pipe for each output
// stream. A run ends when the child exits, the time limit passes or `isCancelled` answers true
// (asked at least every 50 ms from the calling thread); a child still running then gets SIGTERM
// and, 2 s later, SIGKILL. It lasts at most about the limit plus 6.55 s.
class ProcessToolRunner final : public ToolRunning
{
public:
    using CancelQuery = std::function<bool()>;

    // `isCancelled` may be called from the thread that calls run().
    explicit ProcessToolRunner(CancelQuery isCancelled = {});

    [[nodiscard]] CommandResult run(const QString &executable, const QStringList &arguments,
                                    double timeout) const override;

private:
    [[nodiscard]] bool cancelled() const;

    CancelQuery m_isCancelled;
};

} // namespace corbelan
