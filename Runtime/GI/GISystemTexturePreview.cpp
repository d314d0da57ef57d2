/*
 * Steps through the scene's lightmapped renderers and, while the world plays, draws the chosen
 * one's GI system as a texture overlay with a wire box around the object. Selection turns the
 * scene mapping into a candidate list and stores a renderer and system pair. Each update may
 * advance that pair on a timer, then rebuilds the cached texture if its key changed, and draws.
 * One lazily made instance holds this state, and the after-render hook does nothing until
 * something has asked for it.
 */
#include "Runtime/GI/GISystemTexturePreview.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <algorithm>

namespace
{
namespace gi_preview
{
struct Candidate
{
    int32_t renderer;
    Geo::GeoGuid system;
};

// Every renderer entry in mapping order; of a terrain only its chunks' first renderer.
void CollectCandidates(EnlightenRuntimeManager& manager, dynamic_array<Candidate>& out)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const dynamic_array<EnlightenSystemInformation>& systems = mapping.GetSystems();
    ITerrainManager* terrains = GetITerrainManager();
    for (const EnlightenRendererInformation& record : mapping.GetRenderers())
    {
        // Renderers without a valid system index are skipped, which also keeps the lookup below in
        // range.
        if (record.systemId < 0 || size_t(record.systemId) >= systems.size())
            continue;
        const int32_t id = record.renderer.GetInstanceID();
        Object* object = Object::IDToPointer(id);
        if (terrains != nullptr && object != nullptr && terrains->ToTerrain(object) != nullptr)
        {
            // A terrain split into chunks has a record per chunk system; keeping just the one for
            // the first system gives the terrain one stop in the cycle.
            const TerrainChunksLookup chunks = mapping.FindTerrainChunksByRenderer(id);
            if (chunks.found && chunks.firstSystemId != record.systemId)
                continue;
        }
        const Hash128& hash = systems[size_t(record.systemId)].radiositySystemHash;
        out.push_back({id, manager.GetSystemGuid(hash)});
    }
}
} // namespace gi_preview
} // namespace

Hash128 ComputeGIDebugTextureKey(const Geo::GeoGuid& system, int32_t type, int32_t albedoGeneration,
                                 int32_t outputGeneration)
{
    Hash128 key = Hash128::FromHalves(system.A, system.B);
    SpookyHash128Value(type, key);
    // Mixing in a generation makes the key change when that data does. Other types, such as
    // charting and the baked views, depend on system and type alone.
    if (type == kGITextureAlbedo || type == kGITextureEmissive)
        SpookyHash128Value(albedoGeneration, key);
    else if (type == kGITextureIrradiance || type == kGITextureDirectionality || type == kGITextureInputWorkspace)
        SpookyHash128Value(outputGeneration, key);
    return key;
}

void GISystemTexturePreview::Reset()
{
    // The assignment below overwrites the pointer, so the texture has to be destroyed first.
    if (m_Texture != nullptr)
        DestroyObjectHighLevel(m_Texture);
    *this = GISystemTexturePreview();
}

void GISystemTexturePreview::Select(EnlightenRuntimeManager* manager, int32_t step)
{
    if (manager == nullptr)
        return;
    dynamic_array<gi_preview::Candidate> candidates(kMemTempAlloc);
    gi_preview::CollectCandidates(*manager, candidates);
    if (candidates.empty())
        return;
    const int32_t count = int32_t(candidates.size());
    // The remainder keeps the sum within one count of the range, so one correction wraps it: with
    // 5 candidates, index 4 and step 1 give 5, then 0; index 0 and step -1 give -1, then 4.
    int32_t index = step % count + currentIndex;
    if (index < 0)
        index += count;
    else if (index >= count)
        index -= count;
    // Matters when the list has shrunk since the last call: index 9 and step 1 with 3 candidates
    // give 10, then 7, clamped to 2.
    index = std::min(std::max(index, 0), count - 1);
    currentIndex = index;
    const gi_preview::Candidate& chosen = candidates[size_t(index)];
    // If the object is gone the previous pair stays, but the index has already moved, so the next
    // step goes on from here.
    if (Object::IDToPointer(chosen.renderer) != nullptr)
    {
        renderer = chosen.renderer;
        system = chosen.system;
    }
}

void GISystemTexturePreview::RefreshTexture(EnlightenRuntimeManager& manager)
{
    const Hash128 key =
        ComputeGIDebugTextureKey(system, textureType, manager.GetAlbedoGeneration(), manager.GetOutputGeneration());
    // A failed build leaves a null texture, so it is tried again on the next call even under the
    // same key.
    if (key == m_TextureKey && m_Texture != nullptr)
        return;
    m_TextureKey = Hash128();
    if (m_Texture != nullptr)
        DestroyObjectHighLevel(m_Texture);
    EnlightenRuntimeTextureJob job;
    job.type = textureType;
    job.key = key;
    job.system = manager.GetSystemDataHash(system);
    m_Texture = CreateEnlightenRuntimeTexture(manager, job);
    m_TextureKey = key;
}

void GISystemTexturePreview::Update(EnlightenRuntimeManager* manager, double realtime)
{
    if (!IsWorldPlaying() || manager == nullptr)
        return;
    // The next step counts from the current time, so a long frame causes one step, not a burst:
    // due at 10, reached at 13 with interval 2, next after 15.
    if (cycle != 0 && cyclePaused == 0 && realtime > nextStepTime)
    {
        nextStepTime = realtime + double(interval);
        Select(manager, 1);
    }
    Object* object = Object::IDToPointer(renderer);
    if (object == nullptr)
        return;
    RefreshTexture(*manager);
    if (m_Texture == nullptr)
        return;
    // Stays a zero-sized box at the origin if the object is neither a terrain nor a renderer.
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    ITerrainManager* terrains = GetITerrainManager();
    if (Terrain* terrain = terrains != nullptr ? terrains->ToTerrain(object) : nullptr)
        bounds = terrains->GetTerrainWorldBounds(terrain);
    else if (Renderer* r = dynamic_cast<Renderer*>(object))
        r->GetWorldAABB(bounds);
    // The filter mode is changed for this draw alone and put back afterwards on the cached
    // texture.
    const int32_t savedFilter = m_Texture->GetSettings().m_FilterMode;
    m_Texture->SetFilterMode(filterMode);
    DrawBoundsWireframe(bounds.m_Center, bounds.m_Extent);
    DrawTextureOverlay(m_Texture, object, textureType, 1.0f);
    m_Texture->SetFilterMode(savedFilter);
}

namespace
{
bool s_PreviewMade = false;
}

GISystemTexturePreview& GetGISystemTexturePreview()
{
    static GISystemTexturePreview s_Preview;
    // Set here so that the existence check can answer without constructing the preview.
    s_PreviewMade = true;
    return s_Preview;
}

bool GISystemTexturePreviewExists()
{
    return s_PreviewMade;
}

void UpdateGISystemTexturePreviewAfterRender()
{
    if (!GISystemTexturePreviewExists())
        return;
    // The runtime manager is the only implementation of the GI interface.
    EnlightenRuntimeManager* manager = static_cast<EnlightenRuntimeManager*>(GetIEnlighten());
    // A null interface stays null through the cast, and Update returns on it.
    GetGISystemTexturePreview().Update(manager, GetElapsedRealtime());
}
