/*
 * Turns cell coordinates into positions in layout space and back for rectangles, hexagons and
 * diamonds. GetCellLayoutStrategy picks one of four shared constant objects, and the grid's values
 * come in as arguments, so nothing is kept between calls. Going from a position to a cell takes
 * two steps on the same strategy: LocalToCellInterpolated gives a fractional cell, then
 * InterpolatedToCell rounds it by that layout's own rule. The strategies ignore the swizzle, so
 * callers apply SwizzleFromLocal to positions going in and SwizzleToLocal to positions coming out.
 */
#include "Modules/Grid/CellLayout.h"

#include <cmath>

namespace
{
// Rounding bias of the rectangle and isometric layouts: a point a hair short of a cell edge counts as past it.
constexpr float kRoundingBias = 0.00001f;
constexpr float kReciprocalZero = 0.00001f;
constexpr float kHexagonDivisorZero = 0.000001f;

float Reciprocal(float a)
{
    // A pitch near zero, as when the gap is minus the cell size, yields 0 rather than infinity, so
    // that axis maps to coordinate 0 and the later integer cast gets no infinity or NaN from the
    // division.
    return std::fabs(a) < kReciprocalZero ? 0.0f : 1.0f / a;
}

Vector3f Reciprocal(const Vector3f& a)
{
    return Vector3f(Reciprocal(a.x), Reciprocal(a.y), Reciprocal(a.z));
}

Vector3Int FloorWithBias(const Vector3f& f)
{
    // Floor, unlike a plain cast, puts -0.3 in cell -1; with the bias, 1.999995 lands in cell 2.
    return Vector3Int{int32_t(std::floor(f.x + kRoundingBias)), int32_t(std::floor(f.y + kRoundingBias)),
                      int32_t(std::floor(f.z + kRoundingBias))};
}

// 1 for an odd row, also for negative rows (-1 is odd).
float Odd(float v)
{
    return float(int32_t(v) & 1);
}

Vector3f Pitch(const GridLayoutData& data)
{
    return data.cellSize + data.cellGap;
}

const Vector3f kQuadCorners[4] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)};
// At unit pitch these are the points where CellToLocal puts cells (0,0), (0,1), (1,1) and (1,0):
// the origin of a diamond is its bottom tip.
const Vector3f kDiamondCorners[4] = {Vector3f(0, 0, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0, 1, 0),
                                     Vector3f(0.5f, 0.5f, 0)};
const Vector3f kHexagonCorners[6] = {Vector3f(0, 0.5f, 0),  Vector3f(0.5f, 0.25f, 0),   Vector3f(0.5f, -0.25f, 0),
                                     Vector3f(0, -0.5f, 0), Vector3f(-0.5f, -0.25f, 0), Vector3f(-0.5f, 0.25f, 0)};

class RectangleCellLayout final : public ICellLayout
{
public:
    Vector3f CellToLocal(const GridLayoutData& data, const Vector3f& cell) const override
    {
        return Scale(cell, Pitch(data));
    }
    Vector3f LocalToCellInterpolated(const GridLayoutData& data, const Vector3f& local) const override
    {
        return Scale(local, Reciprocal(Pitch(data)));
    }
    Vector3Int InterpolatedToCell(const Vector3f& position) const override { return FloorWithBias(position); }
    Vector3f GetBlockSize(const GridLayoutData& data, const Vector3f&, const Vector3f& size) const override
    {
        return Scale(Pitch(data), size);
    }
    Vector3f GetBlockOrigin(const GridLayoutData& data, const Vector3f& origin, const Vector3f&) const override
    {
        return CellToLocal(data, origin);
    }
    uint32_t GetCornerCount() const override { return 4; }
    const Vector3f* GetCorners() const override { return kQuadCorners; }
    Vector3f GetCellCenter() const override { return Vector3f(0.5f, 0.5f, 0.5f); }
};

// Pointed-top hexagons in rows; odd rows sit half a cell toward +x.
class HexagonalCellLayout final : public ICellLayout
{
public:
    Vector3f CellToLocal(const GridLayoutData& data, const Vector3f& c) const override
    {
        const float w = data.cellSize.x + data.cellGap.x;
        const float h = 0.75f * data.cellSize.y + data.cellGap.y;
        const float d = data.cellSize.z + data.cellGap.z;
        // With size 1 and no gap, cell (0,1) is centred at (0.5, 0.75): half a pitch to the right
        // and three quarters of a height up.
        return Vector3f(w * c.x + w * Odd(c.y) * 0.5f, h * c.y, d * c.z);
    }
    Vector3f LocalToCellInterpolated(const GridLayoutData& data, const Vector3f& p) const override
    {
        const float w = data.cellSize.x + data.cellGap.x;
        const float h = 0.75f * data.cellSize.y + data.cellGap.y;
        const float d = data.cellSize.z + data.cellGap.z;
        const float z = std::fabs(d) > kHexagonDivisorZero ? p.z / d : 0.0f;
        const float y = std::fabs(h) > kHexagonDivisorZero ? p.y / h : 0.0f;
        const float x = std::fabs(w) > kHexagonDivisorZero ? (p.x - 0.5f * w * Odd(y)) / w : 0.0f;
        return Vector3f(x, y, z);
    }
    // Cube rounding: the coordinate that moved most is rebuilt from the other two.
    Vector3Int InterpolatedToCell(const Vector3f& f) const override
    {
        // Offset coordinates become cube coordinates with q + r + s = 0. LocalToCellInterpolated
        // took off half a cell by the same Odd(y), so the parity cancels here and a fractional row
        // causes no jump. For (0.65, 0.4), the values q = 0.45, r = 0.4 and s = -0.85 round to 0,
        // 0 and -1; q moved most, so it is rebuilt as 1 and the cell is (1,0).
        float q = f.x - 0.5f * (f.y - Odd(f.y));
        float r = f.y;
        float s = -q - r;
        const float rq = std::nearbyint(q);
        const float rs = std::nearbyint(s);
        const float rr = std::nearbyint(r);
        const float dq = std::fabs(rq - q);
        const float ds = std::fabs(rs - s);
        const float dr = std::fabs(rr - r);
        q = rq;
        s = rs;
        r = rr;
        if (dq > ds && dq > dr)
            q = -s - r;
        else if (ds > dr)
            s = -q - r;
        else
            r = -q - s;
        return Vector3Int{int32_t(q + 0.5f * (r - Odd(r))), int32_t(r), int32_t(std::floor(f.z + 0.5f))};
    }
    Vector3f GetBlockSize(const GridLayoutData& data, const Vector3f&, const Vector3f& n) const override
    {
        // Rows overlap by a quarter of a height, so each row past the first adds 0.75, and the
        // stagger adds half a width: 2 by 3 unit cells measure 2.5 by 2.5.
        if (n.y > 1.0f)
            return Scale(Vector3f(n.x + 0.5f, 0.75f * (n.y - 1.0f) + 1.0f, n.z), Pitch(data));
        return Scale(n, Pitch(data));
    }
    Vector3f GetBlockOrigin(const GridLayoutData& data, const Vector3f& origin, const Vector3f& n) const override
    {
        const Vector3f p = Pitch(data);
        // Above an odd first row the next row starts half a cell further left, so the minimum lies
        // a whole pitch left of the origin's centre. Origin (0,1) with two rows of unit cells
        // gives 0.5 - 1 = -0.5, the left edge of cell (0,2).
        const float k = n.y > 1.0f && Odd(origin.y) != 0.0f ? 1.0f : 0.5f;
        return CellToLocal(data, origin) - Vector3f(k * p.x, 0.5f * p.y, 0.0f);
    }
    uint32_t GetCornerCount() const override { return 6; }
    const Vector3f* GetCorners() const override { return kHexagonCorners; }
    Vector3f GetCellCenter() const override { return Vector3f(0, 0, 0); }
};

// Diamonds; with zAsY the cell z also raises the position along local y by the cell size's z.
template <bool zAsY> class DiamondCellLayout final : public ICellLayout
{
public:
    Vector3f CellToLocal(const GridLayoutData& data, const Vector3f& c) const override
    {
        const Vector3f p = Pitch(data);
        const float raise = zAsY ? data.cellSize.z * c.z : 0.0f;
        return Vector3f((c.x - c.y) * 0.5f * p.x, (c.x + c.y + raise) * 0.5f * p.y, c.z * p.z);
    }
    Vector3f LocalToCellInterpolated(const GridLayoutData& data, const Vector3f& l) const override
    {
        const Vector3f p = Pitch(data);
        // Here u is x - y and v is x + y; with zAsY, v also holds the raise, which has to come off
        // before the two are separated. Local (1,2) at unit pitch gives u = 2 and v = 4, so cell
        // (3,1).
        const float u = l.x * Reciprocal(0.5f * p.x);
        const float w = l.z * Reciprocal(p.z);
        float v = l.y * Reciprocal(0.5f * p.y);
        if (zAsY)
            v -= data.cellSize.z * w;
        return Vector3f(u + 0.5f * (v - u), 0.5f * (v - u), w);
    }
    Vector3Int InterpolatedToCell(const Vector3f& position) const override { return FloorWithBias(position); }
    Vector3f GetBlockSize(const GridLayoutData& data, const Vector3f&, const Vector3f& n) const override
    {
        const Vector3f p = Pitch(data);
        const float m = 0.5f * (n.x + n.y);
        const float rows = zAsY ? m + (n.z - 1.0f) * data.cellSize.z : m;
        return Vector3f(p.x * m, p.y * rows, p.z * n.z);
    }
    Vector3f GetBlockOrigin(const GridLayoutData& data, const Vector3f& origin, const Vector3f& n) const override
    {
        // Each step in cell y goes half a pitch to the left, so the leftmost tip is n.y halves
        // away, while the lowest point stays the origin's bottom tip.
        return CellToLocal(data, origin) - Vector3f(0.5f * n.y * Pitch(data).x, 0.0f, 0.0f);
    }
    uint32_t GetCornerCount() const override { return 4; }
    const Vector3f* GetCorners() const override { return kDiamondCorners; }
    Vector3f GetCellCenter() const override { return Vector3f(0.5f, 0.5f, 0.5f); }
};

const RectangleCellLayout s_Rectangle;
const HexagonalCellLayout s_Hexagon;
const DiamondCellLayout<false> s_Isometric;
const DiamondCellLayout<true> s_IsometricZAsY;
// Indexed by the CellLayout value, so the order has to follow that enum.
const ICellLayout* const kLayouts[kCellLayoutCount] = {&s_Rectangle, &s_Hexagon, &s_Isometric, &s_IsometricZAsY};
} // namespace

const ICellLayout& GetCellLayoutStrategy(int32_t layout)
{
    return *kLayouts[uint32_t(layout) < kCellLayoutCount ? layout : 0];
}

// The names list the components read for x, y and z: YZX turns (1,2,3) into (2,3,1), and ZXY turns
// that back into (1,2,3).
Vector3f SwizzleToLocal(int32_t swizzle, const Vector3f& v)
{
    switch (swizzle)
    {
    case kCellSwizzleXZY:
        return Vector3f(v.x, v.z, v.y);
    case kCellSwizzleYXZ:
        return Vector3f(v.y, v.x, v.z);
    case kCellSwizzleYZX:
        return Vector3f(v.y, v.z, v.x);
    case kCellSwizzleZXY:
        return Vector3f(v.z, v.x, v.y);
    case kCellSwizzleZYX:
        return Vector3f(v.z, v.y, v.x);
    default:
        return v;
    }
}

Vector3f SwizzleFromLocal(int32_t swizzle, const Vector3f& v)
{
    // The two three-cycles undo each other; the other permutations are their own inverses.
    if (swizzle == kCellSwizzleYZX)
        return SwizzleToLocal(kCellSwizzleZXY, v);
    if (swizzle == kCellSwizzleZXY)
        return SwizzleToLocal(kCellSwizzleYZX, v);
    return SwizzleToLocal(swizzle, v);
}
