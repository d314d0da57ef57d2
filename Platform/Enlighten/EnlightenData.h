#pragma once
// The kit's precomputed objects, as its user loads them from baked files: each holds a fixed header and data
// blocks whose payloads only the kit reads. The user allocates the objects and their payloads through the kit's
// allocator (GeoMemory.h) and hands them over; every accessor below checks a payload against its block's length
// before it answers, so a damaged payload is refused, never read past.
//
//   InputWorkspace                the input sample points of one system and their place in its output
//   PrecomputedVisibilityData     which sample points light which, with form-factor weights
//   RadSystemCore                 the system's output size, the output texels' points, the points' sky view
//   ClusterAlbedoWorkspaceMaterialData  the material of each point and the materials' identifiers
//   RadProbeSetCore               a probe set's probes and the points each probe sees
//
// Payload formats (little-endian): EnlightenPayloads.h.

#include "Platform/Enlighten/GeoBase.h"

#include <cstddef>
#include <cstdint>

namespace Enlighten
{
struct DataBlock
{
    void* m_DataStart = nullptr;
    int32_t m_Length = 0;
    uint16_t m_Type = 0;
    // Indexes the platform names of GetEnlightenPlatformName.
    uint16_t m_PlatformId = 0;

    static constexpr size_t GetRequiredAlignment() { return 16; }
};
static_assert(sizeof(DataBlock) == 16, "a data block is a pointer, a length and two 16-bit fields");

struct InputWorkspace
{
    Geo::GeoGuid m_SystemId;
    DataBlock m_InputWorkspacePrecomp;
    DataBlock m_ProjectedPointData;
    // Data of solve kinds this kit does not run: kept with the object, never read.
    DataBlock m_ClusteringData;
    DataBlock m_DebugData;
};

struct RadSystemMetaData
{
    Geo::GeoGuid m_SystemId;
    int32_t m_OutputWidth = 0;
    int32_t m_OutputHeight = 0;
    int32_t m_PointCount = 0;
    int32_t m_Reserved[5] = {};
};
static_assert(sizeof(RadSystemMetaData) == 48, "the system core's metadata is 48 bytes");

struct RadSystemCore
{
    RadSystemMetaData m_MetaData;
    DataBlock m_RadiosityPrecomp;
    DataBlock m_HighQualityPrecomp;
    DataBlock m_EnvironmentVisibility;
    DataBlock m_DebugData;
};

struct RadProbeSetMetaData
{
    Geo::GeoGuid m_ProbeSetId;
    int32_t m_ProbeCount = 0;
    int32_t m_Reserved[43] = {};
};
static_assert(sizeof(RadProbeSetMetaData) == 192, "the probe set core's metadata is 192 bytes");

struct alignas(16) RadProbeSetCore
{
    RadProbeSetMetaData m_MetaData;
    DataBlock m_ProbeSetPrecomp;
    DataBlock m_EntireProbeSetPrecomp;
    DataBlock m_InterpolationData;
    DataBlock m_VisibilityData;
    DataBlock m_ProbeSetDebugData;
};

struct ClusterAlbedoWorkspaceMaterialData
{
    Geo::GeoGuid m_SystemId;
    DataBlock m_ClusterMaterials;
    DataBlock m_MaterialGuids;
};

// Opaque: the blob that PrecomputedVisibilityData payload rules describe.
struct PrecomputedVisibilityData;

// -1 is this build's own platform (5); 0 "ref", 1 "sse", 2 to 4 "nil", 5 "neo", anything else "nil".
const char* GetEnlightenPlatformName(int32_t platform);

// The output size shifted right by the reduction; false without a core or with a reduction outside 0 to 30.
bool GetTextureSize(const RadSystemCore* core, int32_t reduction, int32_t& width, int32_t& height);
// -1 when the workspace or its points payload is missing or damaged.
int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);

// A blob as read from a file of `length` bytes is sound: the kit reads a visibility blob only after this said so.
bool ValidatePrecomputedVisibilityData(const PrecomputedVisibilityData* data, size_t length);
} // namespace Enlighten
