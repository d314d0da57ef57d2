#pragma once
// Expression lists built in code for the evaluation tests: records appended with their values laid out one
// after the other, a value container sized for them, and word views of floats, ints and vectors.

#include "Modules/VFX/Public/VFXEvaluationContext.h"
#include "Modules/VFX/Public/VFXExpressionContainer.h"
#include "Modules/VFX/Public/VFXFrameBatch.h"
#include "Modules/VFX/Public/VFXValueContainer.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vfxtest
{
// What a half-float texel holds of the value.
inline float AtHalf(float value)
{
    return HalfToFloat(FloatToHalf(value));
}

// Half-float RGBA textures can be sampled while the scope lives, as on a device that has them.
class HalfTextureCaps
{
public:
    HalfTextureCaps() : m_Format(TextureFormatToGraphicsFormat(TextureFormat(17), false))
    {
        m_Saved = GetGraphicsCaps().formatUsage[m_Format];
        GetGraphicsCaps().formatUsage[m_Format] |= 1u << kUsageSample;
    }
    ~HalfTextureCaps() { GetGraphicsCaps().formatUsage[m_Format] = m_Saved; }
    HalfTextureCaps(const HalfTextureCaps&) = delete;
    HalfTextureCaps& operator=(const HalfTextureCaps&) = delete;

private:
    uint32_t m_Format;
    uint32_t m_Saved;
};

class ExpressionList
{
public:
    // A record whose value takes the words of `type`, laid out after the previous one.
    int32_t Add(int32_t op, int32_t type, std::initializer_list<int32_t> data = {})
    {
        VFXExpressionContainer::Expression e;
        e.op = op;
        e.valueIndex = m_Next;
        int field = 0;
        for (int32_t d : data)
            e.data[field++] = d;
        m_Next += int32_t(VFXValueContainer::FindValueTypeSize(type));
        container.m_Expressions.push_back(e);
        return int32_t(container.m_Expressions.size()) - 1;
    }
    // An operation-1 value of the type.
    int32_t Value(int32_t type) { return Add(kVFXValueOp, type, {0, 0, 0, type}); }
    int32_t ValueIndex(int32_t expression) const { return container.m_Expressions[expression].valueIndex; }

    // Sizes the values for the list; every word 0xFFFFFFFF.
    void Prepare()
    {
        container.Refresh();
        values.GetWords().resize_initialized(container.GetRequiredValueCount(), 0xFFFFFFFFu);
    }
    void SetWords(int32_t expression, std::initializer_list<uint32_t> words)
    {
        uint32_t* w = values.GetWords().data() + ValueIndex(expression);
        for (uint32_t word : words)
            *w++ = word;
    }
    void SetFloats(int32_t expression, std::initializer_list<float> floats)
    {
        int32_t i = ValueIndex(expression);
        for (float f : floats)
            values.SetFloat(i++, f);
    }
    std::vector<uint32_t> WordsOf(int32_t expression, uint32_t count) const
    {
        const uint32_t* w = values.GetWords().data() + ValueIndex(expression);
        return std::vector<uint32_t>(w, w + count);
    }
    float FloatOf(int32_t expression, int32_t component = 0) const
    {
        return values.GetFloat(ValueIndex(expression) + component);
    }
    void Evaluate(Texture2D* baked = nullptr) { container.Evaluate(values, context, camera, baked); }

    VFXExpressionContainer container;
    VFXValueContainer values;
    VFXEvaluationContext context;
    VFXCameraInfo camera;

private:
    int32_t m_Next = 0;
};
} // namespace vfxtest
