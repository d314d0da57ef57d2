#include "Modules/ParticleSystem/ParticleSystem.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cmath>

ZORVA_IMPLEMENT_OBJECT(ParticleSystem, 198, kTypeNoFlags)

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode) : Component(label, mode)
{
    m_State = ZORVA_NEW(ParticleSystemState, label)(label);
    m_ReadOnlyState = ZORVA_NEW(ParticleSystemReadOnlyState, label)(label);
    m_Modules = ZORVA_NEW_ALIGNED(ParticleSystemModuleSet, label, 16)(label);
}

ParticleSystem::~ParticleSystem()
{
    const MemLabelId label = GetMemoryLabel();
    ZORVA_DELETE(m_Modules, label);
    ZORVA_DELETE(m_ReadOnlyState, label);
    ZORVA_DELETE(m_State, label);
}

void ParticleSystem::Reset()
{
    Super::Reset();
    m_ReadOnlyState->Reset();
    m_Modules->initial.Reset();
    m_Modules->emission.Reset();
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    m_ReadOnlyState->CheckConsistency();
    m_Modules->emission.CheckConsistency(m_ReadOnlyState->lengthInSec);
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Modules->initial.ResetSeed(*m_ReadOnlyState);
}

bool ParticleSystem::ComputeProceduralMode() const
{
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    if (settings.moveWithTransform != 0 || settings.stopAction != 0)
        return false;
    if (m_Modules->emission.data.rateOverDistance.scalar != 0.0f)
        return false;
    const InitialModule& initial = m_Modules->initial;
    if (initial.enabled &&
        (initial.gravityModifier.minMaxState != MinMaxCurveMode::Scalar || std::isinf(initial.startLifetime.scalar)))
        return false;
    return true;
}

void ParticleSystem::AfterRead(bool oldCullingLayout, int32_t moveWithTransformBefore, int32_t scalingModeBefore)
{
    ParticleSystemState& state = *m_State;
    state.procedural = ComputeProceduralMode();
    state.settingsChangedSinceStart = true;
    if (m_ReadOnlyState->moveWithTransform != moveWithTransformBefore ||
        m_ReadOnlyState->scalingMode != scalingModeBefore)
        state.needsRendererRefresh = true;
    if (oldCullingLayout)
        m_ReadOnlyState->cullingMode = state.procedural ? 1 : 3;
}

template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    // Only the tolerant read sees a stored version; older data chose its culling mode differently.
    const bool oldCullingLayout = transfer.IsReading() && transfer.IsVersionAtMost(5);
    const int32_t moveWithTransformBefore = m_ReadOnlyState->moveWithTransform;
    const int32_t scalingModeBefore = m_ReadOnlyState->scalingMode;
    m_ReadOnlyState->Transfer(transfer);
    m_State->Transfer(transfer);
    m_Modules->Transfer(transfer);
    if (transfer.IsReading())
        AfterRead(oldCullingLayout, moveWithTransformBefore, scalingModeBefore);
}

ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ParticleSystem)
