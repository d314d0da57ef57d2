#pragma once
// Draws one terrain's detail objects for one camera: keeps per render mode the patch meshes it generated,
// picks the patches in a window around the camera, waits for the frame's generation jobs and hands each
// visible patch to the camera as a one-frame renderer with the mode's material and shader values.

#include "Modules/Terrain/Public/DetailPatchGeneration.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <map>

class Camera;
class Material;
class TerrainData;
struct Plane;

// The patch columns and rows drawn around a camera, ends included and inside the grid.
struct DetailPatchWindow
{
    int32_t minX, maxX, minZ, maxZ;
};

class DetailRenderer
{
public:
    static constexpr int32_t kModeCount = 3;

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // collect: only patches in the window are kept, the others dropped at the end of the frame.
    void RenderDetails(const Camera& camera, int32_t layer, bool collect, float distance, float density);
    void ReloadAllDetails();
    void RemoveDirtyDetails();

    static DetailPatchWindow ComputeWindow(const Vector3f& relativeCamera, const Vector3f& terrainSize,
                                           int32_t patchCount, float distance);

    using PatchMap = std::map<int32_t, DetailPatchRenderData>;
    const PatchMap& GetPatches(int32_t mode) const { return m_Patches[mode]; }
    Material* GetMaterial(int32_t mode) const { return m_Materials[mode]; }
    float GetWavingTime() const { return m_WavingTime; }

    // Written by the terrain.
    Vector3f position;
    uint16_t lightmapIndices[2] = {0xFFFF, 0xFFFF};
    Vector4f lightmapScaleOffsets[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};

private:
    bool CullPatch(const DetailPatchRenderData& record, const Vector3f& relative, const Plane* frustum,
                   float distanceSquared) const;
    void DropRecord(DetailPatchRenderData& record);
    void CollectFinishedJobs(const Vector3f& relative, const Plane* frustum, float distanceSquared);

    Material* m_Materials[kModeCount] = {nullptr, nullptr, nullptr};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    PatchMap m_Patches[kModeCount];
    int32_t m_Frame = 0;
    float m_WavingTime = 0.0f;
    AtomicQueue* m_Queue = nullptr;
    int32_t m_PendingJobs = 0;
};
