#pragma once
// Colour over lifetime and colour by speed: at render time each particle's colour is multiplied, byte channel by
// byte channel, by a colour setting read at the particle's normalised age, or at its speed mapped through a
// range. Neither changes the particle buffer; both also tint one particle's colour for whoever asks for its
// current colour (sub-emitter inheritance, lights, scripts).

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/Vector2.h"

#include <algorithm>
#include <cstdint>

class ParticleBuffer;
struct ParticleSystemParticle;

class ColorModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomSalt = 1494990940u;

    explicit ColorModule(MemLabelId label);
    void Reset() override;

    // colors holds one packed colour per particle, for the count rounded up to whole groups of four.
    void ApplyOverLifetime(const ParticleBuffer& buffer, uint32_t* colors) const;
    void ApplyToParticle(const ParticleSystemParticle& particle, uint32_t& color) const;

    static const char* GetTypeString() { return "ColorModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomSalt = 0x40EB95E4u;

    explicit ColorBySpeedModule(MemLabelId label);
    void Reset() override;

    void Update(const ParticleBuffer& buffer, uint32_t* colors) const;
    // Tints the colour and answers the gradient colour it used.
    uint32_t ApplyToParticle(const ParticleSystemParticle& particle, uint32_t& color) const;

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxGradient gradient;
    Vector2f range;
};

template <class TransferFunction> void ColorModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
}

template <class TransferFunction> void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
    transfer.Transfer(range, "range", MetaInlineStyle);
    range.x = std::max(range.x, 0.0f);
    range.y = std::max(range.y, 0.0f);
}
