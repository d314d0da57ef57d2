#pragma once
// The 2D collider of the tilemap on its game object. Each tile gets its sprite's physics shape, its sprite's
// traced outline (traced once per sprite) or its cell's outline, by the tile's collider type. Tile edits are
// recorded as the tilemap announces them and applied once per frame in the late update, replacing only the
// edited cells' fixtures; a frame with more records than "m_MaximumTileChangeCount" rebuilds everything once.
// Merged by a composite, the edits cut their tiles' outlines out of the merged paths or unite them in.

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Vector3Int.h"

#include <cstdint>
#include <map>
#include <utility>

struct TilemapTileChange;

// A tile as it was before an edit (kind 1) or after it (kind 0).
struct TilemapColliderChange
{
    int32_t kind;
    InstanceID sprite;
    Matrix4x4f matrix;
    Vector3Int cell;
    int32_t colliderType;
};

class TilemapCollider2D final : public Collider2D
{
    ZORVA_DECLARE_OBJECT(TilemapCollider2D, Collider2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int kExecutionOrder = -1;
    static constexpr uint32_t kDefaultMaximumTileChangeCount = 1000;

    TilemapCollider2D(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetAfterAdd() override { ContextualReset(); }
    void ContextualReset();
    void LateUpdate() override;
    void DestroyShapes(int mode, bool sendMessages) override;

    int GetCompositeUsage() const override { return 2; }
    bool BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix) override;
    bool GetCompositePaths(ClipperPaths2D& paths, const Matrix4x4f& matrix) override;

    uint32_t GetMaximumTileChangeCount() const { return m_MaximumTileChangeCount; }
    void SetMaximumTileChangeCount(uint32_t count) { m_MaximumTileChangeCount = count; }
    Tilemap* GetTilemap() const { return m_Tilemap; }
    const dynamic_array<TilemapColliderChange>& GetPendingChanges() const { return m_Pending; }
    // The first and last fixture of each cell that has fixtures of its own.
    typedef std::map<Vector3Int, std::pair<uint32_t, uint32_t>, TileKeyLess> CellShapeRanges;
    const CellShapeRanges& GetCellShapeRanges() const { return m_CellRanges; }
    bool IsFullRebuildRequested() const { return m_FullRebuild; }
    // The outlines traced so far, by sprite.
    size_t GetTracedOutlineCount() const { return m_Outlines.size(); }

    // One tile's outline paths, placed in the tilemap's local space, appended to `paths`; false when the tile
    // gives none (collider types other than 1 and 2 give none and still return true).
    bool AppendTileOutline(int32_t colliderType, InstanceID sprite, const Matrix4x4f& matrix, const Vector3Int& cell,
                           Polygon2DPaths& paths);

    // ---- Messages
    void OnTilemapChanged(int bits);
    void OnTilePreChange(const TilemapTileChange& change);
    void OnTileChanged(const TilemapTileChange& change);
    void OnDidAddComponent(Component* component);
    void OnDidRemoveComponent(Component* component);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void RecordTile(int32_t kind, const TilemapTileChange& change);
    // Replaces the fixtures of the recorded cells; the body's mass is reset once at the end.
    void ApplyChangesIncrementally();
    // Edits the composite's copy of this collider's paths, tile by tile, and hands them back.
    void ApplyChangesToComposite(CompositeCollider2D& composite);
    // The outlines of every occupied cell that is not animated, cell by cell.
    template <class CellOutlines> void WalkCellOutlines(CellOutlines&& cellOutlines);

    uint32_t m_MaximumTileChangeCount = kDefaultMaximumTileChangeCount;
    Tilemap* m_Tilemap = nullptr;
    dynamic_array<TilemapColliderChange> m_Pending{kMemTilemap};
    std::map<InstanceID, Polygon2DPaths> m_Outlines;
    CellShapeRanges m_CellRanges;
    bool m_FullRebuild = false;
    BehaviourListNode m_LateUpdateNode;
};
