#pragma once
// Size over lifetime and size by speed: the start size times a curve of the particle's normalised age, and times
// a curve of its speed mapped through a range. Their only output is the current size; a negative curve value
// gives size 0. Both also scale one script particle's size, for sub-emitter inheritance and the current-size
// query.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleSystemParticle;

class SizeModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomSalt = 0x8D2C8431u;

    explicit SizeModule(MemLabelId label);
    void Reset() override;

    // currentSize of [first, end) from startSize, whole groups of four.
    void Update(ParticleBuffer& buffer, size_t first, size_t end) const;
    void UpdateParticle(const ParticleSystemParticle& particle, Vector3f& size) const;
    // The largest factor the curve of an axis can give (for the bounds' size margin).
    float GetLargestFactor(int axis) const;

    static const char* GetTypeString() { return "SizeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes;
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomSalt = 0xF3857F6Fu;

    explicit SizeBySpeedModule(MemLabelId label);
    void Reset() override;

    // With sizeApplied the current size is multiplied in place, otherwise it starts from startSize.
    void Update(ParticleBuffer& buffer, size_t first, size_t end, bool sizeApplied) const;
    void UpdateParticle(const ParticleSystemParticle& particle, Vector3f& size) const;
    float GetLargestFactor(int axis) const;

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    Vector2f range;
    bool separateAxes;
};

template <class TransferFunction> void SizeModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
    for (MinMaxCurve* c : {&curve, &y, &z})
        c->UpdatePolyCurves();
}

template <class TransferFunction> void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(range, "range", MetaInlineStyle);
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
    for (MinMaxCurve* c : {&curve, &y, &z})
        c->UpdatePolyCurves();
    range.x = std::max(range.x, 0.0f);
    range.y = std::max(range.y, 0.0f);
}
