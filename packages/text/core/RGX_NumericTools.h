#pragma once
// Numbers the text layout shares: the largest and smallest extents a measurement starts from, and the tolerance
// comparison of layout values.

#include "ScriptAPI/Core/Vector2.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace Zorva::Text
{
class RGX_NumericTools final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_NumericTools, Tarvik::Object)

public:
    // Strictly within 0.0001 of b.
    static bool NearlyEqual(float a, float b) { return a > b - 0.0001f && a < b + 0.0001f; }

    static ZorvaEngine::Vector2 s_LargePositiveVector2;
    static ZorvaEngine::Vector2 s_LargeNegativeVector2;
};
} // namespace Zorva::Text
