#pragma once
// Inherit velocity: particles of a system that simulates in world space take on a share of the emitter's
// velocity, either the velocity at their birth (initial mode) or that of each update (current mode). A constant
// share of the initial mode is settled once at birth; the curve shares add to animatedVelocity every step.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

class InheritVelocityModule : public ParticleSystemModule
{
public:
    enum Mode : int32_t
    {
        kInitial = 0,
        kCurrent = 1,
    };
    static constexpr uint32_t kRandomSalt = 0x0033E627u;

    explicit InheritVelocityModule(MemLabelId label);
    void Reset() override;

    // Birth of [first, end) with the emitter velocity the emission hands over: in the initial mode a constant
    // share is added to the velocity, a curve share keeps the vector for the updates.
    void ApplyAtBirth(ParticleBuffer& buffer, size_t first, size_t end, const Vector3f& emitterVelocity) const;
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& buffer,
                size_t first, size_t end) const;
    // The initial mode with a curve share reads the vector each particle kept at birth.
    bool NeedsInitialVelocity() const
    {
        return enabled && mode == kInitial &&
               (curve.minMaxState != MinMaxCurveMode::Scalar && curve.minMaxState != MinMaxCurveMode::ScalarPair);
    }

    static const char* GetTypeString() { return "InheritVelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t mode;
    MinMaxCurve curve;
};

template <class TransferFunction> void InheritVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(mode, "m_Mode");
    mode = std::clamp(mode, int32_t(kInitial), int32_t(kCurrent));
    transfer.Transfer(curve, "m_Curve");
    ClampMinMaxCurve(curve, -100000.0f, 100000.0f);
}
