/*
 * Owns the life and the content of a shared, reference-counted settings record. A record starts
 * with a count of 1; MakeUnique hands a writer the record itself when nobody else holds it and a
 * private copy otherwise, so what the other holders read does not change. The colour setters pass
 * their value through 8-bit channels and write it into the packed gradient keys. Transfer handles
 * the current fields first and then, on reading, lays the converted data of older versions over
 * them.
 */
#include "Runtime/Graphics/LineParameters.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>
#include <new>

LineParameters::LineParameters(MemLabelId memLabel) : label(memLabel)
{
    ResetToDefaults();
}

// m_RefCount is not in this list, so its own initialiser gives the copy a count of 1. A new field
// has to be added here, or the copies made by MakeUnique lose its value.
LineParameters::LineParameters(const LineParameters& other)
    : label(other.label), widthMultiplier(other.widthMultiplier), widthCurve(other.widthCurve),
      colorGradient(other.colorGradient), numCornerVertices(other.numCornerVertices),
      numCapVertices(other.numCapVertices), alignment(other.alignment), textureMode(other.textureMode),
      shadowBias(other.shadowBias), generateLightingData(other.generateLightingData)
{
}

LineParameters* LineParameters::Create(MemLabelId label)
{
    return ZORVA_NEW(LineParameters, label)(label);
}

void LineParameters::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label lives inside the record, so it is copied out before the deletion that still
        // needs it.
        const MemLabelId memLabel = label;
        ZORVA_DELETE(this, memLabel);
    }
}

LineParameters* LineParameters::MakeUnique(LineParameters*& slot)
{
    // A count of 1 means the slot holds the only reference, so writing in place disturbs no
    // reader.
    if (slot->GetRefCount() == 1)
        return slot;
    LineParameters* copy = ZORVA_NEW(LineParameters, slot->label)(*slot);
    slot->Release();
    slot = copy;
    return copy;
}

void LineParameters::ResetToDefaults()
{
    widthMultiplier = 1.0f;
    widthCurve = AnimationCurve();
    widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    colorGradient = Gradient();
    numCornerVertices = 0;
    numCapVertices = 0;
    alignment = 0;
    textureMode = 0;
    shadowBias = 0.5f;
    generateLightingData = false;
}

void LineParameters::CheckConsistency()
{
    // The comparison form sends NaN to 0 as well.
    widthMultiplier = widthMultiplier >= 0.0f ? widthMultiplier : 0.0f;
    shadowBias = shadowBias >= 0.0f ? shadowBias : 0.0f;
    numCornerVertices = std::clamp(numCornerVertices, 0, kMaxCornerOrCapVertices);
    numCapVertices = std::clamp(numCapVertices, 0, kMaxCornerOrCapVertices);
}

void LineParameters::SetStartColor(const ColorRGBAf& color)
{
    const ColorRGBA32 bytes = color.ToRGBA32();
    const ColorRGBAf value = LineColorFromBytes(bytes);
    ColorRGBAf& key = colorGradient.m_Keys[0];
    key.r = value.r;
    key.g = value.g;
    key.b = value.b;
    key.a = value.a;
}

void LineParameters::SetEndColor(const ColorRGBAf& color)
{
    Gradient& gradient = colorGradient;
    // With a single key the end colour would land on the start key. Colour and alpha are counted
    // apart: with three colour keys and two alpha keys, the colour goes to m_Keys[2] and the alpha
    // to m_Keys[1].
    if (gradient.m_NumColorKeys < 2)
    {
        gradient.m_NumColorKeys = 2;
        gradient.m_ColorTimes[1] = 65535;
    }
    if (gradient.m_NumAlphaKeys < 2)
    {
        gradient.m_NumAlphaKeys = 2;
        gradient.m_AlphaTimes[1] = 65535;
    }
    const ColorRGBAf value = LineColorFromBytes(color.ToRGBA32());
    ColorRGBAf& colorKey = gradient.m_Keys[gradient.m_NumColorKeys - 1];
    colorKey.r = value.r;
    colorKey.g = value.g;
    colorKey.b = value.b;
    gradient.m_Keys[gradient.m_NumAlphaKeys - 1].a = value.a;
}

ColorRGBAf LineColorFromBytes(const ColorRGBA32& color)
{
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void ConvertLegacyWidths(float startWidth, float endWidth, float& multiplier, AnimationCurve& curve)
{
    const float larger = std::max(startWidth, endWidth);
    // Widths 2 and 4 give multiplier 4 and keys 0.5 and 1; widths 0.2 and 0.5 keep multiplier 1
    // and their own values. Two zero widths still divide by 1.
    multiplier = larger > 1.0f ? larger : 1.0f;
    curve = AnimationCurve();
    curve.AddKey(Keyframe(0.0f, startWidth / multiplier));
    curve.AddKey(Keyframe(1.0f, endWidth / multiplier));
}

template <class TransferFunction> void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(widthMultiplier, "widthMultiplier");
    transfer.Transfer(widthCurve, "widthCurve");
    transfer.Transfer(colorGradient, "colorGradient");
    transfer.Transfer(numCornerVertices, "numCornerVertices");
    transfer.Transfer(numCapVertices, "numCapVertices");
    transfer.Transfer(alignment, "alignment");
    transfer.Transfer(textureMode, "textureMode");
    transfer.Transfer(shadowBias, "shadowBias");
    transfer.Transfer(generateLightingData, "generateLightingData");
    transfer.Align();
    if (!transfer.IsReading())
        return;
    // Runs after the current fields, so the converted width and gradient win over what was just
    // read.
    if (transfer.IsVersionAtMost(1))
    {
        float startWidth = 1.0f, endWidth = 1.0f;
        ColorRGBA32 startColor(255, 255, 255, 255), endColor(255, 255, 255, 255);
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(startColor, "m_StartColor");
        transfer.Transfer(endColor, "m_EndColor");
        ConvertLegacyWidths(startWidth, endWidth, widthMultiplier, widthCurve);
        const ColorRGBAf start = LineColorFromBytes(startColor);
        const ColorRGBAf end = LineColorFromBytes(endColor);
        const GradientColorKey colors[2] = {{start, 0.0f}, {end, 1.0f}};
        const GradientAlphaKey alphas[2] = {{start.a, 0.0f}, {end.a, 1.0f}};
        colorGradient.SetColorKeys(colors, 2);
        colorGradient.SetAlphaKeys(alphas, 2);
    }
    if (transfer.IsVersionAtMost(2))
        shadowBias = 0.0f;
}
ZORVA_INSTANTIATE_TRANSFER(LineParameters)
