#pragma once
// Deferred reflections: instead of giving each object its probes in the G-buffer pass, specular reflections
// are shaded in screen space. The default reflection fills a reflections texture where a deferred object is;
// every registered probe then draws its box (a volume, or a full-screen quad when the box spans the whole
// depth range) that blends its cube over the pixels inside, lowest importance and largest box first. The
// texture is afterwards added into G-buffer target 3 before the lights.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cstdint>

class DeferredRenderLoop;
class Material;
class RenderTexture;
struct DeferredGBuffer;
struct ReflectionProbeData;

// One probe as the pass draws it.
struct DeferredReflectionProbe
{
    AABB box;
    const ReflectionProbeData* data = nullptr;
};

// True when a draws before b: lower importance first, then the larger box; a missing probe counts as
// importance 1 with an empty box.
bool ReflectionProbeDrawLess(const DeferredReflectionProbe& a, const DeferredReflectionProbe& b);

// How a probe box meets the camera's depth range, and the values it draws with.
struct DeferredProbeDraw
{
    bool asQuad = false;
    bool twoPassStencil = false;
    // Its back faces are drawn with a Greater test.
    bool reachesNearPlane = false;
    Vector4f boxMin, boxMax, probePosition0, probePosition1;
};
DeferredProbeDraw ChooseDeferredProbeDraw(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                                          const Vector3f& viewDirection, float nearPlane, float farPlane);

// The material of the graphics settings' deferred reflections shader, null when it is off or unusable.
Material* RefreshDeferredReflectionsMaterial();
RenderTexture* RenderDeferredReflections(DeferredRenderLoop& loop, const DeferredGBuffer& gbuffer);
void RenderReflectionsToEmissive(DeferredRenderLoop& loop, const DeferredGBuffer& gbuffer, RenderTexture* reflections);
