#pragma once
// A spatial hash of crowd handles over x and z, cleared and refilled every update. An object covering several
// cells holds one item per cell, from a fixed pool: when the pool runs out the rest is dropped, and those
// objects are missed as neighbours for that update.

#include "Modules/AI/Crowd/CrowdAgent.h"
#include "Runtime/Utilities/dynamic_array.h"

class NeighbourGrid
{
public:
    void Init(int maxItems);
    void Clear();
    void SetCellSize(float sizeX, float sizeZ);
    void Add(CrowdHandle handle, float minX, float minZ, float maxX, float maxZ);
    // Each handle at most once; several cells are visited in a spiral from the centre outward, so a small
    // maxCount keeps the nearest.
    int Query(float minX, float minZ, float maxX, float maxZ, CrowdHandle* out, int maxCount) const;

    int GetItemCount() const { return m_ItemCount; }
    int GetItemCapacity() const { return int(m_Items.size()); }
    int GetBucketCount() const { return int(m_Buckets.size()); }

private:
    struct Item
    {
        CrowdHandle handle;
        int32_t next;
        int16_t cellX;
        int16_t cellY; // along z
    };
    int Bucket(int cx, int cy) const;
    int CellX(float x) const;
    int CellY(float z) const;
    // Appends the cell's items not yet in out; false once out is full.
    bool CollectCell(int cx, int cy, bool unique, CrowdHandle* out, int& count, int maxCount) const;

    int32_t m_ItemCount = 0;
    dynamic_array<Item> m_Items{kMemAI};
    dynamic_array<int32_t> m_Buckets{kMemAI};
    float m_InvCellX = 1.0f;
    float m_InvCellZ = 1.0f;
    int32_t m_MinX = 65535, m_MinY = 65535, m_MaxX = -65535, m_MaxY = -65535;
};
