#pragma once
// Triangle lists of one 17 x 17 terrain patch, one per combination of full and stitched edges. An edge is
// stitched (only its even vertices used) where the neighbouring patch is drawn one level coarser, so the
// seam has no cracks. Each list is built on its first request and kept until shutdown.

#include <cstdint>

// Edge-mask bits: a set bit keeps that edge at full resolution.
enum TerrainPatchEdge : uint32_t
{
    kTerrainEdgeColumn0 = 1,
    kTerrainEdgeColumn16 = 2,
    kTerrainEdgeRow16 = 4,
    kTerrainEdgeRow0 = 8,
};

namespace TerrainIndexGenerator
{
constexpr int kPatchVertices = 17;
// Room of one list: every quad as two triangles plus the border's share.
constexpr uint32_t kMaxPatchIndices = 17 * 17 * 6;

// Only the low four bits of the mask count. Not guarded by a lock: main thread only.
const uint16_t* GetPatchIndices(uint32_t mask, uint32_t& count);
uint32_t GetPatchIndexCount(uint32_t mask);
} // namespace TerrainIndexGenerator
