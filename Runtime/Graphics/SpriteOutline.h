#pragma once
// One outline traced from a sprite's pixels, in rectangle pixels: the working vertices, the refined points
// each simplification starts from, its kind and bounds. SimplifyOutline reduces it toward a fraction of its
// vertices while only adding area (a removal that would make the outline cross itself is refused), then
// clips an outer outline to its bounds.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct OutlineVertex
{
    Vector2f position = Vector2f(0, 0);
    Vector2f normal = Vector2f(0, 0);
    int32_t turn = 0;
    float total = 0.0f;
    // -1: not removable.
    float cost = 0.0f;
    float push = 0.0f;
};

struct SpriteOutline
{
    enum Kind : int32_t
    {
        kOuter = 0,
        kHole = 1,
    };

    dynamic_array<OutlineVertex> points{kMemTempAlloc};
    dynamic_array<OutlineVertex> saved{kMemTempAlloc};
    int32_t width = 0;
    int32_t height = 0;
    Kind kind = kOuter;
    float area = 0.0f;
    float xmin = 0.0f, ymin = 0.0f, xmax = 0.0f, ymax = 0.0f;
    dynamic_array<int32_t> queue{kMemTempAlloc};
};

void SimplifyOutline(SpriteOutline& outline, float keepFraction);
// The unit normal of vertex i (wrapping), pointing away from the solid pixels; (0, 0) when undefined.
Vector2f OutlineVertexNormal(const dynamic_array<OutlineVertex>& points, int32_t i);
