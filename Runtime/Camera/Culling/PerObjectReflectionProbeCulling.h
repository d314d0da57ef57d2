#pragma once
// Which of a camera's culled reflection probes may reach each render node: the probe its anchor names when
// the camera kept it, else every probe whose box meets or touches the node's probe-sampling box. One flat
// index list with a range per node (in the per-object culling data), built in jobs of about 2000 node-probe
// pairs; the per-draw blend ranks the few candidates of a node.

#include <cstdint>

class RenderNodeQueue;
struct CulledReflectionProbe;
struct PerObjectCullingData;
struct RenderNode;

// Main thread. Schedules nothing for an empty queue or no culled probe (the arrays then stay empty).
void CullPerObjectReflectionProbes(const RenderNodeQueue& queue, const CulledReflectionProbe* probes,
                                   int32_t probeCount, PerObjectCullingData& out);
// The same over a plain node array, which must stay unchanged until the probe fence completes.
void CullPerObjectReflectionProbes(const RenderNode* nodes, int32_t nodeCount, const CulledReflectionProbe* probes,
                                   int32_t probeCount, PerObjectCullingData& out);

// The node's candidates (after the probe fence): count 0 when it has none.
const int32_t* GetNodeReflectionProbes(const PerObjectCullingData& data, uint32_t nodeIndex, int32_t& count);
