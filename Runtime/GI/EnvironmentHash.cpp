#include "Runtime/GI/EnvironmentHash.h"

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SkyboxProcessor.h"
#include "Runtime/GI/QuantizedHash.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace environment_hash
{
// Closes every environment hash; a change of how the hash is made changes it.
constexpr int32_t kEnvironmentHashVersion = 201512230;

// Red, green and blue from gamma to linear space, alpha as stored.
void HashLinearColor(const ColorRGBAf& color, Hash128& hash)
{
    const float linear[4] = {GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                             color.a};
    SpookyHash128(linear, sizeof(linear), hash);
}

void HashPropertyName(int32_t name, Hash128& hash)
{
    FastPropertyName property;
    property.index = name;
    const char* text = property.GetName();
    SpookyHash128(text, std::strlen(text), hash);
}

bool EntryLess(const Hash128& a, const Hash128& b)
{
    return a.GetHalf(0) < b.GetHalf(0) || (a.GetHalf(0) == b.GetHalf(0) && a.GetHalf(1) < b.GetHalf(1));
}

float GetAlbedoBoost()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : GISettings().m_AlbedoBoost;
}
} // namespace environment_hash
} // namespace

Hash128 ComputeMaterialHash(const Material* material)
{
    using namespace environment_hash;
    if (material == nullptr)
        return Hash128();
    const ZorvaPropertySheet& saved = material->GetSavedProperties();
    dynamic_array<Hash128> entries(kMemTempAlloc);
    entries.reserve(saved.m_TexEnvs.size() + saved.m_Floats.size() + saved.m_Colors.size());
    for (const auto& [name, texEnv] : saved.m_TexEnvs)
    {
        Hash128 entry;
        HashPropertyName(name, entry);
        SpookyHash128Value(texEnv.m_Scale, entry);
        SpookyHash128Value(texEnv.m_Offset, entry);
        // A texture that does not resolve adds no sampling settings.
        if (const Texture* texture = texEnv.m_Texture.Dereference())
        {
            const GLTextureSettings& settings = texture->GetSettings();
            SpookyHash128Value(settings.m_WrapU, entry);
            SpookyHash128Value(settings.m_WrapV, entry);
            SpookyHash128Value(settings.m_WrapW, entry);
            SpookyHash128Value(settings.m_FilterMode, entry);
        }
        entries.push_back(entry);
    }
    for (const auto& [name, value] : saved.m_Floats)
    {
        Hash128 entry;
        HashPropertyName(name, entry);
        SpookyHash128Value(value, entry);
        entries.push_back(entry);
    }
    for (const auto& [name, color] : saved.m_Colors)
    {
        Hash128 entry;
        HashPropertyName(name, entry);
        SpookyHash128Value(color, entry);
        entries.push_back(entry);
    }
    // Sorted, the entries no longer remember the order the properties were added in.
    std::sort(entries.begin(), entries.end(), EntryLess);
    Hash128 hash;
    SpookyHash128(entries.data(), entries.size() * sizeof(Hash128), hash);
    SpookyHash128Value(material->GetLightmapFlags(), hash);
    const core::string& keywords = material->GetShaderKeywordString();
    SpookyHash128(keywords.c_str(), keywords.size(), hash);
    SpookyHash128Value(int32_t(GetActiveColorSpace()), hash);
    SpookyHash128Value(GetAlbedoBoost(), hash);
    return hash;
}

Hash128 ComputeSkyboxHash(const Material* material)
{
    Vector3f direction(0, 0, -1);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        GetSkyboxSunDirection(*settings, direction);
    const float sun[3] = {direction.x, direction.y, direction.z};
    return CombineHashes(ComputeMaterialHash(material), Hash128(), HashVectorQuantized(sun));
}

Hash128 ComputeSkyboxEnvironmentHash()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return Hash128();
    Hash128 hash = ComputeSkyboxHash(settings->GetSkyboxMaterial());
    SpookyHash128Value(settings->GetAmbientIntensity(), hash);
    return hash;
}

Hash128 ComputeEnvironmentHash()
{
    using namespace environment_hash;
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return Hash128();
    const int32_t mode = settings->GetAmbientMode();
    Hash128 hash;
    if (mode == RenderSettings::kAmbientSkybox && settings->GetSkyboxMaterial() != nullptr)
        hash = ComputeSkyboxEnvironmentHash();
    else if (mode == RenderSettings::kAmbientTrilight)
    {
        HashLinearColor(settings->GetAmbientSkyColor(), hash);
        HashLinearColor(settings->GetAmbientEquatorColor(), hash);
        HashLinearColor(settings->GetAmbientGroundColor(), hash);
    }
    else
    {
        // A flat colour; a black sky hashes as nothing, whatever its alpha.
        const ColorRGBAf& sky = settings->GetAmbientSkyColor();
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
            HashLinearColor(sky, hash);
    }
    SpookyHash128Value(float(mode), hash);
    SpookyHash128Value(kEnvironmentHashVersion, hash);
    return hash;
}
