#pragma once
// What lights share on their way to shaders: the falloff used everywhere, the precomputed per-light shader
// parameters, the classifications culling and shadows ask for, the cookie matrix, and a light folded into
// spherical harmonics.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class SphericalHarmonicsL2;
struct AABB;
struct SharedLightData;

// The parameters every light keeps precomputed for shaders.
struct ShaderLightParameters
{
    // Position (w 1) of spot and point lights, direction (w 0) of directional lights.
    Vector4f positionOrDirection = Vector4f(0, 0, 0, 1);
    Vector4f spotDirection = Vector4f(0, 0, 1, 1);
    // The final colour, in gamma space when the project works in gamma.
    Vector4f color = Vector4f(0, 0, 0, 1);
    float range = 0.0f;
    float attenuationFactor = 0.0f;
    // Degrees for spot lights, -1 for the other types.
    float spotAngle = 0.0f;
    int32_t type = 1;
};

// The light falloff at the normalised squared distance x = d² / range²: 1 / (1 + 25x), fading linearly to 0
// between 0.8² and 1, and 0 beyond.
float EvaluateLightFalloff(float x);
// 1 / (1 + 25 d² / range²) for four lights, without the fade.
void EvaluateLightAttenuation4(const float distanceSquared[4], const float rangeSquared[4], float out[4]);
// Render mode 0 automatic, 1 important, 2 not important: 0, +1000, -1000.
float GetRenderModeImportanceBias(int32_t renderMode);
bool IsLightRenderable(const SharedLightData& light);
// 2 baked (no part in realtime lighting), 1 mixed in subtractive mode, 0 otherwise.
int32_t GetLightBakeState(const SharedLightData& light, bool realtimeAreaLights);
bool ExcludesLightmappedShadowCasters(const SharedLightData& light, bool realtimeAreaLights, bool defaultFlag);
// The range that reaches shaders: the area range for area lights.
float GetEffectiveLightRange(const SharedLightData& light);
// Fills the light's shader parameters; gammaSpace converts the colour.
void ComputeShaderLightParameters(const SharedLightData& light, bool gammaSpace, ShaderLightParameters& out);
// The world-to-light matrix cookies are read through; false (out untouched) for directional lights without a
// cookie and for area lights.
bool ComputeWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out);
// Adds the light, as seen from the bounds, to the harmonics with the weight.
void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight);
