/*
 * Keeps a light's settings valid and computes what rendering reads from them: final colour, spot
 * cone terms, area range, cookie id and shader parameters. Validate brings the settings into the
 * ranges that Precalc's trigonometry needs, so it belongs before Precalc whenever settings change.
 * Lifetime follows an atomic reference count, and the last Release destroys the record. Each
 * record owns its array of layer cull distances but shares the GI falloff table, on which it holds
 * one counted reference.
 */
#include "Runtime/Camera/SharedLightData.h"

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// SetLayerCullDistances copies exactly this many floats, whatever array it is given.
constexpr int kCullDistanceLayerCount = 32;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
} // namespace

float LightChannelToLinear(float x)
{
    // Negative input also takes this linear branch, so the fractional powers below never see a
    // negative base. Further up, 0.5 gives about 0.214 and 2 gives about 4.59.
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    if (x == 1.0f)
        return 1.0f;
    return std::pow(x, 2.2f);
}

float SharedLightData::GetDefaultInnerSpotAngle(float spotAngle)
{
    // Scales the cone's radius rather than its angle: 30 degrees has a half-angle tangent of
    // 0.268, which becomes 0.193 and so an inner angle of about 21.8 degrees.
    return 2.0f * std::atan(std::tan(spotAngle * 0.5f * kDegToRad) * 0.71875f) * kRadToDeg;
}

// The count starts at 1 for the creator. The list sets what Reset leaves alone, and it must null
// layerCullDistances because Reset frees a non-null array.
SharedLightData::SharedLightData(MemLabelId memoryLabel)
    : label(memoryLabel), referenceCount(1), ownerInstanceID(0), cookieTexture(0), finalColor(1, 1, 1, 1),
      areaRange(0.0f), localToWorld(Matrix4x4f::identity), worldToLocal(Matrix4x4f::identity),
      useBoundingSphereOverride(false), boundingSphereOverride(0, 0, 0, 0), layerCullDistances(nullptr)
{
    Reset();
}

// Every field is listed by hand: one added to the struct but not here would be default-initialised
// instead of copied.
SharedLightData::SharedLightData(const SharedLightData& other)
    : label(other.label), referenceCount(1), ownerInstanceID(other.ownerInstanceID), color(other.color),
      cullingMask(other.cullingMask), renderingLayerMask(other.renderingLayerMask), type(other.type),
      intensity(other.intensity), range(other.range), areaSize(other.areaSize), spotAngle(other.spotAngle),
      innerSpotAngle(other.innerSpotAngle), cookieSize(other.cookieSize), spotCotangent(other.spotCotangent),
      spotInverseCosine(other.spotInverseCosine), renderMode(other.renderMode), bakingOutput(other.bakingOutput),
      lightmapping(other.lightmapping), shadowCasterMode(other.shadowCasterMode), hasCookie(other.hasCookie),
      drawHalo(other.drawHalo), cookie(other.cookie), cookieTexture(other.cookieTexture),
      colorTemperature(other.colorTemperature), useColorTemperature(other.useColorTemperature), shadows(other.shadows),
      finalColor(other.finalColor), shaderParameters(other.shaderParameters), areaRange(other.areaRange),
      localToWorld(other.localToWorld), worldToLocal(other.worldToLocal), useBoundingSphereOverride(false),
      boundingSphereOverride(0, 0, 0, 0), bounceIntensity(other.bounceIntensity), giFalloffTable(other.giFalloffTable),
      layerCullDistances(nullptr)
{
    // Gives the copy its own array, as each destructor frees the one it holds. The member is null
    // at this point, so a fresh block is allocated, or none when the source has none.
    SetLayerCullDistances(other.layerCullDistances);
    if (giFalloffTable != nullptr)
        giFalloffTable->AddRef();
}

SharedLightData::~SharedLightData()
{
    SetLayerCullDistances(nullptr);
    if (giFalloffTable != nullptr)
        giFalloffTable->Release();
}

void SharedLightData::AttachFalloffTable()
{
    // Without a manager the record keeps whatever table it already has.
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (manager == nullptr)
        return;
    ZorvaInputLightFalloffTable* table = manager->GetLightFalloffTable();
    // Attaching the same table again must not count it twice, since the destructor releases it
    // only once.
    if (table == giFalloffTable)
        return;
    table->AddRef();
    if (giFalloffTable != nullptr)
        giFalloffTable->Release();
    giFalloffTable = table;
}

void SharedLightData::Release()
{
    // fetch_sub returns the count before the decrement, so exactly one caller sees 1 and deletes.
    if (referenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
    {
        // Copied out first, because the member is gone once the destructor has run and the label
        // is still needed to free the memory.
        const MemLabelId memoryLabel = label;
        ZORVA_DELETE(this, memoryLabel);
    }
}

void SharedLightData::SetLayerCullDistances(const float* distances)
{
    // Null means no distances and frees the array. Otherwise an existing block is reused, so
    // repeated updates do not allocate.
    if (distances == nullptr)
    {
        if (layerCullDistances != nullptr)
            ZORVA_FREE(label, layerCullDistances);
        layerCullDistances = nullptr;
        return;
    }
    if (layerCullDistances == nullptr)
        layerCullDistances = static_cast<float*>(ZORVA_MALLOC(label, kCullDistanceLayerCount * sizeof(float)));
    std::memcpy(layerCullDistances, distances, kCullDistanceLayerCount * sizeof(float));
}

// finalColor, areaRange, shaderParameters and the matrices keep their old values here; the first
// three need a Precalc afterwards to match the defaults.
void SharedLightData::Reset()
{
    color = ColorRGBAf(1, 1, 1, 1);
    cullingMask = 0xFFFFFFFFu;
    renderingLayerMask = 1;
    type = kLightPoint;
    intensity = 1.0f;
    range = 10.0f;
    areaSize = Vector2f(1.0f, 1.0f);
    spotAngle = 30.0f;
    innerSpotAngle = GetDefaultInnerSpotAngle(spotAngle);
    cookieSize = 10.0f;
    // Cotangent and inverse cosine of 15 degrees, half the default spot angle; change them
    // together with spotAngle.
    spotCotangent = 3.7320507f;
    spotInverseCosine = 1.0352762f;
    renderMode = 0;
    lightmapping = kLightmapRealtime;
    shadowCasterMode = 0;
    hasCookie = false;
    drawHalo = false;
    cookie = PPtr<Texture>();
    cookieTexture = 0;
    colorTemperature = 6570.0f;
    useColorTemperature = false;
    shadows = ShadowSettings();
    bounceIntensity = 1.0f;
    AttachFalloffTable();
    SetLayerCullDistances(nullptr);
}

void SharedLightData::Validate()
{
    // Point lights accept only cube cookies and the other types only non-cube ones. A cookie of
    // the wrong dimension is dropped without a message.
    if (const Texture* texture = cookie)
    {
        const bool cube = texture->GetDimension() == kTexDimCube;
        if (type == kLightPoint ? !cube : cube)
            cookie = PPtr<Texture>();
        else if (type == kLightSpot && texture->GetDataWidth() != texture->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", ownerInstanceID);
            cookie = PPtr<Texture>();
        }
    }
    type = std::clamp(type, int32_t(kLightSpot), int32_t(kLightDisc));
    if (lightmapping != kLightmapMixed && lightmapping != kLightmapBaked && lightmapping != kLightmapRealtime)
        lightmapping = kLightmapRealtime;
    // Comes after the role check so that a disc light ends up baked whatever role was stored.
    if (type == kLightDisc)
        lightmapping = kLightmapBaked;
    range = std::max(range, 0.0f);
    intensity = std::max(intensity, 0.0f);
    areaSize.x = std::max(areaSize.x, 0.0f);
    areaSize.y = std::max(areaSize.y, 0.0f);
    // Keeps the half angle between 0.5 and 89.5 degrees, where Precalc's tangent and cosine are
    // not 0. The inner angle is limited next because it uses the clamped outer one.
    spotAngle = std::max(std::min(spotAngle, 179.0f), 1.0f);
    innerSpotAngle = std::max(std::min(innerSpotAngle, spotAngle), 0.0f);
    cookieSize = std::max(cookieSize, 0.0f);
    shadows.m_Bias = std::clamp(shadows.m_Bias, 0.0f, 10.0f);
    shadows.m_NormalBias = std::clamp(shadows.m_NormalBias, 0.0f, 3.0f);
    // The smallest near plane follows the range, clamped above: a range of 2 allows 0.02, and
    // ranges of 10 or more allow 0.1.
    const float nearest = std::min(0.1f, range * 0.01f);
    shadows.m_NearPlane = shadows.m_NearPlane < nearest ? nearest : std::min(shadows.m_NearPlane, 10.0f);
    shadows.m_Strength = std::clamp(shadows.m_Strength, 0.0f, 1.0f);
    bounceIntensity = std::max(bounceIntensity, 0.0f);
}

void SharedLightData::UpdateLightMatrices(Transform& transform)
{
    localToWorld = transform.GetLocalToWorldMatrixNoScale();
    worldToLocal = transform.GetWorldToLocalMatrixNoScale();
}

void SharedLightData::UpdateCookieTexture()
{
    // Validate can drop the cookie without touching this cached id, so the id has to be refreshed
    // after it.
    const Texture* texture = cookie;
    cookieTexture = texture != nullptr ? texture->GetTextureID() : TextureID(0);
}

void SharedLightData::UpdateFinalColor(bool linearIntensity)
{
    const float I = intensity;
    // The flag decides whether intensity applies after or before the conversion to linear. A
    // channel of 0.5 at intensity 2 gives about 0.428 here but 1.0 in the other path, which also
    // ignores the colour temperature. Alpha is not converted in either.
    if (linearIntensity)
    {
        const ColorRGBAf tint = useColorTemperature ? ColorTemperatureToRGB(colorTemperature) : ColorRGBAf(1, 1, 1, 1);
        finalColor = ColorRGBAf(tint.r * LightChannelToLinear(color.r) * I, tint.g * LightChannelToLinear(color.g) * I,
                                tint.b * LightChannelToLinear(color.b) * I, tint.a * color.a * I);
        return;
    }
    finalColor = ColorRGBAf(LightChannelToLinear(color.r * I), LightChannelToLinear(color.g * I),
                            LightChannelToLinear(color.b * I), color.a * I);
}

void SharedLightData::Precalc(bool linearIntensity)
{
    UpdateFinalColor(linearIntensity);
    const float half = spotAngle * 0.5f * kDegToRad;
    spotCotangent = 1.0f / std::tan(half);
    spotInverseCosine = 1.0f / std::cos(half);
    // The range grows by half the rectangle's diagonal: a 3 by 4 light with range 10 reaches 12.5.
    // Types other than rectangle and disc leave areaRange as it was.
    if (type == kLightRectangle)
        areaRange = range + 0.5f * std::sqrt(areaSize.x * areaSize.x + areaSize.y * areaSize.y);
    else if (type == kLightDisc)
        areaRange = range + 0.5f * areaSize.x;
    // Without player settings the linear values stand.
    ComputeShaderLightParameters(*this, GetActiveColorSpace() == 0, shaderParameters);
}
