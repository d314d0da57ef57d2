#pragma once
// The table that ties a scene's renderers to its baked realtime-GI data: the system each renderer belongs to
// and its rectangle in that system, the systems with their place in the realtime-lightmap atlases, the scene's
// probe sets, the atlases and the terrains split into chunk systems. Scenes loaded additively append their
// table to the active one and cut it out again on unload; the scene ranges say which run came from which
// scene. Invariants every operation keeps: a system's renderers are contiguous, a scene's systems are
// contiguous, and every stored index points into the current lists. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class Object;

// Which runs of two lists one loaded scene contributed: run A, and run B (probe sets; unused for lightmaps).
struct LightmapSceneRange
{
    int32_t sceneHandle = 0;
    int32_t firstA = 0;
    int32_t lengthA = 0;
    int32_t firstB = 0;
    int32_t lengthB = 0;
};
typedef dynamic_array<LightmapSceneRange> LightmapSceneRanges;

// (start, delta): indices at or above start move by delta; (-1, 0) is no remap.
typedef std::pair<int32_t, int32_t> LightmapIndexRemap;
constexpr LightmapIndexRemap kNoLightmapIndexRemap = {-1, 0};

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    Vector4f dynamicLightmapSTInSystem = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Chunk j is system firstSystemId + j, at column j mod numChunksInX and row j div numChunksInX.
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct TerrainChunksLookup
{
    bool found = false;
    int32_t firstSystemId = -1;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;
};

// The first range with that scene handle, or -1.
int32_t FindSceneRange(const LightmapSceneRanges& ranges, int32_t sceneHandle);
void AddSceneRange(LightmapSceneRanges& ranges, int32_t sceneHandle, int32_t firstA, int32_t lengthA, int32_t firstB,
                   int32_t lengthB);

class EnlightenSceneMapping
{
public:
    EnlightenSceneMapping();

    const dynamic_array<EnlightenRendererInformation>& GetRenderers() const { return m_Renderers; }
    const dynamic_array<EnlightenSystemInformation>& GetSystems() const { return m_Systems; }
    const dynamic_array<Hash128>& GetProbesets() const { return m_Probesets; }
    const dynamic_array<EnlightenSystemAtlasInformation>& GetSystemAtlases() const { return m_SystemAtlases; }
    const dynamic_array<EnlightenTerrainChunksInformation>& GetTerrainChunks() const { return m_TerrainChunks; }
    const LightmapSceneRanges& GetSceneRanges() const { return m_SceneRanges; }
    LightmapSceneRanges& GetSceneRanges() { return m_SceneRanges; }
    bool HasSystemsOrProbeSets() const { return !m_Systems.empty() || !m_Probesets.empty(); }

    // Filling from code; RebuildRendererMap afterwards.
    dynamic_array<EnlightenRendererInformation>& GetRenderers() { return m_Renderers; }
    dynamic_array<EnlightenSystemInformation>& GetSystems() { return m_Systems; }
    dynamic_array<Hash128>& GetProbesets() { return m_Probesets; }
    dynamic_array<EnlightenSystemAtlasInformation>& GetSystemAtlases() { return m_SystemAtlases; }
    dynamic_array<EnlightenTerrainChunksInformation>& GetTerrainChunks() { return m_TerrainChunks; }

    const EnlightenRendererInformation* FindRendererInformation(InstanceID renderer) const;
    Hash128 GetRendererInputSystemHash(InstanceID renderer) const;
    uint32_t GetSystemRendererSize(int32_t systemIndex) const;
    const EnlightenRendererInformation* GetSystemFirstRenderer(int32_t systemIndex) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& out) const;
    void GetProbeSetHashes(dynamic_array<Hash128>& out) const;
    int32_t FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlas(const Hash128& inputSystemHash) const;
    TerrainChunksLookup FindTerrainChunksBySystemHash(const Hash128& inputSystemHash) const;
    TerrainChunksLookup FindTerrainChunksByRenderer(InstanceID renderer) const;
    // (1/nx, 1/ny, column/nx, row/ny) of the chunk whose system has the hash; false when none matches.
    bool GetTerrainChunkUVTransform(InstanceID renderer, const Hash128& inputSystemHash, Vector4f& out) const;
    // The record's scale-offset, corrected by the renderer's own realtime-lightmap scale-offset when the
    // renderer supplies one (null: it does not).
    static Vector4f GetRealtimeLightmapST(const Vector4f* rendererOwnST, const EnlightenRendererInformation& record);

    void RebuildRendererMap();
    void ResetMappingRanges(int32_t sceneHandle);
    void AppendSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& source);
    // Cuts out the systems and probe sets of the range at that index; the atlas remap, (-1, 0) for none.
    LightmapIndexRemap RemoveSceneMapping(int32_t rangeIndex);
    // Every list and the renderer map; used when the active scene changes.
    void CopyFrom(const EnlightenSceneMapping& other);

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    LightmapSceneRanges m_SceneRanges;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    // (renderer instance ID, first index in m_Renderers), ascending by ID.
    dynamic_array<std::pair<InstanceID, int32_t>> m_RendererMap;
};
