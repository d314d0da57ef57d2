/*
 * Turns the renderers' albedo and emission into the kit's per-system input buffers, a few systems
 * at a time within a millisecond budget. AlbedoRenderingStep takes systems from
 * m_PendingAlbedoSystems and either renders them at once or starts a readback job that a later
 * step polls. Both routes fill the textures held in RadiosityData, from which FillAlbedoBuffers
 * makes the buffers. Finished systems go to m_PendingAlbedoApplication, and AlbedoApplicationStep
 * hands their buffers to the kit as commands. SetEmissive joins that second list directly, since
 * it changes a colour without drawing anything.
 */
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
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncGPUReadbackRequest.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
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

// Hash halves 0 and 1 become the GUID's two fields in that order; SetEmissive names a renderer's
// instance to the kit this way.
Geo::GeoGuid HashAsGuid(const Hash128& hash)
{
    return Geo::GeoGuid{hash.GetHalf(0), hash.GetHalf(1)};
}

// Rounds to the nearest millisecond: 7.6 ms counts as 8 and already uses up a budget of 8, while
// 7.4 ms counts as 7.
int64_t ElapsedMilliseconds(std::chrono::steady_clock::time_point start)
{
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return int64_t(std::lround(ms));
}

// The chart mask when it matches the render's size; null (one chart) otherwise.
const uint32_t* ChartMaskFor(const RadiosityData& data, int32_t width, int32_t height)
{
    // Callers pass the render size, twice the albedo texture in each direction, so a system with a
    // 32x32 texture needs a 64x64 mask here.
    const ChartMask* mask = data.chartMask;
    if (mask == nullptr || mask->ids == nullptr || mask->width != width || mask->height != height)
        return nullptr;
    return reinterpret_cast<const uint32_t*>(mask->ids);
}
} // namespace fast_albedo
} // namespace

// Follows the sRGB curve up to 1 and a plain 2.2 power above it, so HDR emission keeps growing:
// 0.5 gives about 0.214, 2 gives about 4.59.
float EmissionChannelToLinear(float value)
{
    // Negative channels take this branch too, which keeps a negative base out of pow.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    // Both curves pass through 1, so the switch between them makes no jump.
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

ColorRGBAf EmissionColourToLinear(const ColorRGBAf& colour)
{
    // Alpha is passed on unconverted.
    return ColorRGBAf(EmissionChannelToLinear(colour.r), EmissionChannelToLinear(colour.g),
                      EmissionChannelToLinear(colour.b), colour.a);
}

// The list must already be sorted, because lower_bound is a binary search. Inserting 3 into {2, 5}
// gives {2, 3, 5}; inserting 5 changes nothing, so a system requested twice is queued once.
void InsertSortedGuid(dynamic_array<Geo::GeoGuid>& list, const Geo::GeoGuid& guid)
{
    Geo::GeoGuid* at = std::lower_bound(list.begin(), list.end(), guid);
    if (at == list.end() || *at != guid)
        list.insert(at, guid);
}

// Needs the same sorted order; a GUID that is not in the list is ignored.
void EraseSortedGuid(dynamic_array<Geo::GeoGuid>& list, const Geo::GeoGuid& guid)
{
    Geo::GeoGuid* at = std::lower_bound(list.begin(), list.end(), guid);
    if (at != list.end() && *at == guid)
        list.erase(at);
}

// Gives all materials of one renderer a single dynamic emission colour and queues its system for
// application. A false result means nothing was queued, for instance because the renderer belongs
// to no system or its system is not in the kit yet.
bool EnlightenRuntimeManager::SetEmissive(BaseRenderer* renderer, const ColorRGBAf& colour)
{
    LightmapSettings* settings = GetLightmapSettings();
    const Object* object = dynamic_cast<const Object*>(renderer);
    if (object == nullptr || settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* info = mapping.FindRendererInformation(object->GetInstanceID());
    // The ID is an index into the mapping's systems; a negative one must be refused before the
    // cast to size_t would make it huge.
    if (info == nullptr || info->systemId < 0 || size_t(info->systemId) >= mapping.GetSystems().size())
        return false;
    const Hash128& hash = mapping.GetSystems()[size_t(info->systemId)].radiositySystemHash;
    // Having the data loaded is not enough: the system must also be in the kit, as its record
    // supplies the GUID that is queued below.
    const EnlightenKitObjectRecord* record = m_SystemsInKit.Find(hash);
    RadiosityData* data = m_DataStore.FindSystem(hash);
    if (record == m_SystemsInKit.end() || data == nullptr || data->materialData == nullptr)
        return false;
    Enlighten::DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    uint8_t* texture = data->GetEmissiveTextureData();
    Enlighten::EmissiveBuffer* buffer = data->GetEmissiveBuffer();
    if (workspace == nullptr || texture == nullptr || buffer == nullptr)
        return false;

    // The caller's colour is taken as gamma-encoded; the workspace gets linear values.
    const ColorRGBAf linear = EmissionColourToLinear(colour);
    const float rgba[4] = {linear.r, linear.g, linear.b, linear.a};
    // The instance alone selects the target, with mesh and material left as wildcards, so the
    // colour covers the whole renderer.
    const Geo::GeoGuid instance = fast_albedo::HashAsGuid(info->instanceHash);
    void* lookup = GEO_ALIGNED_MALLOC(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data->materialData), 16,
                                      "Enlighten::CalcMaterialGuidsLookupWorkspaceSize(radData->materialData) 16");
    // The order matters: the material is made dynamic first, then its colour is set. A failed
    // allocation skips both calls and ends in the false return below.
    const bool set = lookup != nullptr &&
                     Enlighten::InitialiseMaterialEmissiveAsDynamic(workspace, data->materialData, instance,
                                                                    fast_albedo::kAnyGuid, fast_albedo::kAnyGuid,
                                                                    lookup) &&
                     Enlighten::SetMaterialEmissiveColour(workspace, data->materialData, instance,
                                                          fast_albedo::kAnyGuid, fast_albedo::kAnyGuid, rgba, lookup);
    // The lookup memory serves only these two calls, so it is released here for success and
    // failure alike, before any return.
    GEO_ALIGNED_FREE(lookup, "emissiveWorkspaceMemory");
    int32_t width = 0, height = 0;
    if (!set || !data->GetAlbedoTextureSize(width, height))
        return false;
    // Emission takes 8 bytes per texel, so a row of 32 texels is 256 bytes; albedo rows take 4
    // bytes per texel.
    const Enlighten::InputTexture emissive{texture, width, height, width * 8};
    // Built from the emission texture already held, so no renderer is drawn. The new colour sits
    // in the workspace until ApplyAlbedo brings it into this buffer.
    if (!Enlighten::InitialiseEmissiveBufferFromTexture(workspace, data->materialData, emissive, 1, buffer))
        return false;
    InsertSortedGuid(m_PendingAlbedoApplication, record->guid);
    return true;
}

// A non-null result promises that all textures, buffers and the workspace exist and that the size
// is positive. The render and poll code relies on this and uses the fields without checking them
// again.
RadiosityData* EnlightenRuntimeManager::GetAlbedoTargets(const Geo::GeoGuid& system, int32_t& width, int32_t& height)
{
    RadiosityData* data = m_DataStore.FindSystem(GetSystemDataHash(system));
    if (data == nullptr || data->materialData == nullptr || data->GetAlbedoTextureData() == nullptr ||
        data->GetEmissiveTextureData() == nullptr || data->GetAlbedoBuffer() == nullptr ||
        data->GetEmissiveBuffer() == nullptr || data->GetDynamicMaterialWorkspace() == nullptr ||
        !data->GetAlbedoTextureSize(width, height) || width <= 0 || height <= 0)
        return nullptr;
    return data;
}

// Expects the textures to be filled at the system's own size, not at the doubled render size.
bool EnlightenRuntimeManager::FillAlbedoBuffers(RadiosityData& data, int32_t width, int32_t height, bool withEmission)
{
    const Enlighten::InputTexture albedo{data.albedoTextureData, width, height, width * 4};
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(data.dynamicMaterialWorkspace, data.materialData, albedo, 1,
                                                      data.albedoBuffer))
        return false;
    if (!withEmission)
        return true;
    const Enlighten::InputTexture emissive{data.emissiveTextureData, width, height, width * 8};
    return Enlighten::InitialiseEmissiveBufferFromTexture(data.dynamicMaterialWorkspace, data.materialData, emissive,
                                                          1, data.emissiveBuffer);
}

// The synchronous route: draws, reads back and fills the buffers in one call. It queues nothing
// itself; the caller does that on success.
bool EnlightenRuntimeManager::RenderSystemAlbedo(const Geo::GeoGuid& system, const EnlightenSceneMapping& mapping,
                                                 bool withEmission)
{
    int32_t width = 0, height = 0;
    RadiosityData* data = GetAlbedoTargets(system, width, height);
    if (data == nullptr)
        return false;
    dynamic_array<MetaPassRendererInfo> renderers(kMemTempAlloc);
    BuildMetaPassRenderers(data->systemHash, mapping, renderers);

    // Drawn at double size in each direction, while the results come back at the texture's own
    // size, as the copies below show.
    const int32_t renderWidth = width * 2, renderHeight = height * 2;
    const uint32_t* chartMask = fast_albedo::ChartMaskFor(*data, renderWidth, renderHeight);
    const size_t texels = size_t(width) * size_t(height);
    // One block serves both passes, so it is sized for the larger one: 32x32 texels take 8192
    // bytes for emission, of which albedo uses the first 4096.
    uint8_t* rendered = static_cast<uint8_t*>(
        AllocateWithLabel(texels * 8, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (rendered == nullptr)
        return false;
    bool ok = RenderAlbedoImmediate(renderWidth, renderHeight, renderers, rendered, 1, 1, kMetaPassAlbedo, true,
                                    chartMask);
    // Copied only after a successful render, so a failed one leaves the previous texture in place.
    if (ok)
        std::memcpy(data->albedoTextureData, rendered, texels * 4);
    if (ok && withEmission)
    {
        ok = RenderEmissiveImmediate(renderWidth, renderHeight, renderers, rendered, 1, 1,
                                     kMetaPassRealtimeEmission, true, chartMask);
        if (ok)
            std::memcpy(data->emissiveTextureData, rendered, texels * 8);
    }
    else if (ok)
        std::memset(data->emissiveTextureData, 0, texels * 8);
    FreeWithLabel(rendered, kMemTempAlloc);
    return ok && FillAlbedoBuffers(*data, width, height, withEmission);
}

bool EnlightenRuntimeManager::UsesGpuAlbedo() const
{
    // The device check has to come before GetGfxDevice. A null renderer takes the synchronous
    // route.
    return m_GpuAlbedoAllowed != 0 && HasGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererNull;
}

// Begins the asynchronous route. On failure the job may be half built; whatever it holds stays in
// it for the caller to release with DestroyAlbedoJob.
bool EnlightenRuntimeManager::StartAlbedoJob(const Geo::GeoGuid& system, const EnlightenSceneMapping& mapping,
                                             bool withEmission, AlbedoReadbackSet& job)
{
    int32_t width = 0, height = 0;
    RadiosityData* data = GetAlbedoTargets(system, width, height);
    if (data == nullptr)
        return false;
    dynamic_array<MetaPassRendererInfo> renderers(kMemTempAlloc);
    BuildMetaPassRenderers(data->systemHash, mapping, renderers);
    // The readbacks hold the full doubled render, which PollAlbedoJob shrinks later: a 32x32
    // system reads 64x64 texels, 16384 bytes of albedo and 32768 of emission.
    const uint32_t texels = uint32_t(width * 2) * uint32_t(height * 2);
    job.albedo = ZORVA_NEW(AsyncGPUReadbackRequest, kMemGI)();
    job.albedo->Init(texels * 4, false);
    if (!RenderAlbedoAsync(width * 2, height * 2, renderers, job, kMetaPassAlbedo))
        return false;
    if (!withEmission)
        return true;
    job.emission = ZORVA_NEW(AsyncGPUReadbackRequest, kMemGI)();
    job.emission->Init(texels * 8, false);
    if (RenderEmissiveAsync(width * 2, height * 2, renderers, job, kMetaPassRealtimeEmission))
        return true;
    // The device may refuse an asynchronous readback of the half-float target (the GLES device does): the
    // emission is read back at once, the albedo still arrives later.
    job.emission->Reset();
    ZORVA_DELETE(job.emission, kMemGI);
    // Null keeps DestroyAlbedoJob from deleting the request again and tells PollAlbedoJob that
    // there is no emission readback to wait for.
    job.emission = nullptr;
    if (job.emissionTexture != nullptr)
    {
        GetRenderBufferManager().ReleaseTempBuffer(job.emissionTexture);
        // Cleared for the same reason: the buffer must go back to the manager once only.
        job.emissionTexture = nullptr;
    }
    const uint32_t* chartMask = fast_albedo::ChartMaskFor(*data, width * 2, height * 2);
    // Written straight into the system's texture at its own size. The flag stops PollAlbedoJob
    // from zeroing that texture when the albedo arrives.
    job.emissionRead = RenderEmissiveImmediate(width * 2, height * 2, renderers, data->emissiveTextureData, 1, 1,
                                               kMetaPassRealtimeEmission, true, chartMask);
    return job.emissionRead;
}

// True means the job is over, not that it succeeded: the caller then destroys it and takes the
// system off the list. Only a successful job queues the system for application.
bool EnlightenRuntimeManager::PollAlbedoJob(const Geo::GeoGuid& system, AlbedoReadbackSet& job)
{
    if (job.albedo->Update(false) == kAsyncReadbackInFlight ||
        (job.emission != nullptr && job.emission->Update(false) == kAsyncReadbackInFlight))
        return false;
    int32_t width = 0, height = 0;
    // Looked up again because frames may have passed since the start and the system may have left
    // the kit meanwhile.
    RadiosityData* data = GetAlbedoTargets(system, width, height);
    const bool albedoRead = job.albedo->GetStatus() == kAsyncReadbackDone;
    const bool emissionRead = job.emission == nullptr || job.emission->GetStatus() == kAsyncReadbackDone;
    // If either readback failed, neither texture is touched, so new albedo is not paired with
    // missing emission.
    if (data == nullptr || !albedoRead || !emissionRead)
        return true;
    const int32_t renderWidth = width * 2, renderHeight = height * 2;
    const uint32_t* chartMask = fast_albedo::ChartMaskFor(*data, renderWidth, renderHeight);
    const ImageReference albedo(renderWidth, renderHeight, renderWidth * 4, 4, const_cast<void*>(job.albedo->GetData()));
    ProcessAlbedoReadback(albedo, data->albedoTextureData, 1, 1, true, chartMask);
    if (job.emission != nullptr)
    {
        const ImageReference emission(renderWidth, renderHeight, renderWidth * 8, 17,
                                      const_cast<void*>(job.emission->GetData()));
        ProcessEmissiveReadback(emission, data->emissiveTextureData, 1, 1, true, chartMask);
    }
    else if (!job.emissionRead)
        std::memset(data->emissiveTextureData, 0, size_t(width) * size_t(height) * 8);
    // Whether emission is filled follows from what the job rendered, not from the present GI
    // setting, which may have changed since the start.
    if (FillAlbedoBuffers(*data, width, height, job.emission != nullptr || job.emissionRead))
        InsertSortedGuid(m_PendingAlbedoApplication, system);
    return true;
}

// Accepts null and half-built jobs, as each request and texture is checked on its own.
void EnlightenRuntimeManager::DestroyAlbedoJob(AlbedoReadbackSet* job)
{
    if (job == nullptr)
        return;
    for (AsyncGPUReadbackRequest* request : {job->albedo, job->emission})
        if (request != nullptr)
        {
            request->Reset();
            ZORVA_DELETE(request, kMemGI);
        }
    for (RenderTexture* texture : {job->albedoTexture, job->emissionTexture})
        if (texture != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(texture);
    ZORVA_DELETE(job, kMemGI);
}

// The pending list is left alone, so systems still in it start new jobs at the next asynchronous
// rendering step.
void EnlightenRuntimeManager::DestroyAlbedoJobs()
{
    for (auto& entry : m_AlbedoJobs)
        DestroyAlbedoJob(entry.second);
    m_AlbedoJobs.clear();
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
        // The range is cut at the end of the records: index 10 with size 3 covers 10 to 12, but
        // stops after 11 if there are only 12 records.
        for (uint32_t i = system.rendererIndex; i < system.rendererIndex + system.rendererSize && i < records.size();
             ++i)
        {
            const EnlightenRendererInformation& record = records[i];
            MetaPassRendererInfo info;
            info.instanceID = record.renderer.GetInstanceID();
            // A renderer that is not loaded gives null here; it is still listed, placed by its
            // record.
            const BaseRenderer* renderer = dynamic_cast<const BaseRenderer*>(Object::IDToPointer(info.instanceID));
            const RendererData* rendererData = renderer != nullptr ? &renderer->GetRendererData() : nullptr;
            // A renderer without a realtime lightmap places its UVs by the record alone; a terrain split into chunk
            // systems places the chunk's rectangle of its UVs over this system.
            const Vector4f* own = rendererData != nullptr && rendererData->dynamicLightmapIndex != 0xFFFF
                                      ? &rendererData->dynamicLightmapST
                                      : nullptr;
            // Declared outside the if because `own` may point to it until the scale and offset are
            // computed.
            Vector4f chunk;
            if (mapping.GetTerrainChunkUVTransform(info.instanceID, system.inputSystemHash, chunk))
                own = &chunk;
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
    // Asked once, so all systems handled in this step agree on emission.
    const bool withEmission = m_Queries.realtimeGI(GetGISettings());
    if (!UsesGpuAlbedo())
    {
        while (!m_PendingAlbedoSystems.empty())
        {
            const Geo::GeoGuid system = m_PendingAlbedoSystems.front();
            if (RenderSystemAlbedo(system, mapping, withEmission))
                InsertSortedGuid(m_PendingAlbedoApplication, system);
            // Leaves the list whether or not the render succeeded, so a failing system cannot hold
            // up those behind it.
            m_PendingAlbedoSystems.erase(m_PendingAlbedoSystems.begin());
            if (fast_albedo::ElapsedMilliseconds(start) >= budgetMilliseconds)
                break;
        }
        return m_PendingAlbedoSystems.empty();
    }
    // One walk: systems without a job start one (a failed start is tried again later), systems with one are polled
    // and leave the list once their readbacks arrived.
    size_t i = 0;
    while (i < m_PendingAlbedoSystems.size())
    {
        // A copy, since the erase below shifts the list's elements.
        const Geo::GeoGuid system = m_PendingAlbedoSystems[i];
        auto found = m_AlbedoJobs.find(system);
        if (found == m_AlbedoJobs.end())
        {
            // Once started, the job belongs to m_AlbedoJobs and is first polled by a later step; a
            // failed start is destroyed at once.
            AlbedoReadbackSet* job = ZORVA_NEW(AlbedoReadbackSet, kMemGI)();
            if (StartAlbedoJob(system, mapping, withEmission, *job))
                m_AlbedoJobs[system] = job;
            else
                DestroyAlbedoJob(job);
            ++i;
        }
        else if (PollAlbedoJob(system, *found->second))
        {
            DestroyAlbedoJob(found->second);
            m_AlbedoJobs.erase(found);
            // The index stays put, because the erase moves the next system into this place.
            m_PendingAlbedoSystems.erase(m_PendingAlbedoSystems.begin() + i);
        }
        else
            ++i;
        if (fast_albedo::ElapsedMilliseconds(start) >= budgetMilliseconds)
            return false;
    }
    return true;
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
    // Brings the workspace's dynamic materials, such as a colour from SetEmissive, into the
    // buffers before the kit is given them.
    Enlighten::UpdateAlbedoBuffer(data->dynamicMaterialWorkspace, data->materialData, data->albedoBuffer);
    Enlighten::UpdateEmissiveBuffer(data->dynamicMaterialWorkspace, data->materialData, data->emissiveBuffer);
    if (m_UpdateManager == nullptr)
        return false;
    Enlighten::SystemAlbedoData albedo;
    // The command carries pointers only; the buffers stay in the data store and must outlive the
    // kit's use of them.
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
        // The dependants are refreshed once, when the last queued system has been applied, not
        // after each one; a backlog cut short by the budget puts this off to a later step.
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
