#pragma once
// The engine's GI kit update manager: the kit's multithreaded CPU update manager whose systems are all
// AtlasedSystems (each knows the atlas record its outputs land in). Made and freed through the kit's allocator.

#include "Platform/Enlighten/EnlightenUpdateManager.h"

class HLRTManager final : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Null when the kit's allocator has no room.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);
    void Release() override;

protected:
    Enlighten::BaseSystem* CreateSystem(const Geo::GeoGuid& id, const Enlighten::InputWorkspace* workspace,
                                        const Enlighten::PrecomputedVisibilityData* visibility) override;

private:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties)
        : Enlighten::MultithreadCpuUpdateManager(properties)
    {
    }
    ~HLRTManager() override = default;
};
