/*
 * Runs Apple's listing tool and turns its output into a growing list of installers. Each output
 * event is parsed, builds not seen before are appended, and the list so far goes to `onItems`; the
 * event that ends the run then goes to `completion`. The list is shared between the catalog, which
 * hands out copies, and the handler, which holds it weakly.
 */
#include "media/AppleInstallerCatalog.h"

#include "media/InstallerAndPatcherScanner.h"

#include <algorithm>

namespace corbelan {

AppleInstallerCatalog::AppleInstallerCatalog(AppleToolProcess::Delivery delivery, QString executable,
                                             AppleToolProcess::Timing timing)
    : m_tool(std::move(executable), timing, std::move(delivery))
{
}

bool AppleInstallerCatalog::start(ItemsHandler onItems, Completion completion)
{
    if (m_tool.isRunning())
        return false;
    // Cleared after the running check, so a refused second start leaves the current list alone,
    // while a failed launch leaves it empty.
    m_items->clear();

    using ToolEvent = AppleToolProcess::Event;
    auto handler = [weak = std::weak_ptr<QList<AppleFullInstaller>>(m_items), onItems = std::move(onItems),
                    completion = std::move(completion)](const ToolEvent &event) {
        // If the catalog is gone when an event arrives, the lock fails and neither callback runs.
        const auto items = weak.lock();
        if (!items)
            return;
        switch (event.kind) {
        case ToolEvent::Kind::Output:
            for (const AppleFullInstaller &found : InstallerAndPatcherScanner::parseFullInstallers(event.text)) {
                const bool known = std::any_of(items->cbegin(), items->cend(),
                                               [&found](const auto &item) { return item.build == found.build; });
                if (!known)
                    items->append(found);
            }
            if (!items->isEmpty() && onItems)
                onItems(*items);
            return;
        case ToolEvent::Kind::Tick:
            return;
        case ToolEvent::Kind::Exited:
            if (!completion)
                return;
            // An exit status of 0 with nothing parsed still counts as a failure.
            if (event.status == 0 && !items->isEmpty())
                completion(*items);
            else
                completion(ToolFailure{kUnfinishedSentence});
            return;
        case ToolEvent::Kind::Failed:
        case ToolEvent::Kind::Stopped:
            if (completion)
                completion(ToolFailure{kTimedOutSentence});
            return;
        }
    };
    return m_tool.start(arguments(), std::move(handler));
}

} // namespace corbelan
