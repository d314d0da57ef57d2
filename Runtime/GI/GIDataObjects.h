#pragma once
// The objects of the baked GI data files. Four kinds are GI kit objects read from an envelope of ours (magic,
// version, a fixed header read over the start of the object, then data blocks whose payloads go to the kit
// untouched); the visibility blob is a length and the kit's bytes; the chart mask and the probe-set positions are
// the engine's own. Kit objects and their payloads come from the kit's allocator and go back to it through the
// releases below. Every count, size and length a file declares is checked against what remains of the file
// before anything is allocated for it. Readers keep no state: any thread may read its own streams.
//
// Block masks: a reader's mask says which optional blocks to load; a block whose bit is not in it is skipped.

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Platform/Enlighten/GeoStream.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

constexpr uint32_t GI_DATA_MAGIC = 0xAD105174u;
constexpr uint32_t kInputWorkspaceVersion = 17;
constexpr uint32_t kRadSystemCoreVersion = 37;
constexpr uint32_t kClusterAlbedoWorkspaceMaterialDataVersion = 12;
constexpr uint32_t kRadProbeSetCoreVersion = 40;
constexpr uint32_t kAllDataBlocks = 0xFFFFFFFFu;

// Bytes read over the start of each kit object after its magic and version.
constexpr uint32_t kInputWorkspaceHeaderSize = 16;
constexpr uint32_t kRadSystemCoreHeaderSize = 48;
constexpr uint32_t kClusterAlbedoWorkspaceMaterialDataHeaderSize = 16;
constexpr uint32_t kRadProbeSetCoreHeaderSize = 192;

// The mask bits of the optional blocks, in file order. An input workspace's and a system core's first block
// and both of a material data's blocks are always read.
constexpr uint32_t kInputWorkspaceBlockBits[3] = {2, 8, 16};
constexpr uint32_t kRadSystemCoreBlockBits[3] = {8, 4, 1};
constexpr uint32_t kRadProbeSetCoreBlockBits[5] = {1, 8, 2, 4, 16};

// Which UV chart of the system's atlas each texel belongs to, row by row; width x height 32-bit identifiers,
// none when the mask is empty. Memory label "GI".
struct ChartMask
{
    int32_t* ids;
    int32_t width;
    int32_t height;
};

struct ProbeSetPositions
{
    dynamic_array<Vector4f, 16> positions;
};

// Read or skip one optional block (u16 type, u16 platform id, i32 length, the payload); false for a length that
// is negative or longer than what remains, or a failed read. A length of 0 gives a block without payload.
bool ReadDataBlock(Enlighten::DataBlock& block, Geo::IGeoStream& stream, uint32_t requestedMask, uint32_t blockBit);

// Null when the stream does not hold the object; a wrong magic and corrupt data are reported to the kit's log.
Enlighten::InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t mask);
Enlighten::RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t mask);
Enlighten::RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t mask);
// A material data cut short is refused like the other kinds, without a message of its own.
Enlighten::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream);
// The kit checks the blob whole before it is accepted.
Enlighten::PrecomputedVisibilityData* ReadVisibilityData(Geo::IGeoStream& stream);

// Each frees the payloads, then the object; null is ignored.
void ReleaseInputWorkspace(Enlighten::InputWorkspace* workspace);
void ReleaseRadSystemCore(Enlighten::RadSystemCore* core);
void ReleaseRadProbeSetCore(Enlighten::RadProbeSetCore* core);
void ReleaseClusterAlbedoWorkspaceMaterialData(Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData);
void ReleaseVisibilityData(Enlighten::PrecomputedVisibilityData* visibility);
void ReleaseRGBXTexture(Geo::GeoRGBXTexture* texture);

// Identifiers are allocated only for width x height of 1 or more; null when the size overflows or memory fails.
ChartMask* CreateChartMask(int32_t width, int32_t height);
void DestroyChartMask(ChartMask* mask);
// i32 width, i32 height, then the identifiers. Negative sizes, an overflowing or unread product fail.
bool ReadChartMask(ChartMask& mask, Geo::IGeoStream& stream);

// The header comes from the kit's allocator.
ProbeSetPositions* CreateProbeSetPositions();
void DestroyProbeSetPositions(ProbeSetPositions* positions);
// u32 count, then count 16-byte positions.
bool ReadProbeSetPositions(ProbeSetPositions& positions, Geo::IGeoStream& stream);
