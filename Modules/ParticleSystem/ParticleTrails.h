#pragma once
// The trail point history of a particle buffer: one ring of points per particle slot, all rings of one size
// laid out slot after slot in one block. Point k of slot i lives at ring index (start + k) mod the point
// capacity; an empty ring has head = point capacity - 1, start 0 and count 0.

#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ParticleTrails
{
public:
    explicit ParticleTrails(MemLabelId label);

    // Grows the per-slot arrays to particleCapacity (new rings empty) and, when either capacity changes,
    // rebuilds the point block so that every ring keeps its points in order from ring index 0. A point
    // capacity of -1 keeps the current one; it is at least 4.
    void Resize(size_t particleCapacity, int pointCapacity);
    // Copies the source slot's ring with its head, start and count into the destination slot.
    void CopySlot(size_t destination, size_t source);
    void ResetSlot(size_t slot)
    {
        head[slot] = pointCapacity - 1;
        start[slot] = 0;
        count[slot] = 0;
    }
    Vector4f& Point(size_t slot, uint64_t ringIndex) { return points[slot * pointCapacity + ringIndex]; }

    dynamic_array<Vector4f, 16> points;
    dynamic_array<uint64_t> head;
    dynamic_array<uint64_t> start;
    dynamic_array<uint64_t> count;
    size_t particleCapacity;
    uint64_t pointCapacity;
};
