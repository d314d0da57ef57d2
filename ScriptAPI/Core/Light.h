#pragma once
// ZorvaEngine.Light: the script class of the light component; colour, intensity (never below 0) and shadow
// strength (clamped to 0..1 with a warning).

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Component.h"

namespace ZorvaEngine
{
class Light final : public Behaviour
{
    TARVIK_CLASS(Light, Behaviour)

public:
    Light() = default;

    Color get_color();
    void set_color(Color value);
    float get_intensity();
    void set_intensity(float value);
    float get_shadowStrength();
    void set_shadowStrength(float value);
};
} // namespace ZorvaEngine
