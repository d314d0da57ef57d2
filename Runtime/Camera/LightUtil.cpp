#include "Runtime/Camera/LightUtil.h"

#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegToRad = 0.017453292f;

Vector3f LightDirection(const SharedLightData& light)
{
    return light.localToWorld.MultiplyVector3(Vector3f(0, 0, 1));
}
} // namespace

float EvaluateLightFalloff(float x)
{
    // Both constants in single precision, as shaders and the attenuation texture compute them.
    const float s = 0.8f * 0.8f;
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < s)
        return a;
    if (x <= 1.0f)
        return a * ((x - s) / (s - 1.0f) + 1.0f);
    return 0.0f;
}

void EvaluateLightAttenuation4(const float distanceSquared[4], const float rangeSquared[4], float out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = 1.0f / (1.0f + 25.0f * distanceSquared[k] / rangeSquared[k]);
}

float GetRenderModeImportanceBias(int32_t renderMode)
{
    static const float kBias[3] = {0.0f, 1000.0f, -1000.0f};
    return renderMode >= 0 && renderMode < 3 ? kBias[renderMode] : 0.0f;
}

bool IsLightRenderable(const SharedLightData& light)
{
    if (light.type == kLightPoint)
        return light.range >= 1e-8f;
    if (light.type == kLightSpot)
        return light.range >= 0.001f && light.spotAngle >= 0.001f;
    return true;
}

int32_t GetLightBakeState(const SharedLightData& light, bool realtimeAreaLights)
{
    if (light.type == kLightDisc)
        return 2;
    int32_t bakeType =
        light.bakingOutput.isBaked ? light.bakingOutput.lightmapBakeMode.lightmapBakeType : int32_t(kLightmapRealtime);
    if (light.type == kLightRectangle && !realtimeAreaLights)
        bakeType = kLightmapBaked;
    if (bakeType == kLightmapBaked)
        return 2;
    if (bakeType == kLightmapMixed && light.bakingOutput.lightmapBakeMode.mixedLightingMode == 1)
        return 1;
    return 0;
}

bool ExcludesLightmappedShadowCasters(const SharedLightData& light, bool realtimeAreaLights, bool defaultFlag)
{
    if (GetLightBakeState(light, realtimeAreaLights) != 0)
        return true;
    if (light.bakingOutput.occlusionMaskChannel == -1)
        return false;
    switch (light.shadowCasterMode)
    {
    case 0:
        return defaultFlag;
    case 1:
        return true;
    default:
        return false;
    }
}

float GetEffectiveLightRange(const SharedLightData& light)
{
    return light.type == kLightRectangle || light.type == kLightDisc ? light.areaRange : light.range;
}

void ComputeShaderLightParameters(const SharedLightData& light, bool gammaSpace, ShaderLightParameters& out)
{
    out.type = light.type;
    const float r = GetEffectiveLightRange(light);
    const Vector3f position = light.localToWorld.GetPosition();
    const Vector3f direction = LightDirection(light);
    switch (light.type)
    {
    case kLightSpot:
        out.positionOrDirection = Vector4f(position.x, position.y, position.z, 1.0f);
        out.spotDirection = Vector4f(direction.x, direction.y, direction.z, 0.0f);
        out.spotAngle = light.spotAngle;
        out.attenuationFactor = 25.0f / (r * r);
        break;
    case kLightDirectional:
        out.positionOrDirection = Vector4f(direction.x, direction.y, direction.z, 0.0f);
        out.spotDirection = Vector4f(1, 0, 0, 0);
        out.attenuationFactor = 0.0f;
        out.spotAngle = -1.0f;
        break;
    case kLightPoint:
        out.positionOrDirection = Vector4f(position.x, position.y, position.z, 1.0f);
        out.spotDirection = Vector4f(1, 0, 0, 0);
        out.attenuationFactor = 25.0f / (r * r);
        out.spotAngle = -1.0f;
        break;
    case kLightRectangle:
    case kLightDisc:
        out.spotAngle = -1.0f;
        break;
    default:
        ErrorStringObject("Unsupported light type", light.ownerInstanceID);
    }
    const ColorRGBAf& c = light.finalColor;
    if (gammaSpace)
        out.color = Vector4f(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
    else
        out.color = Vector4f(c.r, c.g, c.b, c.a);
    out.range = r;
}

bool ComputeWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    Matrix4x4f scale;
    if (light.type == kLightSpot || light.type == kLightPoint)
    {
        const float inverse = 1.0f / light.range;
        scale.SetScale(Vector3f(inverse, inverse, inverse));
        out = scale;
        out *= light.worldToLocal;
        if (light.type == kLightSpot)
        {
            Matrix4x4f projection = Matrix4x4f::identity;
            projection.Get(3, 2) = 2.0f / light.spotCotangent;
            projection.Get(3, 3) = 0.0f;
            projection *= out;
            out = projection;
        }
        return true;
    }
    if (light.type == kLightDirectional && light.hasCookie)
    {
        const float inverse = 1.0f / light.cookieSize;
        Matrix4x4f offset;
        offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        scale.SetScale(Vector3f(inverse, inverse, 0.0f));
        out = offset;
        out *= scale;
        out *= light.worldToLocal;
        return true;
    }
    return false;
}

void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight)
{
    const ColorRGBAf& c = light.finalColor;
    Vector3f direction;
    Vector3f color(c.r, c.g, c.b);
    if (light.type == kLightDirectional)
        direction = -LightDirection(light);
    else
    {
        const Vector3f position = light.localToWorld.GetPosition();
        const Vector3f toLight = position - bounds.m_Center;
        const float length2 = Dot(toLight, toLight);
        direction = length2 > 1e-30f ? toLight / std::sqrt(length2) : Vector3f(0, 0, 0);
        const float range = GetEffectiveLightRange(light);
        const float r2 = range * range;
        const float e2 = Dot(bounds.m_Extent, bounds.m_Extent);
        const float d2 = std::max(length2, e2);
        float attenuation = 1.0f / (1.0f + 25.0f * d2 / r2);
        if (e2 > r2)
            attenuation *= r2 / e2;
        color = color * attenuation;
    }
    sh.AddDirectionalLight(direction, color * weight);
}
