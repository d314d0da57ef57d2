#pragma once
// Small helpers on colours, vectors and code arrays: the exact comparisons the colour setters and components use,
// the colour products of quad writing, and code arrays turned into strings.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_ValueHelpers final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_ValueHelpers, Tarvik::Object)

public:
    // The units before the first zero unit, or all of them.
    static Tarvik::String* CodesToString(Tarvik::Array<char16_t>* codes);
    // Each int truncated to one unit.
    static Tarvik::String* CodesToString(Tarvik::Array<int32_t>* codes);
    // Units start .. min(start + length, array length) - 1; empty when the array ends before start.
    static Tarvik::String* CodesToString(Tarvik::Array<int32_t>* codes, int32_t start, int32_t length);
    static bool SameColor32(ZorvaEngine::Color32 a, ZorvaEngine::Color32 b);
    // Alpha is not compared.
    static bool SameRgb32(ZorvaEngine::Color32 a, ZorvaEngine::Color32 b);
    static bool SameColor(ZorvaEngine::Color a, ZorvaEngine::Color b);
    static bool SameRgb(ZorvaEngine::Color a, ZorvaEngine::Color b);
    // Per channel trunc(a / 255 * b / 255 * 255) in single precision: white is the identity.
    static ZorvaEngine::Color32 Multiply32(ZorvaEngine::Color32 a, ZorvaEngine::Color32 b);
    static ZorvaEngine::Color32 Tint32(ZorvaEngine::Color32 a, ZorvaEngine::Color32 b);
    // Per channel, alpha included, trunc(clamp(c / 255 * factor * 255, 0, 255)).
    static ZorvaEngine::Color32 Tint32(ZorvaEngine::Color32 color, float factor);
    // Components equal once multiplied by the accuracy and truncated toward zero.
    static bool SameVector(ZorvaEngine::Vector3 a, ZorvaEngine::Vector3 b, int32_t accuracy);
    static bool SameRotation(ZorvaEngine::Quaternion a, ZorvaEngine::Quaternion b, int32_t accuracy);
};
} // namespace Zorva::Text
