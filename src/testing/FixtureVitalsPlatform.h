/*
 * Stubs four platform readers with public fields that the overrides return as they stand. Nothing
 * is locked, so the fields must be set while no other thread reads them.
 */
#pragma once

#include "platform/GraphicsAccelerators.h"
#include "platform/InternalBattery.h"
#include "platform/PowerAssertions.h"
#include "platform/StartupVolume.h"

namespace corbelan {

// Fixed answers for the small readers of the vitals source.
class FixtureGraphicsAccelerators final : public GraphicsAccelerators
{
public:
    // A plain list cannot tell a failed reading from no accelerators; both are empty.
    [[nodiscard]] QList<AcceleratorStatistics> statistics() const override { return accelerators; }

    QList<AcceleratorStatistics> accelerators;
};

class FixtureInternalBattery final : public InternalBattery
{
public:
    [[nodiscard]] std::optional<QVariantMap> powerSourceDescription() const override { return powerSource; }
    [[nodiscard]] QVariantMap registryProperties() const override { return registry; }

    // Independent of `registry`: setting one does not change the other. By default this is nullopt
    // and the registry is an empty map.
    std::optional<QVariantMap> powerSource;
    QVariantMap registry;
};

class FixtureStartupVolume final : public StartupVolume
{
public:
    [[nodiscard]] std::optional<StartupCapacity> capacity() const override { return answer; }

    std::optional<StartupCapacity> answer;
};

class FixturePowerAssertions final : public PowerAssertions
{
public:
    [[nodiscard]] std::optional<QHash<qint32, QList<QVariantMap>>> assertionsByProcess() const override
    {
        return assertions;
    }

    // nullopt, the default, and an empty map are different answers.
    std::optional<QHash<qint32, QList<QVariantMap>>> assertions;
};

} // namespace corbelan
