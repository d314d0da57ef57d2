#pragma once
// ZorvaEngine.Terrain and ZorvaEngine.TerrainData ("ZorvaEngine.TerrainModule.dll"): thin wrappers of the
// terrain component and its data asset; the engine keeps every value.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kTerrainModuleImage = "ZorvaEngine.TerrainModule.dll";

class TerrainData;

class Terrain final : public Behaviour
{
    TARVIK_CLASS(Terrain, Behaviour)

public:
    Terrain() = default;

    // Null when no data was given or it does not resolve.
    TerrainData* get_terrainData();
    bool get_allowAutoConnect();
    int32_t get_groupingID();
    // Left -x, top +z, right +x, bottom -z; null or destroyed means none on that side.
    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    // The engine's enabled terrains in the order they were enabled.
    static Tarvik::Array<Terrain*>* get_activeTerrains();
};

class TerrainData final : public Object
{
    TARVIK_CLASS(TerrainData, Object)

public:
    enum class BoundaryValueType : int32_t
    {
        MaxHeightmapRes = 0,
        MinDetailResPerPatch = 1,
        MaxDetailResPerPatch = 2,
        MaxDetailPatchCount = 3,
        MinAlphamapRes = 4,
        MaxAlphamapRes = 5,
        MinBaseMapRes = 6,
        MaxBaseMapRes = 7
    };

    // A new data asset of 33 x 33 samples.
    TerrainData();

    Vector3 get_size();
    float GetAlphamapResolutionInternal();
    // The terrains that use this data, a new array each time.
    Tarvik::Array<Terrain*>* get_users();
    static int32_t GetBoundaryValue(BoundaryValueType type);

    // Read from the engine once, before the first construction.
    static int32_t k_MaximumResolution;
    static int32_t k_MinimumDetailResolutionPerPatch;
    static int32_t k_MaximumDetailResolutionPerPatch;
    static int32_t k_MaximumDetailPatchCount;
    static int32_t k_MinimumAlphamapResolution;
    static int32_t k_MaximumAlphamapResolution;
    static int32_t k_MinimumBaseMapResolution;
    static int32_t k_MaximumBaseMapResolution;
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::TerrainData::BoundaryValueType)
