/*
 * Hashes x/z cells into buckets whose entries are indexes into one item pool, chained through each
 * item's next. Add converts a box to cells and links one item per cell, while widening the
 * occupied bounds that Query later clips against. Query reads a single cell directly and walks a
 * larger area in a spiral, with CollectCell gathering the handles. Init must size the arrays
 * first, and Clear empties the chains before a refill.
 */
#include "Modules/AI/Crowd/NeighbourGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int64_t kMaxSpiralSide = 257;

int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Far-off or not-a-number coordinates (from broken navigation data) land on the outermost cells instead of
// overflowing the conversion.
int CellOf(float v)
{
    constexpr float kLimit = 1073741824.0f;
    float c = std::floor(v);
    // The negated tests are deliberate: a not-a-number value fails every comparison, so it ends up
    // at -kLimit here.
    if (!(c > -kLimit))
        c = -kLimit;
    if (!(c < kLimit))
        c = kLimit;
    return int(c);
}
} // namespace

void NeighbourGrid::Init(int maxItems)
{
    m_Items.resize_uninitialized(size_t(std::max(maxItems, 0)));
    // Bucket masks the hash with size - 1, so the size must be a power of two: 100 items give 128
    // / 2 = 64 buckets, and tiny pools still get 4.
    m_Buckets.resize_uninitialized(size_t(std::max(NextPowerOfTwo(std::max(maxItems, 1)) / 2, 4)));
    Clear();
    m_InvCellX = m_InvCellZ = 1.0f;
}

void NeighbourGrid::Clear()
{
    std::fill(m_Buckets.begin(), m_Buckets.end(), -1);
    m_ItemCount = 0;
    // The bounds start inverted, so a query on an empty grid finds its minimum above its maximum
    // and returns 0.
    m_MinX = m_MinY = 65535;
    m_MaxX = m_MaxY = -65535;
}

// Items already added keep their old cells, so change the size only while the grid is empty.
void NeighbourGrid::SetCellSize(float sizeX, float sizeZ)
{
    m_InvCellX = 1.0f / sizeX;
    m_InvCellZ = 1.0f / sizeZ;
}

int NeighbourGrid::Bucket(int cx, int cy) const
{
    const uint32_t h = (uint32_t(cx) * 73856093u) ^ (uint32_t(cy) * 19349663u);
    return int(h & uint32_t(m_Buckets.size() - 1));
}

int NeighbourGrid::CellX(float x) const
{
    return CellOf(x * m_InvCellX);
}

int NeighbourGrid::CellY(float z) const
{
    return CellOf(z * m_InvCellZ);
}

void NeighbourGrid::Add(CrowdHandle handle, float minX, float minZ, float maxX, float maxZ)
{
    const int cx0 = CellX(minX), cy0 = CellY(minZ), cx1 = CellX(maxX), cy1 = CellY(maxZ);
    m_MinX = std::min(m_MinX, cx0);
    m_MinY = std::min(m_MinY, cy0);
    m_MaxX = std::max(m_MaxX, cx1);
    m_MaxY = std::max(m_MaxY, cy1);
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx)
        {
            if (m_ItemCount >= int(m_Items.size()))
                return;
            Item& item = m_Items[size_t(m_ItemCount)];
            const int bucket = Bucket(cx, cy);
            item.handle = handle;
            item.cellX = int16_t(cx);
            item.cellY = int16_t(cy);
            item.next = m_Buckets[size_t(bucket)];
            m_Buckets[size_t(bucket)] = m_ItemCount++;
        }
}

bool NeighbourGrid::CollectCell(int cx, int cy, bool unique, CrowdHandle* out, int& count, int maxCount) const
{
    for (int i = m_Buckets[size_t(Bucket(cx, cy))]; i != -1; i = m_Items[size_t(i)].next)
    {
        const Item& item = m_Items[size_t(i)];
        // Different cells can share a bucket, so the cell is checked as well. Both sides are
        // narrowed alike, which lets a cell beyond 16 bits still match its own items.
        if (item.cellX != int16_t(cx) || item.cellY != int16_t(cy))
            continue;
        if (unique && std::find(out, out + count, item.handle) != out + count)
            continue;
        if (count >= maxCount)
            return false;
        out[count++] = item.handle;
    }
    return count < maxCount;
}

int NeighbourGrid::Query(float minX, float minZ, float maxX, float maxZ, CrowdHandle* out, int maxCount) const
{
    const int cx0 = std::max(CellX(minX), m_MinX), cy0 = std::max(CellY(minZ), m_MinY);
    const int cx1 = std::min(CellX(maxX), m_MaxX), cy1 = std::min(CellY(maxZ), m_MaxY);
    int count = 0;
    if (cx0 > cx1 || cy0 > cy1 || maxCount <= 0)
        return 0;
    // Within one cell a handle can't repeat, provided it was added once since the last Clear, so
    // the duplicate scan is skipped.
    if (cx0 == cx1 && cy0 == cy1)
    {
        CollectCell(cx0, cy0, false, out, count, maxCount);
        return count;
    }
    // Two cells at the clamp limit add up to 2^31, too much for an int, hence the 64-bit sums.
    const int64_t centreX = (int64_t(cx0) + cx1) / 2, centreY = (int64_t(cy0) + cy1) / 2;
    // A crowd's queries span a few cells; one spanning more (broken positions or speeds) is searched only
    // near its centre, so that it stays bounded.
    const int64_t side = std::min(std::max(int64_t(cx1) - cx0 + 1, int64_t(cy1) - cy0 + 1), kMaxSpiralSide) | 1;
    int64_t dx = 0, dy = 0, stepX = 0, stepY = -1;
    for (int64_t visited = 0; visited < side * side; ++visited)
    {
        const int64_t cx = centreX + dx, cy = centreY + dy;
        if (cx >= cx0 && cx <= cx1 && cy >= cy0 && cy <= cy1 &&
            !CollectCell(int(cx), int(cy), true, out, count, maxCount))
            break;
        // Turns at the corners of each ring. The offsets run (0,0), (1,0), (1,1), (0,1), (-1,1),
        // (-1,0), (-1,-1), (0,-1), (1,-1), then (2,-1) begins the next ring.
        if (dx == dy || (dx < 0 && dx == -dy) || (dx > 0 && dx == 1 - dy))
        {
            const int64_t turned = -stepY;
            stepY = stepX;
            stepX = turned;
        }
        dx += stepX;
        dy += stepY;
    }
    return count;
}
