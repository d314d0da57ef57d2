#pragma once
// Velocity over lifetime: linear velocity along three axes (in local or world space), orbital, offset and
// radial terms about a centre in the system's local space, and a multiplier of each particle's whole velocity.
// Every term adds to animatedVelocity, which the main module clears at the start of each step; the closed form
// moves particles created at an age by the distance the linear velocity would have carried them.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"

#include <cstddef>

class Matrix4x4f;
class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

class VelocityModule : public ParticleSystemModule
{
public:
    explicit VelocityModule(MemLabelId label);
    void Reset() override;

    // Speed multipliers, linear velocity and the orbital family of [first, end); skipped whole, with an error,
    // when x, y and z are not in one mode.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& buffer,
                size_t first, size_t end, const float dt[4]) const;
    // Every particle of the buffer moved by the integral of the linear velocity over the age it has reached.
    void UpdateClosedForm(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                          ParticleBuffer& buffer) const;
    // The box of displacements the linear velocity can give over the lifetime: min x, y, z then max x, y, z.
    void GetDisplacementBounds(float box[6], const Matrix4x4f& worldToLocal, float lifetime) const;
    // The buffer needs its speed multipliers when the modifier is not the constant 1.
    bool NeedsSpeedModifier() const
    {
        return enabled && (speedModifier.minMaxState != MinMaxCurveMode::Scalar || speedModifier.scalar != 1.0f);
    }

    static const char* GetTypeString() { return "VelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve orbitalX;
    MinMaxCurve orbitalY;
    MinMaxCurve orbitalZ;
    MinMaxCurve orbitalOffsetX;
    MinMaxCurve orbitalOffsetY;
    MinMaxCurve orbitalOffsetZ;
    MinMaxCurve radial;
    MinMaxCurve speedModifier;
    bool inWorldSpace;
};

// The orbital, offset and radial terms of one group of four particles from their evaluated values: the
// displacement of a turn about the centre and a push along the line from it, as velocity over dt.
void AddOrbitalVelocity(ParticleBuffer& buffer, size_t i, const Matrix4x4f& fromOrbit, const Matrix4x4f& toOrbit,
                        const float dt[4], const float invDt[4], const float orbital[3][4], const float offset[3][4],
                        const float radial[4]);

template <class TransferFunction> void VelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    MinMaxCurve* const curves[11] = {&x,
                                     &y,
                                     &z,
                                     &orbitalX,
                                     &orbitalY,
                                     &orbitalZ,
                                     &orbitalOffsetX,
                                     &orbitalOffsetY,
                                     &orbitalOffsetZ,
                                     &radial,
                                     &speedModifier};
    const char* const names[11] = {"x",
                                   "y",
                                   "z",
                                   "orbitalX",
                                   "orbitalY",
                                   "orbitalZ",
                                   "orbitalOffsetX",
                                   "orbitalOffsetY",
                                   "orbitalOffsetZ",
                                   "radial",
                                   "speedModifier"};
    for (int i = 0; i < 11; ++i)
    {
        transfer.Transfer(*curves[i], names[i]);
        curves[i]->UpdatePolyCurves();
    }
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Align();
}
