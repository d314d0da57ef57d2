#pragma once
// ZorvaEngine.LineRenderer and ZorvaEngine.TrailRenderer: the ends of a line's colour gradient (stored at
// 8 bits per channel), and a trail's lifetime, end widths and emitting switch.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Renderer.h"

namespace ZorvaEngine
{
class LineRenderer final : public Renderer
{
    TARVIK_CLASS(LineRenderer, Renderer)

public:
    LineRenderer() = default;

    void set_startColor(Color value);
    // A gradient of one key gets a second one at its end for this colour.
    void set_endColor(Color value);
    // Obsolete: "Use startColor, endColor or colorGradient instead."
    void SetColors(Color start, Color end);
};

class TrailRenderer final : public Renderer
{
    TARVIK_CLASS(TrailRenderer, Renderer)

public:
    TrailRenderer() = default;

    float get_time();
    void set_time(float value);
    // 0 for a trail without width keys; setting inserts the key.
    float get_startWidth();
    void set_startWidth(float value);
    float get_endWidth();
    void set_endWidth(float value);
    void set_emitting(bool value);
};
} // namespace ZorvaEngine
