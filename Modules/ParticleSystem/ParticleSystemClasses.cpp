// The "ParticleSystem" module's entries in the engine's tables: its classes in the class-registration order,
// and its module record, whose initialisation publishes the particle-module interface.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Interfaces/IParticleSystem.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"

ZORVA_DECLARE_CLASS_REGISTRATION(ParticleSystem)
ZORVA_DECLARE_CLASS_REGISTRATION(ParticleSystemRenderer)
ZORVA_DECLARE_CLASS_REGISTRATION(ParticleSystemForceField)

namespace
{
class ParticlesModule : public IParticleSystem
{
public:
    void SyncAllJobs() override
    {
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->SyncAllJobs();
    }
};

ParticlesModule* s_ParticlesModule = nullptr;

// A camera's light culling asks every playing system that draws for the lights its particles carry.
void ParticleSystemLightsCallback(int32_t type, const CameraCullingParameters& camera, ExtraVisibleLights& out)
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    for (ParticleSystem* system : manager->GetActiveSystems())
    {
        const LightsModule& lights = system->GetModules().lights;
        const GameObject* gameObject = system->GetGameObjectPtr();
        if (!lights.enabled || gameObject == nullptr || !gameObject->IsActive())
            continue;
        const ParticleSystemRenderer* renderer = gameObject->QueryComponent<ParticleSystemRenderer>();
        if (renderer != nullptr && renderer->GetEnabled())
            lights.AddVisibleLights(camera, out, type);
    }
}
const ComponentRequirementTable kParticlesModuleRequirements = {nullptr, 0};

void InitializeParticlesModule()
{
    // Once: the engine may run its initialisation list again after a clean-up.
    if (s_ParticlesModule != nullptr)
        return;
    s_ParticlesModule = ZORVA_NEW(ParticlesModule, kMemParticles)();
    SetIParticleSystem(s_ParticlesModule);
    GetModuleCallbackRecord().lightCulling.Register(&ParticleSystemLightsCallback);
    // The particle renderer's release of its shared geometry buffers joins the graphics layer's list here once
    // particles are drawn.
}

void CleanupParticlesModule()
{
    if (s_ParticlesModule == nullptr)
        return;
    SetIParticleSystem(nullptr);
    GetModuleCallbackRecord().lightCulling.Unregister(&ParticleSystemLightsCallback);
    ZORVA_DELETE(s_ParticlesModule, kMemParticles);
    s_ParticlesModule = nullptr;
}

void ParticlesModuleHook() {}
} // namespace

void RegisterParticleSystemClasses()
{
    RegisterClass_ParticleSystem("ParticleSystem");
    RegisterClass_ParticleSystemRenderer("ParticleSystem");
    RegisterClass_ParticleSystemForceField("ParticleSystem");
}

void RegisterParticlesModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.requirementTables.push_back(&kParticlesModuleRequirements);
    events.moduleHook.Register(&ParticlesModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&InitializeParticlesModule, nullptr, nullptr);
    events.moduleCleanup.Register(&CleanupParticlesModule, nullptr, nullptr);
}
