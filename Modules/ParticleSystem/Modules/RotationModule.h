#pragma once
// Rotation over lifetime and rotation by speed: each adds an angular velocity (radians per second) from a curve
// of the particle's normalised age, or of its speed mapped through a range, to the angular velocity the main
// module clears at the start of every step; a fraction of the particles spins the other way. Rotation over
// lifetime also has a closed form for particles placed at their age.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector2.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ParticleBuffer;

class RotationModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomSalt = 0x6AED452Eu;

    explicit RotationModule(MemLabelId label);
    void Reset() override;

    // Adds this step's spin of [first, end); nothing without angular velocities in the buffer.
    void Update(ParticleBuffer& buffer, float reverseFraction, size_t first, size_t end) const;
    // Every particle's rotation advanced by the integral of its spin over the age it has reached.
    void UpdateProcedural(ParticleBuffer& buffer, float reverseFraction) const;

    static const char* GetTypeString() { return "RotationModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes;
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomSalt = 0xDEC4AEA1u;

    explicit RotationBySpeedModule(MemLabelId label);
    void Reset() override;

    void Update(ParticleBuffer& buffer, float reverseFraction, size_t first, size_t end) const;

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes;
    Vector2f range;
};

// The direction salt the main module's start rotation uses too.
constexpr uint32_t kRotationDirectionSalt = 0xFF2BB1A4u;

template <class TransferFunction> void RotationModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(curve, "curve");
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
    for (MinMaxCurve* c : {&x, &y, &curve})
        c->UpdatePolyCurves();
}

template <class TransferFunction> void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(curve, "curve");
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
    transfer.Transfer(range, "range", MetaInlineStyle);
    for (MinMaxCurve* c : {&x, &y, &curve})
        c->UpdatePolyCurves();
    range.x = std::max(range.x, 0.0f);
    range.y = std::max(range.y, 0.0f);
}
