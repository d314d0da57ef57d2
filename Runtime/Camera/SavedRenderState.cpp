/*
 * Copies device and render manager state into plain members and replays it in an order where later
 * steps override what earlier ones disturb. The slots of the two built-in vectors are looked up by
 * name and shared by both directions through TargetVectors. Save has to run before Restore, as
 * most members have no initial value.
 */
#include "Runtime/Camera/SavedRenderState.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"

#include <cstring>

namespace
{
namespace saved_render_state
{
struct SavedTargetVectors
{
    // Stays -1 unless the lookup fills it in; Save and Restore skip a negative slot.
    int32_t projectionParams = -1;
    int32_t screenParams = -1;

    SavedTargetVectors()
    {
        FindBuiltinVectorParam("_ProjectionParams", projectionParams);
        FindBuiltinVectorParam("_ScreenParams", screenParams);
    }
};

const SavedTargetVectors& TargetVectors()
{
    // Built on the first call, so the names are looked up once.
    static const SavedTargetVectors s_Vectors;
    return s_Vectors;
}

void CopyBuiltinVector(float* to, const float* from)
{
    std::memcpy(to, from, 4 * sizeof(float));
}
} // namespace saved_render_state
} // namespace

// Camera, stack and active target are kept as plain pointers, so they must still exist when
// Restore runs.
void SavedRenderState::Save(GfxDevice& device)
{
    using namespace saved_render_state;
    viewport = device.GetViewport();
    scissor = device.GetScissorRect();
    scissorEnabled = device.IsScissorEnabled();
    active = RenderTexture::GetActive(0);
    srgbWrite = device.GetSRGBWrite();
    camera = GetRenderManager().GetCurrentCamera();
    stack = GetRenderManager().GetCurrentCameraStack();
    view = device.GetViewMatrix();
    world = device.GetWorldMatrix();
    projection = device.GetBuiltinParamValues().userProjection;
    const SavedTargetVectors& ids = TargetVectors();
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Gives the copies a defined content even when a slot was not found.
    std::memset(projectionParams, 0, sizeof(projectionParams));
    std::memset(screenParams, 0, sizeof(screenParams));
    if (ids.projectionParams >= 0)
        CopyBuiltinVector(projectionParams, values.vectors[ids.projectionParams]);
    if (ids.screenParams >= 0)
        CopyBuiltinVector(screenParams, values.vectors[ids.screenParams]);
}

void SavedRenderState::Restore(GfxDevice& device)
{
    using namespace saved_render_state;
    GetRenderManager().SetCurrentCamera(camera);
    GetRenderManager().SetCurrentCameraStack(stack);
    // Setting up the camera changes state that the steps below put back, so it cannot come later.
    if (camera != nullptr)
        camera->SetupRender(GetCameraRenderPassContext(), nullptr, 0);
    RenderTexture::SetActive(active);
    // Follows the change of target, so that the saved viewport and scissor have the last word.
    device.SetViewport(viewport);
    if (scissorEnabled)
        device.SetScissorRect(scissor);
    else
        device.DisableScissor();
    device.SetSRGBWrite(srgbWrite);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    const SavedTargetVectors& ids = TargetVectors();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    if (ids.projectionParams >= 0)
        CopyBuiltinVector(values.vectors[ids.projectionParams], projectionParams);
    if (ids.screenParams >= 0)
        CopyBuiltinVector(values.vectors[ids.screenParams], screenParams);
    // The vectors were written directly into the values, so the change is flagged by hand.
    values.dirty = 1;
}
