#pragma once
// Force over lifetime: an acceleration per axis over each particle's life, in the system's local space or in
// world space, added to the particles' own velocity every step. Random values are fixed per particle or drawn
// anew every step from the module's four generators; systems in procedural mode take the integrated force in
// closed form, and their predicted bounds the box the force can displace a particle by.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Random/Random.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ForceModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomSalt = 0x12460F3Bu;

    explicit ForceModule(MemLabelId label);
    void Reset() override;

    // Generator k from the settings' seed + 367 k.
    void SeedRandom(const ParticleSystemReadOnlyState& settings);
    // velocity += force * dt for [first, end); the per-step generators advance.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& buffer,
                size_t first, size_t end, const float dt[4]);
    // The first integral of the force into the velocity and the second into the position of every particle.
    void UpdateProcedural(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                          ParticleBuffer& buffer) const;
    void GetDisplacementBounds(float box[6], const Matrix4x4f& worldToLocal, float lifetime) const;

    static const char* GetTypeString() { return "ForceModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
    bool randomizePerFrame;
    RandomGenerator4 random;
};

template <class TransferFunction> void ForceModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    MinMaxCurve* const curves[3] = {&x, &y, &z};
    const char* const names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
    {
        transfer.Transfer(*curves[i], names[i]);
        curves[i]->UpdatePolyCurves();
    }
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(randomizePerFrame, "randomizePerFrame");
    transfer.Align();
}
