// The "ParticleSystem" module's entries in the engine's tables: its classes in the class-registration order,
// and its module record, whose initialisation publishes the particle-module interface.

#include "Modules/ParticleSystem/ParticleSystemManager.h"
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
const ComponentRequirementTable kParticlesModuleRequirements = {nullptr, 0};

void InitializeParticlesModule()
{
    // Once: the engine may run its initialisation list again after a clean-up.
    if (s_ParticlesModule != nullptr)
        return;
    s_ParticlesModule = ZORVA_NEW(ParticlesModule, kMemParticles)();
    SetIParticleSystem(s_ParticlesModule);
    // The particle renderer's release of its shared geometry buffers joins the graphics layer's list here once
    // particles are drawn.
}

void CleanupParticlesModule()
{
    if (s_ParticlesModule == nullptr)
        return;
    SetIParticleSystem(nullptr);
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
