/*
 * Runs one fetch and translates the tool's events into status, failure, completion and
 * cancellation events. Output and ticks update the shared run record, which is then sent on as a
 * snapshot; the ending events send their own outcome. The same record answers `diagnostic()` and
 * `state()` after the run.
 */
#include "media/AppleInstallerFetch.h"

#include "media/AppleInstallerFetchPolicy.h"

namespace corbelan {

AppleInstallerFetch::AppleInstallerFetch(AppleToolProcess::Delivery delivery, QString executable,
                                         AppleToolProcess::Timing timing)
    : m_tool(std::move(executable), timing, std::move(delivery))
{
}

bool AppleInstallerFetch::start(const QString &version, const QList<AppleFullInstaller> &available,
                                EventHandler onEvent)
{
    // Both checks come before the reset, so a refused version or a second start leaves the last
    // run's diagnostic and state readable.
    const std::optional<QStringList> arguments = AppleInstallerFetchPolicy::arguments(version, available);
    if (!arguments || m_tool.isRunning())
        return false;
    m_run->state = {};
    m_run->diagnostic.clear();

    using ToolEvent = AppleToolProcess::Event;
    auto handler = [weak = std::weak_ptr<Run>(m_run), onEvent = std::move(onEvent)](const ToolEvent &event) {
        const auto run = weak.lock();
        if (!run || !onEvent)
            return;
        switch (event.kind) {
        case ToolEvent::Kind::Output:
            run->diagnostic += event.text + QLatin1Char('\n');
            // Keeps the newest characters, so a long run cannot grow the text without bound.
            run->diagnostic = run->diagnostic.right(kDiagnosticCharacters);
            run->state.receive(event.text);
            onEvent(Event::progress(run->state));
            return;
        case ToolEvent::Kind::Tick:
            run->state.elapsed = static_cast<int>(event.seconds);
            run->state.waiting = event.waiting;
            onEvent(Event::progress(run->state));
            return;
        case ToolEvent::Kind::Exited:
            // The exit status and the event's text replace the output gathered so far; a failed or
            // stopped run keeps what was gathered.
            run->diagnostic = QStringLiteral("softwareupdate exit %1\n").arg(event.status) + event.text;
            onEvent(event.status == 0 ? Event::completed()
                                      : Event::failed(AppleInstallerFetchPolicy::humanFailure(event.text)));
            return;
        case ToolEvent::Kind::Failed:
            onEvent(Event::failed(event.text));
            return;
        case ToolEvent::Kind::Stopped:
            onEvent(Event::cancelled());
            return;
        }
    };
    return m_tool.start(*arguments, std::move(handler));
}

} // namespace corbelan
