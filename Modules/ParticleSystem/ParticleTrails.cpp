/*
 * Moves trail histories when the rings change size or a particle changes slot, keeping the points
 * of each ring in order and head, start and count in step with them.
 */
#include "Modules/ParticleSystem/ParticleTrails.h"

#include <algorithm>

ParticleTrails::ParticleTrails(MemLabelId label)
    : points(label), head(label), start(label), count(label), particleCapacity(0), pointCapacity(4)
{
}

void ParticleTrails::Resize(size_t newParticleCapacity, int newPointCapacity)
{
    const uint64_t ring = std::max<uint64_t>(newPointCapacity < 0 ? pointCapacity : uint64_t(newPointCapacity), 4);
    // The slot count never shrinks; a smaller request keeps the present one.
    const size_t slots = std::max(newParticleCapacity, particleCapacity);
    if (slots == particleCapacity && ring == pointCapacity)
        return;
    dynamic_array<Vector4f, 16> block(points.get_memory_label());
    block.resize_initialized(slots * ring, Vector4f(0, 0, 0, 0), true);
    for (size_t i = 0; i < particleCapacity; ++i)
    {
        // A ring that shrinks keeps its newest points.
        const uint64_t kept = std::min(count[i], ring);
        // Counted from the oldest: six points going into a ring of four skip two.
        const uint64_t skipped = count[i] - kept;
        for (uint64_t k = 0; k < kept; ++k)
            block[i * ring + k] = points[i * pointCapacity + (start[i] + skipped + k) % pointCapacity];
        count[i] = kept;
        start[i] = 0;
        // Head is the index of the newest point: three kept in a ring of four give 2, and none
        // kept give 3, the value of an empty ring.
        head[i] = (kept + ring - 1) % ring;
    }
    points.swap(block);
    head.resize_initialized(slots, ring - 1, true);
    start.resize_initialized(slots, 0, true);
    count.resize_initialized(slots, 0, true);
    particleCapacity = slots;
    pointCapacity = ring;
}

// Overwrites the destination's history; the source keeps its own.
void ParticleTrails::CopySlot(size_t destination, size_t source)
{
    if (destination == source)
        return;
    // The whole ring moves, so head, start and count stay valid for the copied points.
    for (uint64_t k = 0; k < pointCapacity; ++k)
        Point(destination, k) = Point(source, k);
    head[destination] = head[source];
    start[destination] = start[source];
    count[destination] = count[source];
}
