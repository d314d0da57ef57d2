#pragma once
// The OpenGL ES part of the capabilities record: what the context reports about its API level and version.
// The OpenGL ES back end fills it once per context; everyone else reads it through GetGraphicsCaps().gles.

#include <cstdint>

struct GraphicsCapsGLES
{
    // The clamped context level: 1 ES 2.0, 2 ES 3.0, 3 and 4 ES 3.1, 5 ES 3.2.
    int32_t level = 0;
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;

    void Reset() { *this = GraphicsCapsGLES(); }
};
