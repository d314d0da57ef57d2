#pragma once
// The light pre-pass (rendering path 2), on the main thread: a geometry pass writes each object's normal and
// specular power ("PREPASSBASE") into one texture and marks the stencil as deferred shading does, the lights
// are accumulated into a light buffer the same way as deferred lighting, and a final pass draws every object
// again ("PREPASSFINAL") reading the light buffer. Objects without a pre-pass base pass are handed back to the
// forward loop.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Utilities/dynamic_array.h"

class CullResults;
class RenderNodeQueue;
class RenderTexture;

// The deferred order with the nodes' sorting sub-order (descending) last.
bool PrePassObjectLess(bool distanceSort, const RenderNodeQueue& nodes, const RenderObjectEntry& a,
                       const RenderObjectEntry& b);

void DoPrePassRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& opaque,
                         dynamic_array<RenderObjectEntry>& leftovers, CullResults& results,
                         RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture, bool& depthMade);
