#pragma once
// The abstract component for content laid out on cells: cell geometry and the conversions between cells,
// the game object's local space and the world. Grid owns the geometry; Tilemap answers through its grid.

#include "Modules/Grid/CellLayout.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector3Int.h"

#include <cstdint>

class GridLayout : public Behaviour
{
    ZORVA_DECLARE_OBJECT(GridLayout, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    GridLayout(MemLabelId label, ObjectCreationMode mode);

    virtual Vector3f GetCellSize() const = 0;
    virtual Vector3f GetCellGap() const = 0;
    virtual int32_t GetCellLayout() const = 0;
    virtual int32_t GetCellSwizzle() const = 0;
    virtual Vector3f CellToLocal(const Vector3Int& cell) = 0;
    virtual Vector3Int LocalToCell(const Vector3f& local) = 0;
    virtual Vector3f CellToLocalInterpolated(const Vector3f& cell) = 0;
    virtual Vector3f LocalToCellInterpolated(const Vector3f& local) = 0;
    virtual Vector3f CellToWorld(const Vector3Int& cell) = 0;
    virtual Vector3Int WorldToCell(const Vector3f& world) = 0;
    virtual Vector3f LocalToWorld(const Vector3f& local) = 0;
    virtual Vector3f WorldToLocal(const Vector3f& world) = 0;
    virtual AABB GetBoundsLocal(const Vector3Int& cell) = 0;
    virtual AABB GetBoundsLocal(const Vector3f& origin, const Vector3f& size) = 0;
    virtual uint32_t GetLayoutCellCornerCount() = 0;
    virtual const Vector3f* GetLayoutCellCorners() = 0;
    virtual Vector3f GetLayoutCellCenter() = 0;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

inline Vector3f ToVector3f(const Vector3Int& v)
{
    return Vector3f(float(v.x), float(v.y), float(v.z));
}
