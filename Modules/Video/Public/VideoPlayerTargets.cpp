// The VideoPlayer's render targets: the output texture its playback presents into, the quad on a camera's far
// or near plane drawn from the canvas manager's per-camera callback, the fitted copy into a render texture (or
// the six faces of a cube map) in "PostLateUpdate/UpdateVideo", and the texture property of a renderer.

#include "Modules/UI/CanvasBatchRenderer.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/UIStructs.h"
#include "Modules/Video/Public/Base/VideoPlayback.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/VideoPlayer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>

namespace
{
// Cube-map layouts: grid columns x rows and the cell (column, row) of faces 0 to 5, rows from the bottom.
struct CubeLayout
{
    int32_t columns, rows;
    int32_t cells[6][2];
};
// Cells are (column, row) with row 0 at the bottom, matching texture v. Face 0 of this 3 x 4 cross
// is {2, 2}: u from 2/3 to 1 and v from 0.5 to 0.75.
const CubeLayout kVerticalCross = {3, 4, {{2, 2}, {0, 2}, {1, 3}, {1, 1}, {1, 2}, {1, 0}}};
const CubeLayout kHorizontalCross = {4, 3, {{2, 1}, {0, 1}, {1, 2}, {1, 0}, {1, 1}, {3, 1}}};
const CubeLayout kVerticalStrip = {1, 6, {{0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}};
const CubeLayout kHorizontalStrip = {6, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}};

const CubeLayout& ChooseCubeLayout(float ratio)
{
    // Each limit is the midpoint between the two grids it separates: (3/4 + 1/6) / 2 = 11/24 and
    // (4/3 + 6) / 2 = 11/3. A frame of exactly 11/24 or 11/3 takes the strip, and a square frame
    // takes the horizontal cross.
    const float kNarrow = 11.0f / 24.0f, kWide = 11.0f / 3.0f;
    if (ratio < 1.0f)
        return ratio > kNarrow ? kVerticalCross : kVerticalStrip;
    return ratio < kWide ? kHorizontalCross : kHorizontalStrip;
}

void ClearActive(const ColorRGBAf& colour)
{
    GetGfxDevice().Clear(kGfxClearAll, colour, 1.0f, 0);
}
} // namespace

void ChooseVideoCubeGrid(float ratio, int32_t& columns, int32_t& rows)
{
    columns = ChooseCubeLayout(ratio).columns;
    rows = ChooseCubeLayout(ratio).rows;
}

// Looks the texture up by ID on each call, so an output destroyed elsewhere gives null instead of
// a stale pointer. Callers must test the result even after a successful acquire.
RenderTexture* VideoPlayer::GetOutputTexture() const
{
    return m_OutputID != kInstanceIDNone ? object_cast<RenderTexture>(Object::IDToPointer(m_OutputID)) : nullptr;
}

// Hides the output while a prepare is under way, when the texture may exist but holds no picture
// of the prepared source. The copies into a render texture or cube map read through here.
RenderTexture* VideoPlayer::GetDisplayTexture() const
{
    return m_Playback != nullptr && m_Prepared && !m_Preparing ? GetOutputTexture() : nullptr;
}

// Picks the texture the playback presents into: the user's target when it can take the frames
// unscaled, otherwise a pooled buffer. The early returns leave the current output as it is, so a
// playback that does not know its size yet changes nothing.
void VideoPlayer::AcquireOutputTexture()
{
    if (!IsActiveAndEnabledHere() || !HasSource() || m_Playback == nullptr)
        return;
    const int32_t width = int32_t(m_Playback->GetWidth()), height = int32_t(m_Playback->GetHeight());
    if (width == 0 || height == 0)
        return;
    RenderTexture* user = m_RenderMode == kVideoRenderTargetTexture ? static_cast<RenderTexture*>(m_TargetTexture)
                                                                    : nullptr;
    // Only an exact size match allows direct output. A 1920 x 1080 video goes straight into a 1920
    // x 1080 target, while a 1280 x 720 target gets a pooled buffer here and a fitted copy later
    // in UpdateRenderTexture.
    if (user != nullptr && (user->GetDataWidth() != width || user->GetDataHeight() != height))
        user = nullptr;
    // The flag still describes the previous output here, so this must run before the flag is
    // overwritten. Only pooled buffers go back to the manager; the user's texture is never
    // released.
    if (!m_OutputIsTargetTexture)
        if (RenderTexture* previous = GetOutputTexture())
            GetRenderBufferManager().ReleaseTempBuffer(previous);
    m_OutputIsTargetTexture = user != nullptr;
    RenderTexture* output = user;
    if (output == nullptr && HasGfxDevice())
    {
        output = GetRenderBufferManager().GetTempBuffer(width, height, 0, GetGraphicsCaps().GetDefaultFormat(0), 0, 1, 0);
        if (output != nullptr)
        {
            // Transparent black until the first frame.
            RenderTexture* active = RenderTexture::GetActive(0);
            // A pooled buffer can still hold an earlier user's picture, so it is cleared before
            // anything shows it. The active target is put back afterwards because this can run in
            // the middle of other rendering.
            RenderTexture::SetActive(output);
            ClearActive(ColorRGBAf(0, 0, 0, 0));
            output->IncrementUpdateCount();
            RenderTexture::SetActive(active);
        }
    }
    // Without a graphics device, or when the pool gives nothing, the player is left with no output
    // and the drawing methods return early.
    m_OutputID = output != nullptr ? output->GetInstanceID() : kInstanceIDNone;
}

// Returns a pooled output and forgets it; a user's target is only forgotten. The manager is
// fetched through its pointer accessor and tested, so the state is reset even when no manager
// exists.
void VideoPlayer::ReleaseOutputTexture()
{
    if (!m_OutputIsTargetTexture)
        if (RenderTexture* output = GetOutputTexture())
            if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
                manager->ReleaseTempBuffer(output);
    m_OutputID = kInstanceIDNone;
    m_OutputIsTargetTexture = false;
}

// Gives up the reference taken when DrawCameraQuad created the buffers. Clearing the pointer makes
// the next draw build new ones instead of updating released memory.
void VideoPlayer::ReleaseQuadGeometry()
{
    if (m_QuadGeometry != nullptr)
        m_QuadGeometry->Release();
    m_QuadGeometry = nullptr;
}

void VideoPlayer::UpdateCameraHook(int32_t renderMode)
{
    UI::CanvasManager* canvases = UI::GetCanvasManager();
    if (canvases == nullptr)
        return;
    UI::CanvasManager::EmitCallbacks& callbacks = canvases->GetEmitGeometryCallbacks();
    // Unregistering first keeps repeated calls from registering the player twice, and makes any
    // mode other than the two planes, or a missing camera, remove the hook. A player that stays
    // registered would leave the callback with a dangling pointer.
    callbacks.Unregister(&VideoPlayer::OnCameraRender, this);
    if ((renderMode == kVideoRenderFarPlane || renderMode == kVideoRenderNearPlane) &&
        static_cast<Camera*>(m_TargetCamera) != nullptr)
        callbacks.Register(&VideoPlayer::OnCameraRender, this);
}

void VideoPlayer::OnCameraRender(const void* userData, Camera* camera, Camera*)
{
    VideoPlayer* player = const_cast<VideoPlayer*>(static_cast<const VideoPlayer*>(userData));
    // The callback is not tied to one camera, so others are filtered out here. Nothing is drawn
    // before the first frame is shown, which keeps the cleared output from covering the scene.
    if (camera == nullptr || !player->IsActiveAndEnabledHere() || !player->m_FirstFrameShown ||
        camera != static_cast<Camera*>(player->m_TargetCamera))
        return;
    player->DrawCameraQuad(*camera);
}

// Gives a distance from the camera in world units, pulled inside the far plane so the quad is not
// clipped. With planes at 0.3 and 1000, the far quad sits at about 990, or 950 in stereo; the near
// quad sits at 0.3, or at the 0.5 minimum in stereo. Every mode but the far plane is treated as
// near.
float VideoPlayer::CameraQuadDepth(const Camera& camera, int32_t renderMode)
{
    const float nearPlane = camera.GetNear(), farPlane = camera.GetFar();
    const float depth = farPlane - nearPlane;
    if (camera.IsStereoEnabled())
        return renderMode == kVideoRenderFarPlane ? farPlane - 0.05f * depth
                                                  : std::max(nearPlane + 0.00005f * depth, 0.5f);
    return renderMode == kVideoRenderFarPlane ? farPlane - 0.01f * depth : nearPlane;
}

void VideoPlayer::DrawCameraQuad(Camera& camera)
{
    RenderTexture* output = GetOutputTexture();
    Material* material = GetVideoCompositeMaterial();
    if (output == nullptr || material == nullptr || !HasGfxDevice())
        return;
    const Rectf viewport = camera.GetScreenViewportRect();
    const Rectf fit = FitVideoRect(viewport);
    const float z = CameraQuadDepth(camera, m_RenderMode);
    // For packed stereo the quad samples one eye's half: the left half (u 0 to 0.5) or the top
    // half (v 0.5 to 1). The _RightEyeUVOffset set below moves to the other half, so the two must
    // change together.
    const float umax = m_TargetCamera3DLayout == kVideo3DLeftRight ? 0.5f : 1.0f;
    const float vmin = m_TargetCamera3DLayout == kVideo3DTopBottom ? 0.5f : 0.0f;
    // Corners run bottom left, top left, top right, bottom right, in pixels with the depth as z.
    // The texture coordinates and the indices below rely on this order.
    const Vector3f screen[4] = {{fit.x, fit.y, z},
                                {fit.x, fit.y + fit.height, z},
                                {fit.x + fit.width, fit.y + fit.height, z},
                                {fit.x + fit.width, fit.y, z}};
    const float uv[4][2] = {{0, vmin}, {0, 1}, {umax, 1}, {umax, vmin}};
    float vertices[4][5];
    // Starting from inverted infinities lets the first corner set both ends of the box. The box is
    // computed in world space because the renderer below gets an identity matrix.
    Vector3f low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    for (int32_t v = 0; v < 4; ++v)
    {
        const Vector3f world = camera.ScreenToWorldPoint(screen[v]);
        vertices[v][0] = world.x;
        vertices[v][1] = world.y;
        vertices[v][2] = world.z;
        vertices[v][3] = uv[v][0];
        vertices[v][4] = uv[v][1];
        low = Vector3f(std::min(low.x, world.x), std::min(low.y, world.y), std::min(low.z, world.z));
        high = Vector3f(std::max(high.x, world.x), std::max(high.y, world.y), std::max(high.z, world.z));
    }
    const AABB bounds((low + high) * 0.5f, (high - low) * 0.5f);
    GfxDevice& device = GetGfxDevice();
    // The corners follow the camera, so the vertices are rewritten on each draw. Their size is
    // fixed at 4 x 20 = 80 bytes, so the first buffer always fits, and the indices never change.
    if (m_QuadGeometry != nullptr)
        device.UpdateBuffer(m_QuadGeometry->vertexBuffer, vertices, 0);
    else
    {
        GfxBufferDesc vertexDesc;
        vertexDesc.size = sizeof(vertices);
        vertexDesc.target = kGfxBufferTargetVertex;
        vertexDesc.usage = kGfxBufferUsageDynamic;
        vertexDesc.stride = sizeof(vertices[0]);
        GfxBufferDesc indexDesc;
        indexDesc.size = 12;
        indexDesc.target = kGfxBufferTargetIndex;
        indexDesc.usage = kGfxBufferUsageDynamic;
        indexDesc.stride = 2;
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        UI::CanvasBuffers* geometry =
            static_cast<UI::CanvasBuffers*>(ZORVA_MALLOC_ALIGNED(kMemVideo, sizeof(UI::CanvasBuffers), 16));
        // The block is raw memory and no constructor runs, so the fields are filled in by hand.
        // The count of 1 is the player's own reference, dropped by ReleaseQuadGeometry.
        geometry->label = kMemVideo.identifier;
        geometry->refCount = 1;
        geometry->vertexBuffer = device.CreateBuffer(vertexDesc);
        device.InitializeBuffer(geometry->vertexBuffer, vertices, 0);
        geometry->indexBuffer = device.CreateBuffer(indexDesc);
        device.InitializeBuffer(geometry->indexBuffer, indices, 0);
        m_QuadGeometry = geometry;
    }
    material->SetTexture(GetPropertyID("_MainTex"), output);
    material->SetFloat(GetPropertyID("_AlphaParam"), m_TargetCameraAlpha);
    const Vector4f offset = m_TargetCamera3DLayout == kVideo3DLeftRight   ? Vector4f(0.5f, 0, 0, 0)
                            : m_TargetCamera3DLayout == kVideo3DTopBottom ? Vector4f(0, -0.5f, 0, 0)
                                                                          : Vector4f(0, 0, 0, 0);
    material->SetVector(GetPropertyID("_RightEyeUVOffset"), offset);
    UI::CanvasBatchIntermediateRenderer* renderer =
        UI::CreateCanvasBatchRenderer(nullptr, m_QuadGeometry, 17, Matrix4x4f::identity, 0, bounds,
                                      material->GetInstanceID(), GetGameObject().GetLayer(), &camera, false);
    if (renderer == nullptr)
        return;
    // Both halves pass through uint32_t before widening. Widened directly, -32768 would be
    // sign-extended and its set upper bits would overwrite the -4096 in the high half.
    renderer->SetSortingData((uint64_t(uint32_t(-4096)) << 32) | uint64_t(uint32_t(-32768)), 0);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemVideo);
    sheet->ReserveProperties(6);
    TexturePropertyKey key(m_TargetMaterialProperty != -1 ? m_TargetMaterialProperty : GetPropertyID("_MainTex"));
    sheet->SetTexture(key, output);
    renderer->AddDraw(DrawRange{0, 0, 6, 0, 0, 4, 1}, sheet);
    sheet->Release();
}

Rectf VideoPlayer::FitVideoRect(const Rectf& rect) const
{
    // Without a playback the picture counts as 0 x 0 with square pixels: stretch still gives the
    // whole rectangle, and the other known modes give one with no area.
    if (m_Playback == nullptr)
        return FitVideoRect(rect, 0.0f, 0.0f, 1, 1, m_RenderMode, m_AspectRatio);
    return FitVideoRect(rect, float(m_Playback->GetWidth()), float(m_Playback->GetHeight()),
                        m_Playback->GetPixelAspectRatioNumerator(), m_Playback->GetPixelAspectRatioDenominator(),
                        m_RenderMode, m_AspectRatio);
}

Rectf VideoPlayer::FitVideoRect(const Rectf& rect, float width, float height, uint32_t aspectNumerator,
                                uint32_t aspectDenominator, int32_t renderMode, int32_t aspectRatio)
{
    // Turns stored pixels into displayed width: 720 pixels at 16:15 become 768. A target texture
    // receives the stored pixels uncorrected, and a zero denominator counts as square pixels.
    if (aspectDenominator != 0 && renderMode != kVideoRenderTargetTexture)
        width = width * float(aspectNumerator) / float(aspectDenominator);
    int32_t mode = aspectRatio;
    // Both modes reduce to fitting one side. For 1920 x 1080 in 1024 x 768 the video is wider
    // (1.78 against 1.33), so fitting within fits the width and gives 1024 x 576 at y = 96, while
    // covering fits the height and gives about 1365 x 768 at x = -171.
    if (mode == kVideoAspectFitWithin || mode == kVideoAspectFitCovering)
    {
        const float videoAspect = width / (height != 0.0f ? height : 1.0f);
        const float targetAspect = rect.width / (rect.height != 0.0f ? rect.height : 1.0f);
        if (mode == kVideoAspectFitWithin)
            mode = videoAspect > targetAspect ? kVideoAspectFitWidth : kVideoAspectFitHeight;
        else
            mode = videoAspect < targetAspect ? kVideoAspectFitWidth : kVideoAspectFitHeight;
    }
    switch (mode)
    {
    case kVideoAspectNativeSize:
        return Rectf(rect.x - (width - rect.width) / 2, rect.y - (height - rect.height) / 2, width, height);
    case kVideoAspectFitHeight:
    {
        const float w = width * rect.height / (height != 0.0f ? height : 1.0f);
        return Rectf(rect.x - (w - rect.width) / 2, rect.y, w, rect.height);
    }
    case kVideoAspectFitWidth:
    {
        const float h = height * rect.width / (width != 0.0f ? width : 1.0f);
        return Rectf(rect.x, rect.y - (h - rect.height) / 2, rect.width, h);
    }
    case kVideoAspectStretch:
        return rect;
    default:
        // An unknown serialized value gives an empty rectangle.
        return Rectf(0, 0, 0, 0);
    }
}

void VideoPlayer::UpdateRenderTexture()
{
    // When the playback presents straight into the target there is nothing to copy, and a copy
    // would read and write the same texture.
    if (m_RenderMode != kVideoRenderTargetTexture || m_OutputIsTargetTexture)
        return;
    RenderTexture* target = m_TargetTexture;
    if (target == nullptr)
        return;
    if (target->GetDimension() != kTexDimCube)
        BlitToTargetTexture(Rectf(0, 0, float(target->GetDataWidth()), float(target->GetDataHeight())));
    else
        DrawToCubemap(*target);
}

void VideoPlayer::DrawToCubemap(RenderTexture& target)
{
    RenderTexture* display = GetDisplayTexture();
    if (display == nullptr || !HasGfxDevice())
        return;
    const float ratio = float(display->GetDataWidth()) / float(std::max(display->GetDataHeight(), 1));
    // Keep this a reference: the loop recognises the vertical cross by its address, and a copy
    // would never match.
    const CubeLayout& layout = ChooseCubeLayout(ratio);
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = RenderTexture::GetActive(0);
    {
        // The scope ends before the active target is restored, so the caller gets its matrices
        // back as well.
        DeviceMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        for (int32_t face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(&target, 0, face, 0);
            // The cell covers the face: what the face's depth held must not hide it.
            device.Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
            const float columns = float(layout.columns), rows = float(layout.rows);
            const float ua = float(layout.cells[face][0]) / columns, ub = float(layout.cells[face][0] + 1) / columns;
            const float va = float(layout.cells[face][1]) / rows, vb = float(layout.cells[face][1] + 1) / rows;
            // The cell flipped vertically over the face; face 5 of the vertical cross turned half round.
            if (&layout == &kVerticalCross && face == 5)
                DrawVideoComposite(display, 1, 0, 0, 1, 0, ua, va, ub, vb);
            else
                DrawVideoComposite(display, 0, 1, 1, 0, 0, ua, va, ub, vb);
        }
    }
    RenderTexture::SetActive(active);
}

void VideoPlayer::BlitToTargetTexture(Rectf rect)
{
    RenderTexture* display = GetDisplayTexture();
    if (m_Playback == nullptr || !m_Playback->IsStarted() || !m_FirstFrameShown || display == nullptr ||
        !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = RenderTexture::GetActive(0);
    RenderTexture* target = m_TargetTexture;
    // A target replaces the caller's rectangle with its full size. Without one, the picture goes
    // into whatever is active, in the rectangle passed in.
    if (target != nullptr)
    {
        RenderTexture::SetActive(target, 0, -1, 0);
        rect = Rectf(0, 0, float(target->GetDataWidth()), float(target->GetDataHeight()));
    }
    {
        DeviceMatrixScope matrices(device);
        const Rectf fit = FitVideoRect(rect);
        const float tx = fit.x / rect.width, ty = fit.y / rect.height;
        const float sx = fit.width / rect.width, sy = fit.height / rect.height;
        Matrix4x4f projection;
        // Maps a unit-square point x to x * sx + tx of the target, and y likewise. A fit of 1024 x
        // 576 at y = 96 in 1024 x 768 has ty = 0.125 and sy = 0.75, so the picture fills the
        // height from 0.125 to 0.875.
        projection.SetOrtho(-tx / sx, (1 - tx) / sx, -ty / sy, (1 - ty) / sy, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
        // Clears the bars the fit leaves uncovered, which would otherwise keep an earlier picture.
        // Without a target the existing contents belong to the caller and stay.
        if (target != nullptr)
            ClearActive(ColorRGBAf(0, 0, 0, 0));
        DrawVideoComposite(display, 0, 0, 1, 1, 0, 0, 0, 1, 1);
        if (target != nullptr)
            target->IncrementUpdateCount();
    }
    RenderTexture::SetActive(active, 0, -1, 0);
}

void VideoPlayer::ApplyMaterialOverride(int32_t renderMode)
{
    // The last override is undone first, from the recorded renderer and property, since the
    // settings may have changed since then. The renderer is found by ID because it may have been
    // destroyed. Passing a mode other than the material property only undoes.
    if (m_OverrideProperty != -1)
    {
        if (Renderer* previous = object_cast<Renderer>(Object::IDToPointer(m_OverrideRenderer)))
        {
            ShaderPropertySheet* properties = previous->GetWritableCustomProperties();
            TexturePropertyKey key(m_OverrideProperty);
            properties->SetTexture(key, nullptr);
            properties->ComputeHash();
        }
    }
    m_OverrideRenderer = kInstanceIDNone;
    m_OverrideProperty = -1;
    if (renderMode != kVideoRenderMaterialProperty)
        return;
    RenderTexture* output = GetOutputTexture();
    // No output means no override, so this has to be called again once an output is acquired or
    // replaced.
    if (output == nullptr || m_TargetMaterialProperty == -1)
        return;
    Renderer* renderer = m_TargetMaterialRenderer;
    if (renderer == nullptr && GetGameObjectPtr() != nullptr)
        renderer = static_cast<Renderer*>(GetGameObject().QueryComponentByType(TypeOf<Renderer>()));
    if (renderer == nullptr)
        return;
    ShaderPropertySheet* properties = renderer->GetWritableCustomProperties();
    TexturePropertyKey key(m_TargetMaterialProperty);
    properties->SetTexture(key, output);
    properties->ComputeHash();
    // Recorded only after the texture is set, so the next call clears exactly what this one
    // changed, including on a renderer found through the game object.
    m_OverrideRenderer = renderer->GetInstanceID();
    m_OverrideProperty = m_TargetMaterialProperty;
}
