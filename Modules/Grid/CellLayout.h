#pragma once
// The four cell layouts (rectangle, hexagon, isometric, isometric with z as y) as stateless strategies, and
// the axis swizzles between layout space and a grid's local space. A grid builds the snapshot of its values
// for every conversion, so that the strategies never read a component.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector3Int.h"

#include <cstdint>

enum CellLayout : int32_t
{
    kCellLayoutRectangle = 0,
    kCellLayoutHexagon = 1,
    kCellLayoutIsometric = 2,
    kCellLayoutIsometricZAsY = 3,
    kCellLayoutCount = 4,
};

enum CellSwizzle : int32_t
{
    kCellSwizzleXYZ = 0,
    kCellSwizzleXZY = 1,
    kCellSwizzleYXZ = 2,
    kCellSwizzleYZX = 3,
    kCellSwizzleZXY = 4,
    kCellSwizzleZYX = 5,
    kCellSwizzleCount = 6,
};

struct GridLayoutData
{
    Vector3f cellSize;
    Vector3f cellGap;
    int32_t layout;
    int32_t swizzle;
};

class ICellLayout
{
public:
    virtual ~ICellLayout() = default;
    virtual Vector3f CellToLocal(const GridLayoutData& data, const Vector3f& cell) const = 0;
    virtual Vector3f LocalToCellInterpolated(const GridLayoutData& data, const Vector3f& local) const = 0;
    virtual Vector3Int InterpolatedToCell(const Vector3f& position) const = 0;
    virtual Vector3f GetBlockSize(const GridLayoutData& data, const Vector3f& origin, const Vector3f& size) const = 0;
    virtual Vector3f GetBlockOrigin(const GridLayoutData& data, const Vector3f& origin, const Vector3f& size) const = 0;
    virtual uint32_t GetCornerCount() const = 0;
    virtual const Vector3f* GetCorners() const = 0;
    virtual Vector3f GetCellCenter() const = 0;
};

// The strategy of a layout value; values outside 0..3 get the rectangle.
const ICellLayout& GetCellLayoutStrategy(int32_t layout);

// Layout space to local space and back; swizzles outside 0..5 leave the vector as it is.
Vector3f SwizzleToLocal(int32_t swizzle, const Vector3f& v);
Vector3f SwizzleFromLocal(int32_t swizzle, const Vector3f& v);
