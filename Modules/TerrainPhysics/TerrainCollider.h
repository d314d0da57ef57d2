#pragma once
// A terrain's collider: the terrain data's heightmap as one kit height field on a static actor at the terrain's
// position (the transform's rotation and scale do not apply), and in play the trees as static colliders taken
// from their prototypes' prefabs, the trees of one cell of an n x n grid (about 64 a cell) sharing an actor.

#include "Modules/Physics/Collider.h"
#include "Modules/Terrain/Public/Heightmap.h"

class TerrainData;

class TerrainCollider final : public Collider, public HeightmapCollider
{
    ZORVA_DECLARE_OBJECT(TerrainCollider, Collider)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    TerrainCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void PrepareDestroy() override;
    bool SupportsIsTrigger() const override { return false; }
    // The setting is not kept; turning it on warns.
    void SetIsTrigger(bool trigger) override;
    void Create(PhysicsBody* ignoredBody) override;
    void DestroyShape() override;
    void ApplyScale() override {}
    void ApplyPose(bool refreshMass) override;
    void UpdateStaticActorPose() override;
    Matrix4x4f GetShapeWorldMatrix(Transform& transform) const override;
    void CreateShapeFromHeightmap() override { Create(nullptr); }
    // The kit reads the height field's samples again.
    void RefreshHeightFieldGeometry();
    // The "OnTerrainChanged" handler: the data's announced destruction drops the shape.
    void OnTerrainChanged(int flags);

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    void SetTerrainData(PPtr<TerrainData> data);
    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }
    void SetEnableTreeColliders(bool enable);
    // One per cell of the tree grid, null where a cell has no tree.
    const dynamic_array<physx::PxRigidStatic*>& GetTreeActors() const { return m_TreeActors; }
    // (1 / size.x, 1 / size.y, 1 / size.z) of the heightmap at the last shape: raycast hits' texture
    // coordinates come from it.
    const Vector3f& GetReciprocalTerrainSize() const { return m_ReciprocalSize; }
    Vector2f HitTextureCoordinate(const Vector3f& point) const override;

    // The cell of a tree at a normalised position in an n x n grid.
    static int TreeCell(const Vector3f& position, int n);
    static int TreeGridSize(size_t treeCount);

private:
    Vector3f GetTerrainPosition() const;
    void CreateTreeColliders();
    void ReleaseTreeActors();
    void Unlink();

    PPtr<TerrainData> m_TerrainData;
    bool m_EnableTreeColliders = true;
    dynamic_array<physx::PxRigidStatic*> m_TreeActors;
    Vector3f m_ReciprocalSize = Vector3f(1.0f, 1.0f, 1.0f);
};
