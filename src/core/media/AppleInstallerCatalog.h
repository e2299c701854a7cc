#pragma once

#include "media/AppleFullInstaller.h"
#include "media/AppleToolProcess.h"
#include "process/ToolRunning.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

namespace corbelan {

// Lists the full macOS installers Apple offers this Mac, one listing at a time, streaming what
// it has found so far. Call it from the owner's thread; callbacks arrive there.
class AppleInstallerCatalog final
{
public:
    using ItemsHandler = std::function<void(const QList<AppleFullInstaller> &)>;
    using Completion = std::function<void(const std::variant<QList<AppleFullInstaller>, ToolFailure> &)>;

    static inline const QString kExecutable = QStringLiteral("/usr/sbin/softwareupdate");
    static inline const QString kUnfinishedSentence =
        QStringLiteral("Apple's list could not finish. Any listed choices came from Apple; refresh before retrying. "
                       "Host eligibility can differ from the destination Mac.");
    static inline const QString kTimedOutSentence =
        QStringLiteral("Apple's installer list timed out. Check your connection and try Check Again. For an "
                       "unsupported Intel Mac, use OCLP's Download macOS installer option.");

    explicit AppleInstallerCatalog(AppleToolProcess::Delivery delivery, QString executable = kExecutable,
                                   AppleToolProcess::Timing timing = AppleToolProcess::Timing::list());

    [[nodiscard]] static QStringList arguments() { return {QStringLiteral("--list-full-installers")}; }

    [[nodiscard]] bool isRunning() const { return m_tool.isRunning(); }

    // False while a listing runs or when the tool cannot be launched. `onItems` gets the whole
    // list after every output line once something was found (first entry per build, in output
    // order); `completion` is called exactly once at the end.
    [[nodiscard]] bool start(ItemsHandler onItems, Completion completion);

    // The installers of the current or last listing.
    [[nodiscard]] QList<AppleFullInstaller> items() const { return *m_items; }

private:
    AppleToolProcess m_tool;
    std::shared_ptr<QList<AppleFullInstaller>> m_items = std::make_shared<QList<AppleFullInstaller>>();
};

} // namespace corbelan
