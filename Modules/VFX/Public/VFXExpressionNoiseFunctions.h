#pragma once
// CPU noise of the expression operations 80 to 95: value, gradient and cellular noise in one, two and three
// dimensions with their derivatives, the curl fields built from them, and the smooth cellular 2D noise. Every
// function is a pure function of its arguments in 32-bit floats. A fractal result is the octave sum divided by
// the amplitude sum, so octave counts below 1 give NaN in every component. Derivatives are taken with respect
// to the scaled coordinate.
//
// The four corners of a 2D cell, or the lower and upper layers of a 3D cell, are computed at once: on SSE by
// default, or on the scalar path, which gives the same results within rounding.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

enum class VFXNoisePath
{
    kSimd,
    kScalar,
};

namespace VFXExpressionNoiseFunctions
{
// Value, d/dx.
Vector2f ValueNoise1D(float x, float frequency, int32_t octaves, float roughness, float lacunarity,
                      VFXNoisePath path = VFXNoisePath::kSimd);
// Value, d/dx, d/dy.
Vector3f ValueNoise2D(const Vector2f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                      VFXNoisePath path = VFXNoisePath::kSimd);
// Value, d/dx, d/dy, d/dz.
Vector4f ValueNoise3D(const Vector3f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                      VFXNoisePath path = VFXNoisePath::kSimd);
Vector2f ValueCurlNoise2D(const Vector2f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                          VFXNoisePath path = VFXNoisePath::kSimd);
Vector3f ValueCurlNoise3D(const Vector3f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                          VFXNoisePath path = VFXNoisePath::kSimd);

Vector2f PerlinNoise1D(float x, float frequency, int32_t octaves, float roughness, float lacunarity,
                       VFXNoisePath path = VFXNoisePath::kSimd);
Vector3f PerlinNoise2D(const Vector2f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                       VFXNoisePath path = VFXNoisePath::kSimd);
Vector4f PerlinNoise3D(const Vector3f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                       VFXNoisePath path = VFXNoisePath::kSimd);
Vector2f PerlinCurlNoise2D(const Vector2f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                           VFXNoisePath path = VFXNoisePath::kSimd);
Vector3f PerlinCurlNoise3D(const Vector3f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                           VFXNoisePath path = VFXNoisePath::kSimd);

Vector2f CellularNoise1D(float x, float frequency, int32_t octaves, float roughness, float lacunarity,
                         VFXNoisePath path = VFXNoisePath::kSimd);
Vector3f CellularNoise2D(const Vector2f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                         VFXNoisePath path = VFXNoisePath::kSimd);
Vector4f CellularNoise3D(const Vector3f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                         VFXNoisePath path = VFXNoisePath::kSimd);
Vector2f CellularCurlNoise2D(const Vector2f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                             VFXNoisePath path = VFXNoisePath::kSimd);
Vector3f CellularCurlNoise3D(const Vector3f& p, float frequency, int32_t octaves, float roughness, float lacunarity,
                             VFXNoisePath path = VFXNoisePath::kSimd);

// Smooth cellular noise over the 5 x 5 cells around p x frequency: u jitters the cell points, v smooths the
// weights (exponent 1 + 63 (1 - v)^4). In [-1, 1].
float VoroNoise2D(const Vector2f& p, float frequency, float u, float v, VFXNoisePath path = VFXNoisePath::kSimd);
// The three hash values VoroNoise2D draws for a cell, through its fast sine.
Vector3f VoroHash(const Vector2f& cell);

// The corner hashes of the 2D cell (i, j), corners (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1): hashA in
// `a`, hashB in `b`. Coordinates repeat every 71 cells.
void CornerHash2D(float i, float j, float a[4], float b[4], VFXNoisePath path = VFXNoisePath::kSimd);
// The first hash component of the 3D cell (i, j, k): the lower layer's four corners (as in 2D) then the upper
// layer's. Coordinates repeat every 69 cells.
void CornerHash3D(float i, float j, float k, float hash[8], VFXNoisePath path = VFXNoisePath::kSimd);
} // namespace VFXExpressionNoiseFunctions
