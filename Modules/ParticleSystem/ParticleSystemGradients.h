#pragma once
// MinMaxGradient: the value type of a particle system's colour settings. One value is a colour, a gradient
// over normalised time, a random colour between two colours, a random blend of two gradients at one time, or
// a gradient sampled at a random time. Gradient storage is made on demand under the value's memory label and
// lives until the value is destroyed, so a mode change never loses a gradient.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cstdint>

struct MinMaxGradientMode
{
    enum : uint16_t
    {
        SingleColor = 0,
        SingleGradient = 1,
        ColorPair = 2,
        GradientPair = 3,
        RandomFromGradient = 4,
    };
};

// Packs each channel as trunc(clamp(c, 0, 1) * 255 + 0.5), red in the lowest byte.
uint32_t PackColor(const ColorRGBAf& color);

class MinMaxGradient
{
public:
    // Slots empty, then Reset (SingleColor).
    explicit MinMaxGradient(MemLabelId label);
    MinMaxGradient(const MinMaxGradient& other);
    MinMaxGradient& operator=(const MinMaxGradient& other);
    ~MinMaxGradient();

    // Both colours white, every existing slot back to the default gradient, then SetMode.
    void Reset(uint16_t mode);
    // Stores the mode and creates the slots it needs.
    void SetMode(uint16_t mode);

    Gradient& GetMaxGradient();
    Gradient& GetMinGradient();
    const Gradient* FindMaxGradient() const { return m_MaxGradient; }
    const Gradient* FindMinGradient() const { return m_MinGradient; }

    // One particle's colour at normalised time t with random factor r, packed.
    uint32_t EvaluatePacked(float t, float r) const;
    // The kernel form: the max gradient into out[0] (modes 1, 3, 4), the min gradient into out[1] (mode 3).
    void Bake(SampledGradient out[2]) const;

    MemLabelId GetMemoryLabel() const { return m_Label; }

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void CopyFrom(const MinMaxGradient& other);
    void FreeSlots();
    template <class TransferFunction>
    void TransferColor(TransferFunction& transfer, ColorRGBAf& color, const char* name);
    template <class TransferFunction>
    void TransferGradient(TransferFunction& transfer, bool inUse, bool max, const char* name);

    MemLabelId m_Label;
    Gradient* m_MinGradient;
    Gradient* m_MaxGradient;

public:
    ColorRGBAf minColor;
    ColorRGBAf maxColor;
    uint16_t minMaxState;
};

template <class TransferFunction>
void MinMaxGradient::TransferColor(TransferFunction& transfer, ColorRGBAf& color, const char* name)
{
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // Older data packs the colour into one word; a colour missing from it reads as white.
        ColorRGBA32 packed(255, 255, 255, 255);
        transfer.Transfer(packed, name);
        color = ColorRGBAf(packed.r / 255.0f, packed.g / 255.0f, packed.b / 255.0f, packed.a / 255.0f);
        return;
    }
    transfer.Transfer(color, name);
}

template <class TransferFunction>
void MinMaxGradient::TransferGradient(TransferFunction& transfer, bool inUse, bool max, const char* name)
{
    if (inUse)
    {
        transfer.Transfer(max ? GetMaxGradient() : GetMinGradient(), name);
        return;
    }
    Gradient throwaway;
    transfer.Transfer(throwaway, name);
}

template <class TransferFunction> void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    TransferColor(transfer, minColor, "minColor");
    TransferColor(transfer, maxColor, "maxColor");
    const bool gradientMode =
        minMaxState != MinMaxGradientMode::SingleColor && minMaxState != MinMaxGradientMode::ColorPair;
    TransferGradient(transfer, gradientMode, true, "maxGradient");
    TransferGradient(transfer, minMaxState == MinMaxGradientMode::GradientPair, false, "minGradient");
}
