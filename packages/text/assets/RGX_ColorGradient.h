#pragma once
// A colour gradient preset: four corner colours and a colour mode, named in markup through the asset registry.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "packages/text/core/TextImage.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_ColorGradient final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(RGX_ColorGradient, ZorvaEngine::ScriptableObject)

public:
    // Mode 3, every corner the default colour.
    RGX_ColorGradient();
    explicit RGX_ColorGradient(ZorvaEngine::Color color);
    RGX_ColorGradient(ZorvaEngine::Color topLeft, ZorvaEngine::Color topRight, ZorvaEngine::Color bottomLeft,
                      ZorvaEngine::Color bottomRight);

    int32_t colorMode = 3;
    ZorvaEngine::Color topLeft{};
    ZorvaEngine::Color topRight{};
    ZorvaEngine::Color bottomLeft{};
    ZorvaEngine::Color bottomRight{};

    static ZorvaEngine::Color s_defaultColor;
    static void InitializeClass();
};
} // namespace Zorva::Text
