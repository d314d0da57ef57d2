#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"

#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/GeoMemory.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/GIDataObjects.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace
{
namespace fast_albedo
{
// The kit's "any mesh" and "any material".
const Geo::GeoGuid kAnyGuid{~0ull, ~0ull};

Geo::GeoGuid HashAsGuid(const Hash128& hash)
{
    return Geo::GeoGuid{hash.GetHalf(0), hash.GetHalf(1)};
}

int64_t ElapsedMilliseconds(std::chrono::steady_clock::time_point start)
{
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return int64_t(std::lround(ms));
}

// The chart mask when it matches the render's size; null (one chart) otherwise.
const uint32_t* ChartMaskFor(const RadiosityData& data, int32_t width, int32_t height)
{
    const ChartMask* mask = data.chartMask;
    if (mask == nullptr || mask->ids == nullptr || mask->width != width || mask->height != height)
        return nullptr;
    return reinterpret_cast<const uint32_t*>(mask->ids);
}
} // namespace fast_albedo
} // namespace

float EmissionChannelToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

ColorRGBAf EmissionColourToLinear(const ColorRGBAf& colour)
{
    return ColorRGBAf(EmissionChannelToLinear(colour.r), EmissionChannelToLinear(colour.g),
                      EmissionChannelToLinear(colour.b), colour.a);
}

void InsertSortedGuid(dynamic_array<Geo::GeoGuid>& list, const Geo::GeoGuid& guid)
{
    Geo::GeoGuid* at = std::lower_bound(list.begin(), list.end(), guid);
    if (at == list.end() || *at != guid)
        list.insert(at, guid);
}

void EraseSortedGuid(dynamic_array<Geo::GeoGuid>& list, const Geo::GeoGuid& guid)
{
    Geo::GeoGuid* at = std::lower_bound(list.begin(), list.end(), guid);
    if (at != list.end() && *at == guid)
        list.erase(at);
}

bool EnlightenRuntimeManager::SetEmissive(BaseRenderer* renderer, const ColorRGBAf& colour)
{
    LightmapSettings* settings = GetLightmapSettings();
    const Object* object = dynamic_cast<const Object*>(renderer);
    if (object == nullptr || settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* info = mapping.FindRendererInformation(object->GetInstanceID());
    if (info == nullptr || info->systemId < 0 || size_t(info->systemId) >= mapping.GetSystems().size())
        return false;
    const Hash128& hash = mapping.GetSystems()[size_t(info->systemId)].radiositySystemHash;
    const EnlightenKitObjectRecord* record = m_SystemsInKit.Find(hash);
    RadiosityData* data = m_DataStore.FindSystem(hash);
    if (record == m_SystemsInKit.end() || data == nullptr || data->materialData == nullptr)
        return false;
    Enlighten::DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    uint8_t* texture = data->GetEmissiveTextureData();
    Enlighten::EmissiveBuffer* buffer = data->GetEmissiveBuffer();
    if (workspace == nullptr || texture == nullptr || buffer == nullptr)
        return false;

    const ColorRGBAf linear = EmissionColourToLinear(colour);
    const float rgba[4] = {linear.r, linear.g, linear.b, linear.a};
    const Geo::GeoGuid instance = fast_albedo::HashAsGuid(info->instanceHash);
    void* lookup = GEO_ALIGNED_MALLOC(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data->materialData), 16,
                                      "Enlighten::CalcMaterialGuidsLookupWorkspaceSize(radData->materialData) 16");
    const bool set = lookup != nullptr &&
                     Enlighten::InitialiseMaterialEmissiveAsDynamic(workspace, data->materialData, instance,
                                                                    fast_albedo::kAnyGuid, fast_albedo::kAnyGuid,
                                                                    lookup) &&
                     Enlighten::SetMaterialEmissiveColour(workspace, data->materialData, instance,
                                                          fast_albedo::kAnyGuid, fast_albedo::kAnyGuid, rgba, lookup);
    GEO_ALIGNED_FREE(lookup, "emissiveWorkspaceMemory");
    int32_t width = 0, height = 0;
    if (!set || !data->GetAlbedoTextureSize(width, height))
        return false;
    const Enlighten::InputTexture emissive{texture, width, height, width * 8};
    if (!Enlighten::InitialiseEmissiveBufferFromTexture(workspace, data->materialData, emissive, 1, buffer))
        return false;
    InsertSortedGuid(m_PendingAlbedoApplication, record->guid);
    return true;
}

bool EnlightenRuntimeManager::RenderSystemAlbedo(const Geo::GeoGuid& system, const EnlightenSceneMapping& mapping,
                                                 bool withEmission)
{
    const Hash128 hash = GetSystemDataHash(system);
    RadiosityData* data = m_DataStore.FindSystem(hash);
    if (data == nullptr || data->materialData == nullptr)
        return false;
    uint8_t* albedoTexture = data->GetAlbedoTextureData();
    uint8_t* emissiveTexture = data->GetEmissiveTextureData();
    Enlighten::AlbedoBuffer* albedoBuffer = data->GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* emissiveBuffer = data->GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    int32_t width = 0, height = 0;
    if (albedoTexture == nullptr || emissiveTexture == nullptr || albedoBuffer == nullptr ||
        emissiveBuffer == nullptr || workspace == nullptr || !data->GetAlbedoTextureSize(width, height) ||
        width <= 0 || height <= 0)
        return false;

    dynamic_array<MetaPassRendererInfo> renderers(kMemTempAlloc);
    BuildMetaPassRenderers(hash, mapping, renderers);

    const int32_t renderWidth = width * 2, renderHeight = height * 2;
    const uint32_t* chartMask = fast_albedo::ChartMaskFor(*data, renderWidth, renderHeight);
    const size_t texels = size_t(width) * size_t(height);
    uint8_t* rendered = static_cast<uint8_t*>(
        AllocateWithLabel(texels * 8, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (rendered == nullptr)
        return false;
    bool ok = RenderAlbedoImmediate(renderWidth, renderHeight, renderers, rendered, 1, 1, kMetaPassAlbedo, true,
                                    chartMask);
    if (ok)
        std::memcpy(albedoTexture, rendered, texels * 4);
    if (ok && withEmission)
    {
        ok = RenderEmissiveImmediate(renderWidth, renderHeight, renderers, rendered, 1, 1,
                                     kMetaPassRealtimeEmission, true, chartMask);
        if (ok)
            std::memcpy(emissiveTexture, rendered, texels * 8);
    }
    else if (ok)
        std::memset(emissiveTexture, 0, texels * 8);
    FreeWithLabel(rendered, kMemTempAlloc);
    if (!ok)
        return false;

    const Enlighten::InputTexture albedo{albedoTexture, width, height, width * 4};
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(workspace, data->materialData, albedo, 1, albedoBuffer))
        return false;
    if (withEmission)
    {
        const Enlighten::InputTexture emissive{emissiveTexture, width, height, width * 8};
        if (!Enlighten::InitialiseEmissiveBufferFromTexture(workspace, data->materialData, emissive, 1,
                                                            emissiveBuffer))
            return false;
    }
    return true;
}

void EnlightenRuntimeManager::BuildMetaPassRenderers(const Hash128& dataHash, const EnlightenSceneMapping& mapping,
                                                     dynamic_array<MetaPassRendererInfo>& out) const
{
    const dynamic_array<EnlightenSystemInformation>& systems = mapping.GetSystems();
    const dynamic_array<EnlightenRendererInformation>& records = mapping.GetRenderers();
    for (const EnlightenSystemInformation& system : systems)
    {
        if (system.radiositySystemHash != dataHash)
            continue;
        for (uint32_t i = system.rendererIndex; i < system.rendererIndex + system.rendererSize && i < records.size();
             ++i)
        {
            const EnlightenRendererInformation& record = records[i];
            MetaPassRendererInfo info;
            info.instanceID = record.renderer.GetInstanceID();
            const BaseRenderer* renderer = dynamic_cast<const BaseRenderer*>(Object::IDToPointer(info.instanceID));
            const RendererData* rendererData = renderer != nullptr ? &renderer->GetRendererData() : nullptr;
            // A renderer without a realtime lightmap places its UVs by the record alone.
            const Vector4f* own = rendererData != nullptr && rendererData->dynamicLightmapIndex != 0xFFFF
                                      ? &rendererData->dynamicLightmapST
                                      : nullptr;
            info.lightmapScaleOffset = EnlightenSceneMapping::GetRealtimeLightmapST(own, record);
            out.push_back(info);
        }
    }
}

bool EnlightenRuntimeManager::AlbedoRenderingStep(int32_t budgetMilliseconds, const EnlightenSceneMapping& mapping)
{
    if (m_PendingAlbedoSystems.empty())
        return true;
    const auto start = std::chrono::steady_clock::now();
    const bool withEmission = m_Queries.realtimeGI(GetGISettings());
    while (!m_PendingAlbedoSystems.empty())
    {
        const Geo::GeoGuid system = m_PendingAlbedoSystems.front();
        if (RenderSystemAlbedo(system, mapping, withEmission))
            InsertSortedGuid(m_PendingAlbedoApplication, system);
        m_PendingAlbedoSystems.erase(m_PendingAlbedoSystems.begin());
        if (fast_albedo::ElapsedMilliseconds(start) >= budgetMilliseconds)
            break;
    }
    return m_PendingAlbedoSystems.empty();
}

bool EnlightenRuntimeManager::ApplyAlbedo(const Geo::GeoGuid& system)
{
    const Hash128 hash = GetSystemDataHash(system);
    RadiosityData* data = m_DataStore.FindSystem(hash);
    if (data == nullptr)
    {
        ErrorStringMsg("Failed to apply albedo. SystemCoreData %s not found.", Hash128ToString(hash).c_str());
        return false;
    }
    if (data->albedoBuffer == nullptr || data->emissiveBuffer == nullptr || data->dynamicMaterialWorkspace == nullptr ||
        data->materialData == nullptr)
    {
        ErrorStringMsg("ApplyAlbedo: missing buffer... albedo:%p emissive:%p materialWS:%p materialData:%p.",
                       static_cast<void*>(data->albedoBuffer), static_cast<void*>(data->emissiveBuffer),
                       static_cast<void*>(data->dynamicMaterialWorkspace), static_cast<void*>(data->materialData));
        return false;
    }
    Enlighten::UpdateAlbedoBuffer(data->dynamicMaterialWorkspace, data->materialData, data->albedoBuffer);
    Enlighten::UpdateEmissiveBuffer(data->dynamicMaterialWorkspace, data->materialData, data->emissiveBuffer);
    if (m_UpdateManager == nullptr)
        return false;
    Enlighten::SystemAlbedoData albedo;
    albedo.m_AlbedoBuffer = data->albedoBuffer;
    albedo.m_EmissiveBuffer = data->emissiveBuffer;
    albedo.m_Set = true;
    m_UpdateManager->EnqueueSetSystemAlbedoData(system, albedo);
    return true;
}

void EnlightenRuntimeManager::AlbedoApplicationStep(int32_t budgetMilliseconds)
{
    if (m_PendingAlbedoApplication.empty())
        return;
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        if (ApplyAlbedo(m_PendingAlbedoApplication.front()))
            m_PendingAlbedoApplication.erase(m_PendingAlbedoApplication.begin());
        else
            ErrorString("Failed to issue albedo update.");
        if (m_PendingAlbedoApplication.empty())
        {
            if (m_UpdateManager != nullptr)
                m_UpdateManager->RefreshAlbedoDependants();
            break;
        }
        if (fast_albedo::ElapsedMilliseconds(start) >= budgetMilliseconds)
            break;
    }
}
