#pragma once
// The payload formats of the kit's data blocks and of the visibility blob, and checked views over them. Every
// payload begins with a header of counts; its length must be exactly what the counts give. Views answer false for
// a missing block, a wrong block type, a length that disagrees with the counts, or an index out of range.
//
//   InputWorkspace.m_InputWorkspacePrecomp   type 1: {pointCount, 0}, pointCount x SamplePoint
//   InputWorkspace.m_ProjectedPointData      type 2: {pointCount, 0}, pointCount x ProjectedPoint (output texel)
//   RadSystemCore.m_RadiosityPrecomp         type 3: {width x height, 0}, per output texel (rows from the top)
//                                            the index of the point it shows, -1 for none
//   RadSystemCore.m_EnvironmentVisibility    type 4: {pointCount, 0}, per point the part of its cosine-weighted
//                                            hemisphere open to the environment, 0 to 1
//   ClusterAlbedoWorkspaceMaterialData.m_ClusterMaterials  type 5: {pointCount, 0}, per point a material index
//   ClusterAlbedoWorkspaceMaterialData.m_MaterialGuids     type 6: {materialCount, 0}, materialCount x GeoGuid
//   RadProbeSetCore.m_ProbeSetPrecomp        type 7: ProbeGatherHeader, systemCount x GeoGuid (the systems whose
//                                            points the probes see), pairCount x ProbeGatherPair
//   RadProbeSetCore.m_InterpolationData      type 8: {probeCount, 0}, per probe the part of its sphere open to
//                                            the environment, 0 to 1
//   PrecomputedVisibilityData                VisibilityHeader, pairCount x VisibilityPair
// Blocks of type 0 are data this kit keeps and never reads.

#include "Platform/Enlighten/EnlightenData.h"

#include <cstdint>

namespace Enlighten
{
enum BlockType : uint16_t
{
    kBlockTypeOpaque = 0,
    kBlockTypeSamplePoints = 1,
    kBlockTypeProjectedPoints = 2,
    kBlockTypeOutputMap = 3,
    kBlockTypeEnvironmentVisibility = 4,
    kBlockTypeClusterMaterials = 5,
    kBlockTypeMaterialGuids = 6,
    kBlockTypeProbeGather = 7,
    kBlockTypeProbeEnvironment = 8,
};

struct PayloadHeader
{
    uint32_t count;
    uint32_t reserved;
};

struct SamplePoint
{
    float position[3];
    float normal[3];
};

struct ProjectedPoint
{
    int32_t x;
    int32_t y;
};

// "ZVIS"
constexpr uint32_t kVisibilityMagic = 0x5349565Au;

struct VisibilityHeader
{
    uint32_t magic;
    // The whole blob, this header included.
    uint32_t byteSize;
    uint32_t pointCount;
    uint32_t pairCount;
};

// The light leaving `source` reaches `receiver` scaled by the weight (a form factor, 0 to 1).
struct VisibilityPair
{
    uint32_t receiver;
    uint32_t source;
    float weight;
};

struct ProbeGatherHeader
{
    uint32_t probeCount;
    uint32_t systemCount;
    uint32_t pairCount;
    uint32_t reserved;
};

// The light leaving point `point` of system `system` reaches probe `probe` from the point's direction, over the
// solid angle `weight` (steradians).
struct ProbeGatherPair
{
    uint32_t probe;
    uint32_t system;
    uint32_t point;
    float weight;
};

static_assert(sizeof(SamplePoint) == 24 && sizeof(ProjectedPoint) == 8 && sizeof(VisibilityHeader) == 16 &&
                  sizeof(VisibilityPair) == 12 && sizeof(ProbeGatherHeader) == 16 && sizeof(ProbeGatherPair) == 16,
              "payload records are packed 32-bit words");

struct InputWorkspaceView
{
    int32_t pointCount;
    const SamplePoint* points;
    const ProjectedPoint* texels;
};
// Texels lie inside no particular output here: a system core's view checks them against its size.
bool GetInputWorkspaceView(const InputWorkspace* workspace, InputWorkspaceView& view);

struct RadSystemView
{
    int32_t width;
    int32_t height;
    int32_t pointCount;
    const int32_t* outputMap;
    // Null when the core was loaded without it.
    const float* environmentVisibility;
};
bool GetRadSystemView(const RadSystemCore* core, RadSystemView& view);

struct VisibilityView
{
    int32_t pointCount;
    int32_t pairCount;
    const VisibilityPair* pairs;
};
bool GetVisibilityView(const PrecomputedVisibilityData* data, VisibilityView& view);

struct MaterialDataView
{
    int32_t clusterCount;
    int32_t materialCount;
    const uint32_t* clusterMaterials;
    const Geo::GeoGuid* materialGuids;
};
bool GetMaterialDataView(const ClusterAlbedoWorkspaceMaterialData* data, MaterialDataView& view);

struct ProbeSetView
{
    int32_t probeCount;
    int32_t systemCount;
    int32_t pairCount;
    const Geo::GeoGuid* systems;
    const ProbeGatherPair* pairs;
    // Null when the core was loaded without it.
    const float* environmentVisibility;
};
bool GetProbeSetView(const RadProbeSetCore* core, ProbeSetView& view);
} // namespace Enlighten
