#pragma once
// The particle system component: a game object's main particle settings, its block of modules and its
// runtime state. This holds the settings and their serialized form; playing and simulating build on it.

#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/BaseClasses/Component.h"

class ParticleSystem : public Component
{
    ZORVA_DECLARE_OBJECT(ParticleSystem, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return *m_ReadOnlyState; }
    ParticleSystemState& GetState() { return *m_State; }
    ParticleSystemModuleSet& GetModules() { return *m_Modules; }
    const ParticleSystemModuleSet& GetModules() const { return *m_Modules; }

    // Whether the settings allow the whole simulation to be computed in closed form, by the tests of the
    // modules the block holds.
    bool ComputeProceduralMode() const;

private:
    // Steps after a read: the procedural flag, the renderer refresh and the culling mode of older data.
    void AfterRead(bool oldCullingLayout, int32_t moveWithTransformBefore, int32_t scalingModeBefore);

    ParticleSystemReadOnlyState* m_ReadOnlyState;
    ParticleSystemState* m_State;
    ParticleSystemModuleSet* m_Modules;
};
