#pragma once
// The reflection-probe side of a camera's culling and drawing: the manager's probes tested against the
// camera's planes in jobs into the culling results' visible-probe records (every candidate listed, with its
// visibility), the choice of at most two probes and their blend for one render node from its candidates, and
// the binding of that choice for the node's draws.

#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class ShaderPassContext;
struct CullingParameters;
struct RenderNode;

struct CulledReflectionProbe
{
    ReflectionProbeData data;
    AABB box;
    // Index into the manager's tables.
    uint64_t index;
    bool visible;
};

// One probe as the node's draws sample it.
struct ReflectionProbeBlendEntry
{
    Vector3f boxCentre;
    Vector3f boxExtents;
    TextureID texture;
    float hdrDecode[4];
    // Blend distance and the probe position's w (1 for box projection).
    float blendDistance;
    float unused;
    InstanceID probeID;
    float boxProjection;
};

struct ReflectionProbeBlendData
{
    ReflectionProbeBlendEntry entries[2];
    // Weight of entry 0 against entry 1.
    float blend;
};

// Tests the manager's probes whose scene mask meets the camera's against the planes, in jobs of at least 16
// probes, and fills `out` (one record per candidate, in the manager's order) once the fence completes. The
// manager's mutex is held while its tables are read.
void ScheduleReflectionProbeCulling(JobFence& fence, const CullingParameters& parameters,
                                    dynamic_array<CulledReflectionProbe>& out);

// The record of one probe, or of the default reflection's slot.
ReflectionProbeBlendEntry MakeBlendEntry(const AABB& box, const ReflectionProbeData& data);
// The two probes and the blend of one node ("SamplePerObjectReflectionProbes"); the default reflection when the
// node uses no probes or has no candidate that meets it.
void SamplePerObjectReflectionProbes(const RenderNode& node, const CulledReflectionProbe* probes,
                                     const int32_t* candidates, int32_t candidateCount,
                                     const DefaultReflectionData* defaults, ReflectionProbeBlendData& out);
// Binds the two probes' cubes and parameters ("zorva_SpecCube0/1", their _HDR, _BoxMin with the blend in
// BoxMin.w, _BoxMax, _ProbePosition).
void SetReflectionProbes(const ReflectionProbeBlendData& data, GfxDevice& device);
