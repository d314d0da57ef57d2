#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Shaders/ShaderPassContext.h"

void DoRenderLoop(Camera& camera, int32_t renderingPath, CullResults& results)
{
    (void)renderingPath;
    results.PrepareForRendering();
    camera.ClearWithSkybox(false);
}

ShaderPassContext& GetCameraRenderPassContext()
{
    static ShaderPassContext s_NoGraphics(kMemCamera);
    ShaderPassContext* context = GetGlobalPassContextPtr();
    return context != nullptr ? *context : s_NoGraphics;
}
