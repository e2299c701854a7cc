#include "UpdateFramework.h"

namespace corbelan {
namespace {

class UnavailableController final : public UpdaterController
{
public:
    std::optional<QString> startUpdater() override
    {
        return QStringLiteral("No application update framework is available on this system.");
    }
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
};

} // namespace

std::unique_ptr<UpdaterController> UnavailableUpdateFramework::makeController(UpdaterDelegate &)
{
    return std::make_unique<UnavailableController>();
}

} // namespace corbelan
