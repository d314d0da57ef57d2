#pragma once
// The component that owns a grid's cell geometry (size, gap, layout, swizzle). Every conversion builds the
// snapshot of the geometry through the virtual getters and hands it to the layout's strategy. A change of
// the geometry is announced to the grid's hierarchy, except to the subtrees of nested enabled grids.

#include "Modules/Grid/GridLayout.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

extern MessageIdentifier kOnGridDimensionsChanged;

class Transform;

class Grid : public GridLayout
{
    ZORVA_DECLARE_OBJECT(Grid, GridLayout)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Grid(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SetEnabled(bool enabled) override;

    Vector3f GetCellSize() const override { return m_CellSize; }
    Vector3f GetCellGap() const override { return m_CellGap; }
    int32_t GetCellLayout() const override { return m_CellLayout; }
    int32_t GetCellSwizzle() const override { return m_CellSwizzle; }
    Vector3f CellToLocal(const Vector3Int& cell) override;
    Vector3Int LocalToCell(const Vector3f& local) override;
    Vector3f CellToLocalInterpolated(const Vector3f& cell) override;
    Vector3f LocalToCellInterpolated(const Vector3f& local) override;
    Vector3f CellToWorld(const Vector3Int& cell) override;
    Vector3Int WorldToCell(const Vector3f& world) override;
    Vector3f LocalToWorld(const Vector3f& local) override;
    Vector3f WorldToLocal(const Vector3f& world) override;
    AABB GetBoundsLocal(const Vector3Int& cell) override;
    AABB GetBoundsLocal(const Vector3f& origin, const Vector3f& size) override;
    uint32_t GetLayoutCellCornerCount() override;
    const Vector3f* GetLayoutCellCorners() override;
    Vector3f GetLayoutCellCenter() override;

    // Non-finite vectors are dropped without a notification; negative sizes become 0.
    void SetCellSize(const Vector3f& size);
    // A hexagon grid takes no gap: it stays zero, with a warning.
    void SetCellGap(const Vector3f& gap);
    void SetCellLayout(int32_t layout);
    void SetCellSwizzle(int32_t swizzle);

    // "OnGridDimensionsChanged" to this game object and down its hierarchy, skipping nested enabled grids.
    void SendDimensionsChanged();

    // The geometry as the conversions see it (through the virtual getters).
    GridLayoutData GetLayoutData() const;

    // Transform-hierarchy helpers shared with the tilemap, which converts with its own transform.
    static Vector3f LocalToWorldOf(Transform* transform, const Vector3f& local);
    static Vector3f WorldToLocalOf(Transform* transform, const Vector3f& world);

protected:
    void RemoveFromManager() override;

private:
    Vector3f m_CellSize;
    Vector3f m_CellGap;
    int32_t m_CellLayout;
    int32_t m_CellSwizzle;
};

void RegisterGridClasses();
