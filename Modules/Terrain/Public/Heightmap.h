#pragma once
// The height field of one terrain data asset: a square grid of 16-bit samples and, derived from them, the
// per-patch error and height range that the level-of-detail walk reads each frame. Patches are numbered
// level by level from the finest (level 0, 16 sample steps wide) to the single top patch.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class RenderTexture;
class TerrainData;
struct PhysicsHeightFieldDesc;
namespace physx
{
class PxHeightField;
}

// A collider whose physics shape is the heightmap's height field (the terrain collider). While it has a
// shape it stands on the heightmap's collider list; a height field rebuilt outside its own request (new
// samples, a new resolution) asks it to make its shape again.
class HeightmapCollider
{
public:
    // Makes the shape again from the heightmap's current height field, with no rigidbody.
    virtual void CreateShapeFromHeightmap() = 0;
    IntrusiveListNode<HeightmapCollider>& GetHeightmapNode() { return m_HeightmapNode; }

protected:
    HeightmapCollider() : m_HeightmapNode(this) {}
    ~HeightmapCollider() = default;

private:
    IntrusiveListNode<HeightmapCollider> m_HeightmapNode;
};

// A terrain standing beside others: its heightmap, its world height and the terrains around it, so that
// lookups past an edge continue into the neighbour.
struct TerrainTile
{
    enum Side
    {
        kTop,    // +z
        kRight,  // +x
        kBottom, // -z
        kLeft,   // -x
    };
    const class Heightmap* heightmap = nullptr;
    float positionY = 0.0f;
    const TerrainTile* neighbors[4] = {nullptr, nullptr, nullptr, nullptr};
};

class Heightmap
{
public:
    // 4097 x 4097, the largest grid; stored level counts beyond it are refused.
    static constexpr int kMaxLevels = 8;
    static constexpr float kNormalizedHeightScale = 1.0f / 32766.0f;

    explicit Heightmap(TerrainData* owner);
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    void CheckConsistency();
    // After loading: a new physics height field for the listed colliders; the GPU copy was made from the
    // old samples and is rebuilt on next use.
    void PostLoad();
    // Before the owner goes: the back buffer becomes the target and the GPU copy is destroyed.
    void MainThreadCleanup();
    // Samples stored column by column (older data) into rows; width and height keep their places.
    void TransposeHeights();

    void SetResolution(int resolution);
    void RecomputePatches(int xStart, int zStart, int xCount, int zCount, bool markInfinite);
    float ComputeMaximumHeightError(int x, int z, int level) const;
    void ComputeMinMaxPatchHeights(int x, int z, int level);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    int GetPatchCount() const;
    int GetPatchIndex(int x, int z, int level) const;
    float GetPatchError(int x, int z, int level) const;
    AABB GetPatchBounds(int x, int z, int level) const;

    // The 17 x 17 vertices of a patch, row by row; each output (null: not wanted) advances by its byte stride.
    // Normals continue into the tile's neighbours.
    void FillPatchVertices(int x, int z, int level, Vector3f* positions, size_t positionStride, Vector3f* normals,
                           size_t normalStride, Vector2f* uvs, size_t uvStride, const TerrainTile* tile) const;
    void FillPatchPositions(Vector3f* positions, size_t stride, int x, int z, int level) const;

    // The samples on the GPU for instanced drawing ("TerrainHeightMap"), made when missing, not created on the
    // device or of another size. Two 8-bit channels (low byte, high byte) on OpenGL ES, one 16-bit elsewhere.
    void UpdateHeightmapTexture();
    RenderTexture* GetHeightmapTexture() const;
    static uint32_t GetHeightmapTextureFormat();

    // The kit height field of the samples, cooked on first request; null without a physics module or when
    // the kit refuses it (asked again on the next request).
    physx::PxHeightField* GetPhysicsHeightField();
    // Releases the existing height field and cooks a new one; true when one exists afterwards.
    bool CreatePhysicsHeightField();
    // The same, only when a height field exists.
    bool RebuildPhysicsHeightField();
    // The samples column by column (entry x * height + z holds sample (x, z)) in a temporary buffer that
    // the caller frees with kMemTempAlloc; false, with an error, when the buffer cannot be had.
    bool BuildPhysicsHeightFieldDesc(PhysicsHeightFieldDesc& desc) const;
    // Puts the collider at the front of the list, moving it from wherever it was.
    void AddCollider(HeightmapCollider& collider)
    {
        // Unlinked first: a node already at the front would be inserted before itself.
        collider.GetHeightmapNode().RemoveFromList();
        m_Colliders.push_front(collider.GetHeightmapNode());
    }
    const IntrusiveList<HeightmapCollider>& GetColliders() const { return m_Colliders; }

    Vector3f GetScale() const { return m_Scale; }
    void SetScale(const Vector3f& scale) { m_Scale = scale; }
    float GetThickness() const { return m_Thickness; }
    Vector3f GetSize() const;

    // Raw samples, row by row; whoever changes them recomputes the patches of the region.
    int16_t GetRawHeight(int x, int z) const { return m_Heights[z * m_Width + x]; }
    void SetRawHeight(int x, int z, int16_t value) { m_Heights[z * m_Width + x] = value; }
    const dynamic_array<int16_t>& GetHeights() const { return m_Heights; }
    const dynamic_array<float>& GetPrecomputedErrors() const { return m_PrecomputedError; }
    const dynamic_array<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }

    // Local height of a sample at clamped indices.
    float GetHeight(int x, int z) const;
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    float GetHeightRespectingNeighbors(int x, int z, const TerrainTile* tile) const;
    Vector3f GetNormalRespectingNeighbors(int x, int z, const TerrainTile* tile) const;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Heightmap"; }

private:
    Vector3f ComputeSampleNormal(int x, int z) const;
    template <class Height> Vector3f SobelNormal(int x, int z, Height height) const;
    int PatchOffset(int level) const;
    void ResetToLevels(int levels);
    void DestroyHeightmapTexture();
    void ReleasePhysicsHeightField();
    void RecreateColliderShapes();

    TerrainData* m_Owner;
    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    IntrusiveList<HeightmapCollider> m_Colliders;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    float m_Thickness = 1.0f;
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    PPtr<RenderTexture> m_HeightmapTexture;
    physx::PxHeightField* m_PhysicsHeightField = nullptr;
};

template <class TransferFunction> void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.Align();
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Align();
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Align();
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
    {
        // Older data stored columns. Patches of the oldest data are dropped here and rebuilt by the
        // consistency check, once the stored level count and sizes have been checked.
        TransposeHeights();
        if (transfer.IsVersionAtMost(1))
        {
            m_PrecomputedError.clear();
            m_MinMaxPatchHeights.clear();
        }
    }
}
