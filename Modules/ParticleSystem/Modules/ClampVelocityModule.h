#pragma once
// Limit velocity: the part of a particle's total speed above a limit (of the whole speed, or per axis) is
// removed a fraction "dampen" per 1/30 s, then drag slows the particle, optionally by its cross-section and
// its speed squared. The result goes into the particle's own velocity; animatedVelocity stays as it was.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ClampVelocityModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kLimitSalt = 0x13371337u;
    static constexpr uint32_t kDragSalt = 0xA6790296u;

    explicit ClampVelocityModule(MemLabelId label);
    void Reset() override;

    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& buffer,
                size_t first, size_t end, const float dt[4]) const;
    // Drag scaled by size reads current sizes during the step.
    bool NeedsSizesEachStep() const { return enabled && drag.scalar != 0.0f && multiplyDragByParticleSize; }

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    MinMaxCurve drag;
    bool inWorldSpace;
    bool separateAxis;
    bool multiplyDragByParticleSize;
    bool multiplyDragByParticleVelocity;
    float dampen;
};

template <class TransferFunction> void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    const float top = std::numeric_limits<float>::max();
    MinMaxCurve* const limits[4] = {&x, &y, &z, &magnitude};
    const char* const names[4] = {"x", "y", "z", "magnitude"};
    for (int i = 0; i < 4; ++i)
    {
        transfer.Transfer(*limits[i], names[i]);
        ClampMinMaxCurve(*limits[i], 0.0f, top);
    }
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(multiplyDragByParticleSize, "multiplyDragByParticleSize");
    transfer.Transfer(multiplyDragByParticleVelocity, "multiplyDragByParticleVelocity");
    transfer.Align();
    transfer.Transfer(dampen, "dampen");
    dampen = std::clamp(dampen, 0.0f, 1.0f);
    transfer.Transfer(drag, "drag");
    ClampMinMaxCurve(drag, 0.0f, 100000.0f);
}
