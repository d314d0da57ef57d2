/*
 * Answers the engine's headset device operations from the frame that an XR display subsystem
 * currently holds. Installing a display binds functions to entries of the device shim, each with
 * the display as its user data, so a call from the engine lands here and reads that display's
 * passes, views and textures. In the other direction, scales and compositor layers set by the
 * engine are gathered into the display's main hints, which are refreshed at every frame start. The
 * render scales and the splash screen are shared by the whole file and do not belong to one
 * display. Removal has to run while the display still exists, because the frame callback and the
 * shim entries hold its address.
 */
#include "Modules/XR/Subsystems/Display/VRDeviceToXRDisplay.h"

#include "Modules/XR/IVRDeviceShim.h"
#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/Subsystems/Display/XRSplashScreen.h"
#include "Modules/XR/XRInputTracking.h"
#include "Modules/XR/XRInputTrackingFacade.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Modules/XR/XRProjection.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Camera/CameraBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
using namespace vrdevice_to_xrdisplay;

// Neither scale is reset when a display is removed, so the next one installed starts with the
// values last set.
float s_RenderViewportScale = 1.0f;
float s_RenderScale = 1.0f;
// Owned here and null while no splash exists. It is deleted when its Update returns false or when
// the display is removed, whichever comes first.
XRSplashScreen* s_SplashScreen = nullptr;

// The cast is unchecked: it holds because Set binds every entry to an XRDisplaySubsystem and to
// nothing else.
XRDisplaySubsystem& DisplayOf(void* userData)
{
    return *static_cast<XRDisplaySubsystem*>(userData);
}

const XRFrameDescription& FrameOf(void* userData)
{
    return DisplayOf(userData).GetCurrentFrame();
}

// The count is clamped because loops use it to index the fixed passes array: -1 becomes 0, and a
// count above kXRMaxRenderPasses stops at that limit.
int32_t PassCount(const XRFrameDescription& frame)
{
    return frame.renderPassCount < 0                    ? 0
           : frame.renderPassCount > kXRMaxRenderPasses ? kXRMaxRenderPasses
                                                        : frame.renderPassCount;
}

int32_t ClampEye(int32_t eye)
{
    return eye < 0 ? 0 : eye >= kXRMaxRenderPasses ? kXRMaxRenderPasses - 1 : eye;
}

// Only passes 0 and 1, the two eyes, are compared. A single pass shares culling with itself
// whatever its index.
bool PassesShareCulling(const XRFrameDescription& frame)
{
    return frame.renderPassCount == 1 || frame.passes[0].cullingPassIndex == frame.passes[1].cullingPassIndex;
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float squared = Dot(q, q);
    // Written as a negated comparison so that NaN also ends in the identity, as does a pose left
    // all zero. Dividing by either length would spread invalid numbers into the matrices.
    if (!(squared > 1e-30f))
        return Quaternionf::identity();
    return q * (1.0f / std::sqrt(squared));
}

Matrix4x4f ProjectionOf(const XRViewProjection& projection, Camera* camera)
{
    // Without a camera the clip planes fall back to 0.3 and 1000, so a usable projection still
    // comes out.
    const float nearPlane = camera != nullptr ? camera->GetNear() : 0.3f;
    const float farPlane = camera != nullptr ? camera->GetFar() : 1000.0f;
    return ProjectionToMatrix(projection, nearPlane, farPlane);
}

// ---- The entries, by the operation each answers.

bool AnswerTrue(void*)
{
    return true;
}

void SetupCameraForEye(void* userData, Camera* camera, int32_t eye, int32_t)
{
    // The active eye is a bit mask: eye 0 sets 1 and eye 1 sets 2. Further passes have no bit and
    // leave the device's setting as it is.
    if (HasGfxDevice() && (eye == 0 || eye == 1))
        GetGfxDevice().SetStereoActiveEye(1u << eye);
    // The stack being rendered takes the pass: its stereo targets and per-eye state are chosen by it, further
    // passes after the two eyes included.
    if (RenderManager* manager = GetRenderManagerPtr())
        if (CameraStackRenderingState* stack = manager->GetCurrentCameraStack())
            stack->SetEyeIndex(uint32_t(std::max(eye, 0)));
    if (camera == nullptr)
        return;
    const Rectf viewport = ViewportOf(EyeView(FrameOf(userData), eye));
    // A viewport covering the whole texture, within 1e-6, leaves the camera's own rectangle
    // untouched.
    const bool full = std::fabs(viewport.x) <= 1e-6f && std::fabs(viewport.y) <= 1e-6f &&
                      std::fabs(viewport.width - 1.0f) <= 1e-6f && std::fabs(viewport.height - 1.0f) <= 1e-6f;
    if (!full)
        camera->SetNormalizedViewportRect(viewport);
}

bool HasExtraRenderPasses(void*)
{
    return true;
}

// The exact opposite of PassesShareCulling, so a change to one has to be made in the other. Unlike
// UsesSinglePassStereo, it does not look at the display's status or capabilities.
bool NeedsPerEyeCulling(void* userData)
{
    const XRFrameDescription& frame = FrameOf(userData);
    return frame.renderPassCount != 1 && frame.passes[0].cullingPassIndex != frame.passes[1].cullingPassIndex;
}

bool HasEyeTextures(void* userData)
{
    return EyeTexture(DisplayOf(userData), 0) != nullptr;
}

Matrix4x4f GetEyeViewMatrix(void* userData, Camera* camera, int32_t eye)
{
    return ViewMatrixOf(DisplayOf(userData), camera, EyeView(FrameOf(userData), eye).pose);
}

Matrix4x4f GetEyeProjectionMatrix(void* userData, Camera* camera, int32_t eye)
{
    return ProjectionOf(EyeView(FrameOf(userData), eye).projection, camera);
}

// Reports the culling view that pass 0 names, which serves both eyes when they share culling. Each
// output pointer may be null and is then skipped.
void GetCullingParameters(void* userData, Camera* camera, Matrix4x4f* view, Matrix4x4f* projection, float* separation)
{
    const XRFrameDescription& frame = FrameOf(userData);
    const int32_t index = frame.passes[0].cullingPassIndex;
    Matrix4x4f zero;
    std::memset(zero.GetPtr(), 0, sizeof(float) * 16);
    // The index comes from the frame description and is checked before it reaches the array.
    // Outside the range the caller gets zero matrices and no separation instead of stale values.
    if (index < 0 || index >= kXRMaxRenderPasses)
    {
        if (view != nullptr)
            *view = zero;
        if (projection != nullptr)
            *projection = zero;
        if (separation != nullptr)
            *separation = 0.0f;
        return;
    }
    const XRCullingView& culling = frame.cullingPasses[index];
    if (view != nullptr)
        *view = ViewMatrixOf(DisplayOf(userData), camera, culling.pose);
    if (projection != nullptr)
        *projection = ProjectionOf(culling.projection, camera);
    if (separation != nullptr)
        *separation = culling.separation;
}

bool DevicePresents(void*)
{
    return true;
}

bool SkipEnginePresent(void* userData)
{
    // Only the lowest bit counts: a capability value of 3 skips the present, a value of 2 does
    // not.
    return (DisplayOf(userData).GetMainResult().capabilities.skipEnginePresent & 1u) != 0;
}

// Uses the full size of eye 0's texture, not the viewport within it, and ignores the other
// arguments. The result is 0 when there is no texture or its height is 0, so callers must not
// divide by it unchecked.
float GetEyeTextureAspect(void* userData, const Rectf*, int32_t, int32_t)
{
    RenderTexture* texture = EyeTexture(DisplayOf(userData), 0);
    if (texture == nullptr || texture->GetHeight() == 0)
        return 0.0f;
    return float(texture->GetWidth()) / float(texture->GetHeight());
}

float GetRenderViewportScaleEntry(void*)
{
    return s_RenderViewportScale;
}

void SetRenderViewportScaleEntry(void*, float scale)
{
    // Only stored here. The display's hints pick the value up at the next UpdateXRDisplayHints,
    // normally at the next frame start.
    s_RenderViewportScale = scale;
}

int32_t GetEyeTextureWidth(void* userData)
{
    RenderTexture* texture = EyeTexture(DisplayOf(userData), 0);
    return texture != nullptr ? texture->GetWidth() : 0;
}

int32_t GetEyeTextureHeight(void* userData)
{
    RenderTexture* texture = EyeTexture(DisplayOf(userData), 0);
    return texture != nullptr ? texture->GetHeight() : 0;
}

bool UsesSinglePassStereoEntry(void* userData)
{
    return UsesSinglePassStereo(DisplayOf(userData));
}

Rectf GetEyeViewport(void* userData, bool)
{
    // Both eyes get the viewport of the first view in pass 0; the flag that is passed in has no
    // effect.
    return ViewportOf(FrameOf(userData).passes[0].views[0]);
}

// Nodes 0 and 1 are the eyes and 2 is the midpoint between them: eyes at x = -0.03 and 0.03 give
// 0. Positions are returned as the frame states them, without the tracking or parent transforms
// that ViewMatrixOf applies.
Vector3f GetEyePosition(void* userData, int32_t node)
{
    const XRFrameDescription& frame = FrameOf(userData);
    switch (node)
    {
    case 0:
    case 1:
        return EyeView(frame, node).pose.position;
    case 2:
        return (EyeView(frame, 0).pose.position + EyeView(frame, 1).pose.position) * 0.5f;
    default:
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
}

Quaternionf GetEyeRotation(void* userData, int32_t node)
{
    const XRFrameDescription& frame = FrameOf(userData);
    switch (node)
    {
    case 0:
    case 1:
        return NormalizedOrIdentity(EyeView(frame, node).pose.rotation);
    case 2:
    {
        const Quaternionf a = EyeView(frame, 0).pose.rotation;
        Quaternionf b = EyeView(frame, 1).pose.rotation;
        // A quaternion and its negative are the same rotation. Without the flip, w = 1 and w = -1
        // would average to zero, and nearly equal eye rotations could end in a wrong centre.
        if (Dot(a, b) < 0.0f)
            b = b * -1.0f;
        // The average of two unit quaternions is shorter than one unless they are equal, so it has
        // to be normalised again.
        return NormalizedOrIdentity(
            Quaternionf((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, (a.w + b.w) * 0.5f));
    }
    default:
        return Quaternionf::identity();
    }
}

// As a built-in headset: with the engine's splash off and no headset image there is nothing to show.
bool ShouldShowSplashScreen(void*)
{
    return XRSplashScreen::IsConfigured();
}

void CreateSplashScreen(void*)
{
    // A repeated call keeps the splash already running, with its elapsed time.
    if (s_SplashScreen == nullptr)
        s_SplashScreen = ZORVA_NEW(XRSplashScreen, kMemVR)();
}

void UpdateSplashScreen(void*)
{
    // Update returns false once the splash has finished. The pointer is cleared with the deletion
    // so that later calls do nothing and GetSplashScreen reports null.
    if (s_SplashScreen != nullptr && !s_SplashScreen->Update())
    {
        ZORVA_DELETE(s_SplashScreen, kMemVR);
        s_SplashScreen = nullptr;
    }
}

bool ControlsPause(void*)
{
    return true;
}

RenderTextureDesc GetEyeTextureDesc(void* userData)
{
    if (RenderTexture* texture = EyeTexture(DisplayOf(userData), 0))
        return texture->GetRenderTextureDesc();
    // Stands in until the frame names a texture that can be found. The words are copied by
    // position, so they depend on the order of the descriptor's fields; the assertion catches a
    // change in size but not a reordering.
    const int32_t words[11] = {256, 256, 1, 1, 8, 2, 2, 2, 0, 0x82, 0};
    RenderTextureDesc desc;
    static_assert(sizeof(words) == sizeof(desc), "the descriptor's eleven words");
    std::memcpy(&desc, words, sizeof(desc));
    return desc;
}

RenderTexture* GetEyeTextureEntry(void* userData, int32_t index)
{
    return EyeTexture(DisplayOf(userData), index);
}

void MirrorToGameView(void* userData)
{
    MirrorToScreen(DisplayOf(userData));
}

float GetRenderScaleEntry(void*)
{
    return s_RenderScale;
}

void SetRenderScaleEntry(void*, float scale)
{
    s_RenderScale = scale;
}

void GetMaxCompositorLayers(void*, int32_t* limits)
{
    if (limits == nullptr)
        return;
    // The caller's array must have room for two values: the layer limit and the textures per
    // layer.
    limits[0] = kXRMaxCompositorLayers;
    // One texture per layer: the frame names one id for each.
    limits[1] = 1;
}

bool SupportsCompositorLayers(void*)
{
    return true;
}

// Replaces the registered layers as a whole. A null array or a negative count registers none, and
// this still raises the change flag. The result is 1 for any input.
intptr_t RegisterCompositorLayers(void* userData, const CompositorLayerRegistration* layers, int32_t count)
{
    // The device reports room for 16; a caller asking for more gets the first 16.
    if (count < 0 || layers == nullptr)
        count = 0;
    if (count > kXRMaxCompositorLayers)
        count = kXRMaxCompositorLayers;
    XRLayerDescription descriptions[kXRMaxCompositorLayers];
    std::memset(descriptions, 0, sizeof(descriptions));
    for (int32_t i = 0; i < count; ++i)
    {
        const CompositorLayerRegistration& request = layers[i];
        // Format index 4 is passed on as 2, index 20 as 1, and any other index as 0.
        descriptions[i].colorFormat = request.colorFormatIndex == 4 ? 2 : request.colorFormatIndex == 20 ? 1 : 0;
        descriptions[i].width = request.width;
        descriptions[i].height = request.height;
    }
    XRFrameHints& hints = DisplayOf(userData).GetMainHints();
    // Only the first count descriptions are overwritten. Later ones keep older contents, so
    // readers have to stop at layerDescriptionCount.
    std::memcpy(hints.layerDescriptions, descriptions, sizeof(XRLayerDescription) * size_t(count));
    hints.layerCount = count;
    hints.layerDescriptionCount = count;
    hints.changeFlags |= kXRHintLayersRegistered;
    return 1;
}

void UpdateCompositorLayer(void* userData, int32_t index, const CompositorLayerUpdate* layer)
{
    // Updates outside the layer range or without a record are dropped silently, leaving the slot's
    // last update in place.
    if (index < 0 || index >= kXRMaxCompositorLayers || layer == nullptr)
        return;
    // The copy takes one run of bytes starting at position, so position, scale and rotation must
    // stay adjacent and in this order in the record.
    XRLayerUpdate& update = DisplayOf(userData).GetMainHints().layerUpdates[index];
    // Position, scale and rotation as they lie in the record.
    std::memcpy(update.data, reinterpret_cast<const uint8_t*>(layer) + offsetof(CompositorLayerUpdate, position),
                sizeof(update.data));
    update.flag = layer->layerValue != 0 ? 1 : 0;
    update.value = layer->layerFlag;
}

RenderTexture* GetCompositorLayerTexture(void* userData, int32_t index)
{
    if (index < 0 || index >= kXRMaxCompositorLayers)
        return nullptr;
    XRDisplaySubsystem& display = DisplayOf(userData);
    // The id is read from the current frame on each call, so the texture can change from frame to
    // frame.
    return display.GetTextureManager().FindTexture(uint32_t(display.GetCurrentFrame().layerTextureIds[index]));
}

bool GetGpuLastFrameTime(void* userData, float* seconds)
{
    if (seconds == nullptr)
        return false;
    return XRStats::Get().TryGetStatValue(DisplayOf(userData).GetHandle(), core::string("gpuLastFrameTime"), *seconds);
}

// Statistics are looked up as floats, so a count is cut to a whole number: 3.9 gives 3. A missing
// statistic sets the count to 0 and returns false; a null count still tells whether the statistic
// exists.
bool CountStat(void* userData, const char* name, int32_t* count)
{
    float value = 0.0f;
    const bool found = XRStats::Get().TryGetStatValue(DisplayOf(userData).GetHandle(), core::string(name), value);
    if (count != nullptr)
        *count = found ? int32_t(value) : 0;
    return found;
}

bool GetDroppedFrameCount(void* userData, int32_t* count)
{
    return CountStat(userData, "droppedFrameCount", count);
}

bool GetFramePresentCount(void* userData, int32_t* count)
{
    return CountStat(userData, "framePresentCount", count);
}

// Gives 0 when no pass has more than one view, 1 when one has but no view uses an array slice
// above the first, and 2 when both hold. Slices without a multi-view pass (flags 0x100) still give
// 0.
int32_t GetStereoRenderingPath(void* userData)
{
    const uint32_t flags = StereoLayoutFlags(FrameOf(userData));
    if ((flags & 1u) == 0)
        return 0;
    return (flags & 0x100u) != 0 ? 2 : 1;
}

void RunHintsUpdate(const void* display)
{
    // The callback list hands its user data back as const. The display was registered as a mutable
    // object, so casting the const away is valid.
    UpdateXRDisplayHints(*static_cast<XRDisplaySubsystem*>(const_cast<void*>(display)));
}

// The entry that answers an operation, typed by the operation's slot.
template <int32_t Slot>
void Set(IVRDeviceShim& shim, typename VRDeviceShimOperation<Slot>::Function function, XRDisplaySubsystem& display)
{
    // The slot is a template argument, so a function whose signature does not fit the operation
    // fails to compile. The slot number is also translated to the shim's own entry number, which
    // is what ResetEntry takes on removal.
    shim.SetEntry(VRDeviceShimEntryOfOperation(Slot), MakeVRDeviceShimEntry<Slot>(function, &display));
}
} // namespace

namespace vrdevice_to_xrdisplay
{
// Bit 0 is set when a pass has several views, and 0x100 when a view draws to a slice other than 0.
// One pass with two views on slices 0 and 1 gives 0x101; two single-view passes on those slices
// give 0x100.
uint32_t StereoLayoutFlags(const XRFrameDescription& frame)
{
    uint32_t flags = 0;
    for (int32_t p = 0; p < PassCount(frame); ++p)
    {
        const XRPassDescription& pass = frame.passes[p];
        if (pass.renderParamsCount > 1)
            flags |= 1u;
        // The view count is limited to the views array's size before it is used as a loop bound.
        const int32_t views = pass.renderParamsCount < 0 ? 0 : std::min(pass.renderParamsCount, kXRMaxViewsPerPass);
        for (int32_t v = 0; v < views; ++v)
            if (pass.views[v].textureArraySlice != 0)
                flags |= 0x100u;
    }
    return flags;
}

// Finds an eye in either layout: with several views per pass, eye 1 is view 1 of pass 0; otherwise
// it is view 0 of pass 1. Other indices are clamped to a valid pass, so a view always comes back.
// The reference points into the frame and must not outlive it.
const XRViewParams& EyeView(const XRFrameDescription& frame, int32_t eye)
{
    if ((eye == 0 || eye == 1) && (StereoLayoutFlags(frame) & 1u) != 0)
        return frame.passes[0].views[eye];
    return frame.passes[ClampEye(eye)].views[0];
}

Rectf ViewportOf(const XRViewParams& view)
{
    const float* r = view.viewport;
    // A width or height near zero, as in a description left zeroed, means the whole texture. This
    // also keeps zero sizes out of the aspect division in MirrorToScreen.
    if (r[2] <= 1e-5f || r[3] <= 1e-5f)
        return Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    return Rectf(r[0], r[1], r[2], r[3]);
}

// Chooses the pass by the same rule as EyeView, so a view and its texture belong together. An
// index out of range yields null here instead of being clamped.
RenderTexture* EyeTexture(XRDisplaySubsystem& display, int32_t index)
{
    const XRFrameDescription& frame = display.GetCurrentFrame();
    const int32_t pass = (index == 0 || index == 1) && (StereoLayoutFlags(frame) & 1u) != 0 ? 0 : index;
    if (pass < 0 || pass >= kXRMaxRenderPasses)
        return nullptr;
    return display.GetTextureManager().FindTexture(uint32_t(frame.passes[pass].textureId));
}

bool UsesSinglePassStereo(XRDisplaySubsystem& display)
{
    // Either the display's status or the provider's capabilities can rule single pass out, even
    // when the passes share one culling view.
    if (display.GetStatus().singlePassBlocked != 0 || display.GetMainResult().capabilities.singlePassUnsupported != 0)
        return false;
    return PassesShareCulling(display.GetCurrentFrame());
}

// Builds a world pose from the eye pose and inverts it. The camera's own local transform is left
// out, because the tracked pose takes its place; only its parents are applied.
Matrix4x4f ViewMatrixOf(XRDisplaySubsystem& display, Camera* camera, const Pose& pose)
{
    Vector3f position = pose.position;
    Quaternionf rotation = pose.rotation;
    // Poses of a non-legacy provider are relative to the centre eye and are first placed in
    // tracking space. A legacy provider's pose skips this step, or the head pose would be applied
    // twice.
    if (!display.legacyProvider)
    {
        XRInputTrackingFacade& tracking = XRInputTrackingFacade::Get();
        const Vector3f centre = tracking.GetLocalPosition(kXRNodeCenterEye);
        const Quaternionf centreRotation = tracking.GetLocalRotation(kXRNodeCenterEye);
        position = centre + RotateVectorByQuat(centreRotation, position);
        rotation = NormalizedOrIdentity(centreRotation * rotation);
    }
    GameObject* go = camera != nullptr ? camera->GetGameObjectPtr() : nullptr;
    Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    // Walks from the nearest parent up to the root, applying scale, then rotation, then
    // translation at each level. For x = 0.1, a parent scaled by 2 and placed at x = 1 gives 1 +
    // 0.2 = 1.2. Scale moves the position only and never enters the rotation, so the view matrix
    // itself stays unscaled.
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        const Vector3f scale = parent->GetLocalScale();
        const Quaternionf parentRotation = parent->GetLocalRotation();
        position = parent->GetLocalPosition() +
                   RotateVectorByQuat(parentRotation,
                                      Vector3f(position.x * scale.x, position.y * scale.y, position.z * scale.z));
        rotation = parentRotation * rotation;
    }
    Matrix4x4f view;
    view.SetTRInverse(position, NormalizedOrIdentity(rotation));
    // View space looks along negative z while transforms face positive z, so the third row is
    // negated: a point 5 in front of the eye ends at z = -5.
    for (int column = 0; column < 4; ++column)
        view.Get(2, column) = -view.Get(2, column);
    return view;
}

// Fills the screen with the left eye's view without stretching it, by cropping the source
// rectangle to the screen's shape.
void MirrorToScreen(XRDisplaySubsystem& display)
{
    RenderTexture* texture = EyeTexture(display, 0);
    if (texture == nullptr || texture->GetHeight() == 0)
        return;
    const Rectf viewport = ViewportOf(display.GetCurrentFrame().passes[0].views[0]);
    // With no screen manager, or a screen of zero height, the screen counts as square.
    float screenWidth = 1.0f, screenHeight = 1.0f;
    if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && screen->GetHeight() > 0)
    {
        screenWidth = float(screen->GetWidth());
        screenHeight = float(screen->GetHeight());
    }
    // The view's shape relative to the screen's. A square view on a 2000 x 1000 screen gives 1 / 2
    // = 0.5, so half the view's height is kept, starting a quarter of the way in. Above 1 the
    // width is cropped instead.
    const float aspect = (float(texture->GetWidth()) * viewport.width) /
                         (float(texture->GetHeight()) * viewport.height) / (screenWidth / screenHeight);
    float width = viewport.width, height = viewport.height;
    if (aspect > 1.0f)
        width = viewport.width / aspect;
    else
        height = viewport.height * aspect;
    // The fitted rectangle keeps the centre of the view's.
    const float x = viewport.x + (viewport.width - width) * 0.5f;
    const float y = viewport.y + (viewport.height - height) * 0.5f;
    // An array texture cannot be sampled as a plain 2D one, so it needs the material that reads a
    // slice.
    const bool array = texture->GetDimension() == kTexDim2DArray;
    ImageFilters::BlitRect(texture, Vector2f(x, y), Vector2f(x + width, y + height), nullptr, Vector2f(0.0f, 0.0f),
                           Vector2f(1.0f, 1.0f),
                           array ? ImageFilters::kBlitMaterialTexArraySlice : ImageFilters::kBlitMaterialCopy, 0, 0);
}

float GetRenderViewportScale()
{
    return s_RenderViewportScale;
}

float GetRenderScale()
{
    return s_RenderScale;
}

// The pointer is only lent: the next UpdateSplashScreen or the removal of the display may delete
// the object.
XRSplashScreen* GetSplashScreen()
{
    return s_SplashScreen;
}
} // namespace vrdevice_to_xrdisplay

// Builds the new values aside, compares them with the display's current hints to raise change
// flags, and then copies them over. Flags are only added here, so they build up across calls until
// they are cleared elsewhere.
void UpdateXRDisplayHints(XRDisplaySubsystem& display)
{
    XRFrameHints head;
    // Only the head part is cleared, and only that part may be read from this local. Clip planes
    // stay 0 without a main camera, and the colour and buffer settings stay 0 without player
    // settings.
    std::memset(&head, 0, kXRFrameHintsHeadSize);
    const XRSubsystemManager* manager = XRSubsystemManager::GetIfExists();
    head.singlePassHint = manager != nullptr && manager->HasDisplays() && UsesSinglePassStereo(display) ? 1 : 0;
    head.viewport[0] = head.viewport[1] = 0.0f;
    head.viewport[2] = head.viewport[3] = s_RenderViewportScale;
    head.renderScale = s_RenderScale;
    if (Camera* camera = FindMainCamera())
    {
        head.nearPlane = camera->GetNear();
        head.farPlane = camera->GetFar();
    }
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        head.linearColorSpace = settings->GetColorSpace() == 1 ? 1 : 0;
        head.no32BitDisplayBuffer = settings->use32BitDisplayBuffer ? 0 : 1;
    }
    XRFrameHints& hints = display.GetMainHints();
    // The comparisons have to come before the copy below, which overwrites the old values they
    // need.
    if (head.singlePassHint != hints.singlePassHint)
        hints.changeFlags |= kXRHintSinglePassChanged;
    // A viewport scale going from 1 to 0.9 raises the flag. A change within the tolerance raises
    // none but is still copied.
    if (!NearlyEqual4(head.viewport, hints.viewport, 1e-4f))
        hints.changeFlags |= kXRHintViewportChanged;
    if (std::fabs(head.renderScale - hints.renderScale) > 1e-6f)
        hints.changeFlags |= kXRHintRenderScaleChanged;
    // Copies the head alone, so the layer data and change flags gathered elsewhere survive only as
    // long as they lie behind it in the structure.
    std::memcpy(&hints, &head, kXRFrameHintsHeadSize);
}

// Each entry set here also has to be listed in kVRDeviceToXRDisplayEntries, or it would go on
// pointing at the display after removal.
void InstallVRDeviceToXRDisplay(XRDisplaySubsystem& display)
{
    XRModuleCallbacks::Get().frameStarted.Register(&RunHintsUpdate, &display);
    IVRDeviceShim& shim = GetIVRDeviceShim();
    Set<24>(shim, &SetupCameraForEye, display);
    // Both texture operations share one function and so return the same texture for the same
    // index.
    Set<75>(shim, &GetEyeTextureEntry, display);
    Set<76>(shim, &GetEyeTextureEntry, display);
    Set<51>(shim, &UsesSinglePassStereoEntry, display);
    Set<97>(shim, &GetMaxCompositorLayers, display);
    Set<98>(shim, &SupportsCompositorLayers, display);
    Set<99>(shim, &RegisterCompositorLayers, display);
    Set<100>(shim, &UpdateCompositorLayer, display);
    Set<101>(shim, &GetCompositorLayerTexture, display);
    Set<108>(shim, &AnswerTrue, display);
    Set<3>(shim, &AnswerTrue, display);
    Set<29>(shim, &HasEyeTextures, display);
    Set<30>(shim, &GetEyeViewMatrix, display);
    Set<31>(shim, &GetEyeProjectionMatrix, display);
    Set<39>(shim, &GetEyeTextureAspect, display);
    Set<32>(shim, &GetCullingParameters, display);
    Set<49>(shim, &GetEyeTextureWidth, display);
    Set<50>(shim, &GetEyeTextureHeight, display);
    Set<77>(shim, &MirrorToGameView, display);
    Set<74>(shim, &GetEyeTextureDesc, display);
    Set<57>(shim, &GetEyePosition, display);
    Set<58>(shim, &GetEyeRotation, display);
    Set<33>(shim, &DevicePresents, display);
    Set<64>(shim, &ControlsPause, display);
    Set<27>(shim, &HasExtraRenderPasses, display);
    Set<28>(shim, &NeedsPerEyeCulling, display);
    Set<127>(shim, &GetStereoRenderingPath, display);
    Set<60>(shim, &ShouldShowSplashScreen, display);
    Set<61>(shim, &CreateSplashScreen, display);
    Set<62>(shim, &UpdateSplashScreen, display);
    Set<118>(shim, &GetGpuLastFrameTime, display);
    Set<119>(shim, &GetDroppedFrameCount, display);
    Set<120>(shim, &GetFramePresentCount, display);
    Set<34>(shim, &SkipEnginePresent, display);
    Set<42>(shim, &GetRenderViewportScaleEntry, display);
    Set<43>(shim, &SetRenderViewportScaleEntry, display);
    Set<86>(shim, &GetRenderScaleEntry, display);
    Set<87>(shim, &SetRenderScaleEntry, display);
    Set<54>(shim, &GetEyeViewport, display);
    // Called once after all the entries are set, so the shim takes up the complete set together.
    shim.Update();
    // Fills the hints at once, so they hold real values before the first frame start.
    UpdateXRDisplayHints(display);
}

// Undoes the installation: the callback goes first, then the entries, and the shim is updated once
// they are all reset.
void RemoveVRDeviceToXRDisplay(XRDisplaySubsystem& display)
{
    XRModuleCallbacks::Get().frameStarted.Unregister(&RunHintsUpdate, &display);
    IVRDeviceShim& shim = GetIVRDeviceShim();
    for (int32_t entry : kVRDeviceToXRDisplayEntries)
        shim.ResetEntry(entry);
    shim.Update();
    // A splash can still be showing if the display goes away during a load. No entry would update
    // it any more, so it is deleted here.
    if (s_SplashScreen != nullptr)
    {
        ZORVA_DELETE(s_SplashScreen, kMemVR);
        s_SplashScreen = nullptr;
    }
}
