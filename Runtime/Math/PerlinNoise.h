#pragma once
// Two-dimensional gradient noise for scripts and effects, mirrored about both axes.

class PerlinNoise
{
public:
    // About [-1, 1]; 0 at integer points.
    static float Noise(float x, float y);
    // (Noise + 0.69) / 1.483, roughly [0, 1]: what scripts receive.
    static float NoiseNormalized(float x, float y);
};
