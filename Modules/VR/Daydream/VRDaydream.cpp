/*
 * Connects the engine's VR device layer to the Daydream library through a function table that
 * Initialize loads. The device block receives plain callbacks, which forward to one shared
 * integration object for poses, projections, distortion and swap chain work. Main-thread events
 * write m_Params and copy it to m_Snapshot, which the render-thread events read. Those events own
 * the swap chain state in m_Swap, and its sizes, fields of view and frame index flow back into the
 * block on the next waited-for-GPU event. m_Lock guards this exchange, and the private helpers
 * expect their caller to hold it.
 */
#include "Modules/VR/Daydream/VRDaydream.h"

#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceBlock.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/VR/VRSplashScreen.h"
#include "Modules/XR/Subsystems/Input/XRInputInterface.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr uint32_t kXRDisplayCapability = 2;
constexpr uint32_t kColorAttachment0 = 0x8CE0;
// Nanoseconds added to the library's clock before a pose is asked for: 50 ms ahead for the pose
// taken on the update event, 33 ms ahead for the one RenderPose takes for the frame to be
// rendered.
constexpr uint64_t kHeadPosePrediction = 50000000ull;
constexpr uint64_t kRenderPosePrediction = 33000000ull;
constexpr int32_t kDaydreamDepthStencilNone = 255;
constexpr int32_t kDaydreamMultiviewFeature = 1;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// The one integration, created by InitializeCardboard and deleted by FreeIntegration after a
// failed start or on the shutdown event. It is null outside that span, so the callbacks that use
// it test it first.
DaydreamIntegration* s_Integration = nullptr;

float SquaredLength(const Vector2f& v)
{
    return v.x * v.x + v.y * v.y;
}
// Before an initialise the codes 'DHMD', 'DRMR' and 'DRML'.
DaydreamDeviceIds s_DeviceIds = {0x44484D44u, 0x44524D52u, 0x44524D4Cu};

// With no real graphics device yet the answer is false, and the swap chain and surface code that
// asks this then does nothing.
bool IsOpenGLES()
{
    GfxDevice* real = GetUncheckedRealGfxDevice();
    if (real == nullptr)
        return false;
    const GfxDeviceRenderer renderer = real->GetRenderer();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x;
}

// Library matrix to engine matrix: the z row and column negated (their crossing keeps its sign), and the
// library's rows become the engine's rows.
Matrix4x4f ToEngine(const DaydreamMatrix& m)
{
    Matrix4x4f out;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const bool flip = (row == 2) != (column == 2);
            out.Get(row, column) = flip ? -m.m[row][column] : m.m[row][column];
        }
    return out;
}

// Flips the same entries as ToEngine, so the two undo each other: a z translation of 1.5 becomes
// -1.5 on the way in and 1.5 again on the way out.
DaydreamMatrix FromEngine(const Matrix4x4f& m)
{
    DaydreamMatrix out;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const bool flip = (row == 2) != (column == 2);
            out.m[row][column] = flip ? -m.Get(row, column) : m.Get(row, column);
        }
    return out;
}

DaydreamMatrix Multiply(const DaydreamMatrix& a, const DaydreamMatrix& b)
{
    // The sums accumulate in place, so the result has to start at zero. Translation sits in column
    // 3, and in a * b the transform b is applied first.
    DaydreamMatrix out = {};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                out.m[row][column] += a.m[row][k] * b.m[k][column];
    return out;
}

// The inverse of a rotation and translation.
DaydreamMatrix RigidInverse(const DaydreamMatrix& m)
{
    // Transposing the upper 3x3 inverts it only while it is a pure rotation; scale or shear would
    // give a wrong result. The new translation is the old one turned by the transpose and negated:
    // with rotation rows (0,-1,0), (1,0,0), (0,0,1) and translation (1,2,0) it comes out as
    // (-2,1,0).
    DaydreamMatrix out = {};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out.m[row][column] = m.m[column][row];
    for (int row = 0; row < 3; ++row)
        out.m[row][3] = -(out.m[row][0] * m.m[0][3] + out.m[row][1] * m.m[1][3] + out.m[row][2] * m.m[2][3]);
    out.m[3][3] = 1.0f;
    return out;
}

void WriteName(VRNodeState& record, const char* name)
{
    std::snprintf(record.name, sizeof(record.name), "%s", name);
}

// Reverses the settings' order: 0 gives 2, 1 gives 1 and 2 gives 0. A value outside 0 to 2 gives
// 3.
int32_t DepthFormatKey(int32_t depthFormat)
{
    return depthFormat >= 0 && depthFormat <= 2 ? 2 - depthFormat : 3;
}

// Returns -1 when there are no quality settings. The waited-for-GPU event tests for the settings
// itself, so that a count already known is not replaced by -1.
int32_t CurrentAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : -1;
}

VRSplashScreen* CreateCardboardSplash(VRDevice* device)
{
    VRSplashSettings settings;
    settings.followMode = 0;
    settings.loadAsynchronously = true;
    settings.duration = 4.5f;
    settings.backgroundColor = ColorRGBAf(0.3019608f, 0.3019608f, 0.3019608f, 1.0f);
    settings.quadDistance = 2.0f;
    settings.cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    settings.fadeDuration = 1.5f;
    settings.escapeQuits = true;
    return ZORVA_NEW(VRSplashScreen, kMemVR)(settings, device);
}

void FreeIntegration()
{
    if (s_Integration == nullptr)
        return;
    ZORVA_DELETE(s_Integration, kMemVR);
    s_Integration = nullptr;
}

// The block's callbacks: each reaches the one integration while it exists.
void EventCallback(int32_t code, intptr_t data)
{
    // Codes above the pause event are dropped here and do not reach OnEvent.
    if (s_Integration != nullptr && code <= kVRDeviceEventPauseChanged)
        s_Integration->OnEvent(code, data);
}

void RenderThreadEventCallback(int32_t code, intptr_t data, const PluginRenderHelpers* helpers)
{
    if (s_Integration != nullptr)
        s_Integration->OnRenderThreadEvent(code, data, helpers);
}

void NodeStatesCallback(void* records, uint32_t count)
{
    if (s_Integration != nullptr)
        s_Integration->GetNodeStates(records, count);
}

void DeviceInfoCallback(VRDeviceBlock* block)
{
    if (s_Integration != nullptr)
        s_Integration->RefreshDeviceInfo(block);
}

intptr_t EyeSurfaceCreatedCallback(int32_t eye, int32_t set, void*, int32_t, const VRSurfaceDescription* surface,
                                   void* slot)
{
    return s_Integration != nullptr ? s_Integration->OnEyeSurfaceCreated(eye, set, surface, slot) : 0;
}

bool EyeSurfaceDestroyedCallback(int32_t, int32_t, bool)
{
    // Nothing is freed per surface: the textures handed out by OnEyeSurfaceCreated belong to the
    // library's swap chain and go with it in DestroySwapChain.
    return true;
}

bool EyeProjectionCallback(int32_t eye, Matrix4x4f* out, float nearPlane, float farPlane)
{
    return s_Integration != nullptr && s_Integration->GetEyeProjection(eye, out, nearPlane, farPlane);
}

void DistortionMeshCallback(int32_t eye, int32_t columns, int32_t rows, float* positions, float* textureCoordinates,
                            int32_t* indices)
{
    if (s_Integration != nullptr)
        s_Integration->GetDistortionMesh(eye, columns, rows, positions, textureCoordinates, indices);
}

bool DistortionPollCallback()
{
    return s_Integration != nullptr && s_Integration->PollDistortionChanged();
}

void InputDefinitionCallback(uint32_t localId, IZorvaXRInputDeviceDefinition* definition)
{
    if (s_Integration != nullptr)
        s_Integration->DescribeInputDevice(localId, definition);
}

int32_t HookCCallback()
{
    return 0;
}

void DeviceMatrixCallback(const Matrix4x4f* matrix)
{
    if (s_Integration != nullptr)
        s_Integration->SetDeviceMatrix(matrix);
}

// Start entry of the registered device. An existing integration is reused; otherwise one is
// created in Cardboard mode. On failure the integration is deleted, which leaves the callbacks
// with a null pointer and nothing to do.
bool InitializeCardboard(VRDeviceBlock* block)
{
    if (s_Integration == nullptr)
        s_Integration = ZORVA_NEW(DaydreamIntegration, kMemVR)(block, false);
    // A state kept from an earlier start answers the block of this one.
    s_Integration->SetBlock(block);
    if (s_Integration->Initialize())
        return true;
    // The context can be destroyed only through a loaded table, and both live in the integration,
    // so this has to come before FreeIntegration.
    if (s_Integration->GetTable().loaded != 0)
    {
        void* context = s_Integration->GetContext();
        s_Integration->GetTable().Get<daydream::DestroyContext>(kDaydreamDestroyContext)(&context);
    }
    FreeIntegration();
    return false;
}

bool CardboardPresent()
{
    return true;
}
} // namespace

DaydreamIntegration::DaydreamIntegration(VRDeviceBlock* block, bool daydreamMode)
    : m_Block(block), m_DaydreamMode(daydreamMode)
{
    // A zeroed table reads as not loaded, which is what InitializeCardboard and the shutdown event
    // check before they call into the library.
    std::memset(&m_Table, 0, sizeof(m_Table));
    // Until the library predicts one, the head sits at the origin looking ahead.
    for (int i = 0; i < 4; ++i)
        m_HeadPose.m[i][i] = 1.0f;
}

// Loads the library, creates its context, fills the device block and prepares the first snapshot.
// The block is not written until both the library and the context exist, so a false return leaves
// it as it was. SetBlock or the constructor must have supplied the block beforehand.
bool DaydreamIntegration::Initialize()
{
    // When the XR display is active this class keeps serving poses, projections and device
    // information but leaves the swap chain alone. The flag is read once here and consulted in the
    // event and surface methods.
    m_XRDisplayActive = GetVRPluginInterface().HasDeviceCapabilities(kXRDisplayCapability);
    if (m_XRDisplayActive)
        PrintConsole("[VRDaydream] XR Display Subsystem Active\n");
    if (!ShellLoadVRIntegrationPlugin(ShellVRIntegration::Cardboard, &m_Table, "gvr"))
        return false;

    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // The transition view is a Cardboard option and the video layer a Daydream one, so each is on
    // only in its own mode and only if the player settings exist.
    const bool transitionView =
        !m_DaydreamMode && settings != nullptr && settings->vrSettings.cardboard.enableTransitionView;
    m_VideoLayer = m_DaydreamMode && settings != nullptr && settings->vrSettings.daydream.enableVideoLayer;
    ShellSetVRTransitionViewEnabled(transitionView);
    auto createContext = m_Table.Get<daydream::CreateContext>(kDaydreamCreateContext);
    m_Context = createContext != nullptr ? createContext(nullptr) : nullptr;
    if (m_Context == nullptr)
        return false;

    VRDeviceBlock& block = *m_Block;
    block.mirrorModeLocked = true;
    block.pacesFrames = false;
    block.presentsFrames = m_DaydreamMode;
    block.submitMode = 2;
    block.metalFlushMode = 0;
    block.trackedEyePoses = true;
    block.providesFieldOfView = true;
    block.providesAspectRatio = true;
    block.providesStereoSeparation = true;
    block.updateWhenInactive = true;
    block.renderScaleBias = m_RenderScaleOffsets[m_DaydreamMode ? 0 : 1];
    // The engine gets the raw context pointer, which stays valid until the failed-start path or
    // the shutdown event destroys it.
    block.nativePointer = m_Context;
    block.event = &EventCallback;
    block.renderThreadEvent = &RenderThreadEventCallback;
    block.getNodeStates = &NodeStatesCallback;
    block.refreshDeviceInfo = &DeviceInfoCallback;
    block.eyeSurfaceCreated = &EyeSurfaceCreatedCallback;
    block.eyeSurfaceDestroyed = &EyeSurfaceDestroyedCallback;
    block.eyeProjection = &EyeProjectionCallback;
    block.distortionMesh = &DistortionMeshCallback;
    block.distortionChanged = &DistortionPollCallback;
    block.inputDeviceDefinition = &InputDefinitionCallback;
    block.hookC = &HookCCallback;
    block.deviceMatrix = &DeviceMatrixCallback;
    if (!IsOpenGLES())
        block.mirrorBlitMode = 5;
    const bool color32 = settings == nullptr || settings->use32BitDisplayBuffer;
    if (!m_XRDisplayActive)
    {
        block.supportedLayouts = 1;
        // Three sets is also the limit of m_Swap.framebuffers: OnEyeSurfaceCreated records sets 0
        // to 2 and AcquireFrame searches the same three.
        block.eyeTextureSetCount = m_DaydreamMode ? 3 : 1;
        block.colorFormat = color32 ? 0 : 4;
        block.eyeTextureFlags = 0;
        const int32_t depth = settings == nullptr ? 0
                              : m_DaydreamMode    ? settings->vrSettings.daydream.depthFormat
                                                  : settings->vrSettings.cardboard.depthFormat;
        // Without player settings the depth format counts as 0, which DepthFormatKey turns into 2.
        block.depthFormatKey = uint32_t(DepthFormatKey(depth));
    }
    if (VRDevice* device = GetLegacyVRDevice())
        device->SetSplashScreenFactory(&CreateCardboardSplash);

    // From here on fields shared with the render thread are written, so the lock is held until the
    // method returns.
    Mutex::AutoLock lock(m_Lock);
    m_Params = DaydreamRenderParams();
    m_Params.renderHeadPose = m_HeadPose;
    // The parameters point into this object, so a copy of them is usable only while the
    // integration lives.
    m_Params.table = &m_Table;
    m_Params.context = m_Context;
    m_Params.daydreamMode = m_DaydreamMode;

    // The viewer's fields of view as the library recommends them.
    auto createList = m_Table.Get<daydream::CreateObject>(kDaydreamCreateViewportList);
    auto createViewport = m_Table.Get<daydream::CreateObject>(kDaydreamCreateViewport);
    // A temporary list and viewport are used just to read the angles, so that GetEyeProjection has
    // values before the render thread has created its own viewports. Both are destroyed again
    // here; m_Swap is not touched.
    if (createList != nullptr && createViewport != nullptr)
    {
        void* list = createList(m_Context);
        m_Table.Get<daydream::GetRecommendedViewports>(kDaydreamGetRecommendedViewports)(m_Context, list);
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            void* viewport = createViewport(m_Context);
            m_Table.Get<daydream::ViewportListItem>(kDaydreamGetViewportListItem)(list, eye, viewport);
            m_EyeFov[eye] = m_Table.Get<daydream::GetViewportSourceFov>(kDaydreamGetViewportSourceFov)(viewport);
            m_Table.Get<daydream::DestroyObject>(kDaydreamDestroyViewport)(&viewport);
        }
        m_Table.Get<daydream::DestroyObject>(kDaydreamDestroyViewportList)(&list);
    }

    m_Params.sampleCount = CurrentAntiAliasing();
    m_Params.color32Bit = color32 && !m_XRDisplayActive;
    m_Params.singlePassRequested = settings != nullptr && settings->m_StereoRenderingPath != 0;
    m_Params.xrDisplayActive = m_XRDisplayActive;
    // Publishes a complete first snapshot, so that a render event arriving before the first
    // waited-for-GPU event still finds the sample count, colour depth and single-pass choice.
    TakeSnapshot();

    const char* model = m_Table.Get<daydream::GetViewerText>(kDaydreamGetViewerModel)(m_Context);
    // The id is a hash of the viewer's model name, so the same viewer keeps its id from run to
    // run. The node records carry this id and DescribeInputDevice answers to it, so the block and
    // s_DeviceIds must hold the same value.
    block.deviceId = model != nullptr ? XXH32(model, std::strlen(model), kDaydreamHashSeed) : kDaydreamUnnamedViewerId;
    s_DeviceIds.display = block.deviceId;
    s_DeviceIds.rightController =
        XXH32("Daydream Controller Right", std::strlen("Daydream Controller Right"), kDaydreamHashSeed);
    s_DeviceIds.leftController =
        XXH32("Daydream Controller Left", std::strlen("Daydream Controller Left"), kDaydreamHashSeed);
    return true;
}

// Copies the parameters being edited to the set that render-thread code reads. The caller holds
// m_Lock, so a reader sees either the old set or the new one and no mixture.
void DaydreamIntegration::TakeSnapshot()
{
    m_Snapshot = m_Params;
}

// Predicts the head pose for the coming frame and stores it twice: in the parameters, from where
// SubmitPendingFrame passes it on with the frame, and in m_HeadPose, from where GetNodeStates
// places the eyes. Camera and submitted pose agree for that reason. The caller holds m_Lock.
void DaydreamIntegration::RenderPose()
{
    const uint64_t now = m_Table.Get<daydream::GetTimeNanoseconds>(kDaydreamGetTimeNanoseconds)();
    m_Params.predictionTime = now + kRenderPosePrediction;
    const DaydreamMatrix predicted =
        m_Table.Get<daydream::GetHeadPoseAtTime>(kDaydreamGetHeadPoseAtTime)(m_Context, m_Params.predictionTime);
    m_Params.renderHeadPose =
        m_Table.Get<daydream::AdjustHeadPose>(kDaydreamAdjustHeadPose)(m_Context, predicted, 1.0f);
    m_HeadPose = m_Params.renderHeadPose;
}

// Handles the engine's device events. The shutdown event deletes this object, so no member may be
// used after that case.
void DaydreamIntegration::OnEvent(int32_t code, intptr_t data)
{
    switch (code)
    {
    case kVRDeviceEventUpdate:
    {
        Mutex::AutoLock lock(m_Lock);
        const uint64_t now = m_Table.Get<daydream::GetTimeNanoseconds>(kDaydreamGetTimeNanoseconds)();
        const DaydreamMatrix predicted =
            m_Table.Get<daydream::GetHeadPoseAtTime>(kDaydreamGetHeadPoseAtTime)(m_Context, now + kHeadPosePrediction);
        m_HeadPose = m_Table.Get<daydream::AdjustHeadPose>(kDaydreamAdjustHeadPose)(m_Context, predicted, 1.0f);
        break;
    }
    // Frame hand-over between the threads: new parameters go out in the snapshot, and the results
    // the render thread left in m_Swap come in to the block.
    case kVRDeviceEventWaitedForGPU:
    {
        bool recreate = false;
        {
            Mutex::AutoLock lock(m_Lock);
            if (GetQualitySettingsPtr() != nullptr)
                m_Params.sampleCount = CurrentAntiAliasing();
            RenderPose();
            m_Params.videoLayer = m_VideoLayer;
            m_Params.xrDisplayActive = m_XRDisplayActive;
            TakeSnapshot();
            // Cleared only after the snapshot has been taken. The snapshot therefore carries the
            // flag for one frame, in which BeginFrame applies the new scale, and the next snapshot
            // drops it unless another scale event arrives.
            m_Params.viewportScaleChanged = false;
            if (!m_XRDisplayActive)
            {
                // The render thread found these values in RefreshViewports, CheckRecommendedSize
                // and AcquireFrame. Copying them here, under the lock, keeps projection, texture
                // size and set index steady between two of these events.
                m_EyeFov[0] = m_Swap.eyeFov[0];
                m_EyeFov[1] = m_Swap.eyeFov[1];
                m_Block->eyeTextureWidth = uint32_t(std::max(0, m_Swap.eyeWidth));
                m_Block->eyeTextureHeight = uint32_t(std::max(0, m_Swap.eyeHeight));
                m_Block->frameIndex = uint32_t(m_Swap.setIndex);
                if (m_Swap.multiview)
                {
                    // Or-ed in so that bits already set survive: supportedLayouts starts as 1 in
                    // Initialize and becomes 5. Repeating this each frame changes nothing further.
                    m_Block->eyeTextureFlags |= 2u;
                    m_Block->supportedLayouts |= 4u;
                }
                recreate = m_Swap.sizeChanged;
            }
            m_Swap.sizeChanged = false;
        }
        // Requested after the inner scope has released m_Lock, because new eye textures lead to
        // OnEyeSurfaceCreated, which takes the same lock.
        if (recreate)
            GetVRPluginInterface().RequestEyeTextureRecreation();
        break;
    }
    case kVRDeviceEventRenderViewportScale:
    {
        Mutex::AutoLock lock(m_Lock);
        // The scale travels as the bit pattern of a float in the low 32 bits of data, so it is
        // copied bit by bit and not converted: 0x3F400000 arrives as 0.75.
        const uint32_t bits = uint32_t(uintptr_t(data));
        std::memcpy(&m_Params.viewportScale, &bits, sizeof(float));
        m_Params.viewportScaleChanged = true;
        break;
    }
    case kVRDeviceEventStartedRendering:
        ShellNotifyVREnabledStatusChanged(true);
        break;
    case kVRDeviceEventStoppedRendering:
        ShellNotifyVREnabledStatusChanged(false);
        break;
    case kVRDeviceEventRecenter:
        m_Table.Get<daydream::ContextCall>(kDaydreamRecenterTracking)(m_Context);
        break;
    case kVRDeviceEventShutdown:
        // The table and the context pointer are members of this object, so the context goes first
        // and the object after it.
        if (m_Table.loaded != 0)
            m_Table.Get<daydream::DestroyContext>(kDaydreamDestroyContext)(&m_Context);
        // Frees this object.
        FreeIntegration();
        break;
    case kVRDeviceEventPauseChanged:
        // Zero means the application resumed. The flag makes the next PollDistortionChanged report
        // a change, since the viewer may have been swapped during the pause.
        if (data == 0)
            m_Resumed = true;
        break;
    default:
        break;
    }
}

// Creates only what is missing, so it can be called before every use. The viewport objects are
// then reused until ReleaseSwapChain destroys them and sets the pointers back to null.
void DaydreamIntegration::EnsureViewports()
{
    if (m_Swap.viewportList == nullptr)
        m_Swap.viewportList = m_Table.Get<daydream::CreateObject>(kDaydreamCreateViewportList)(m_Context);
    for (void*& viewport : m_Swap.viewports)
        if (viewport == nullptr)
            viewport = m_Table.Get<daydream::CreateObject>(kDaydreamCreateViewport)(m_Context);
}

// Reloads the library's recommended viewports and ties each eye to its part of the swap chain. The
// recommended values replace the source rectangles, so a viewport scale has to be applied again
// afterwards. Does nothing until EnsureViewports has made the list.
void DaydreamIntegration::RefreshViewports()
{
    if (m_Swap.viewportList == nullptr)
        return;
    m_Table.Get<daydream::GetRecommendedViewports>(kDaydreamGetRecommendedViewports)(m_Context, m_Swap.viewportList);
    const bool gles = IsOpenGLES();
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        void* viewport = m_Swap.viewports[eye];
        m_Table.Get<daydream::ViewportListItem>(kDaydreamGetViewportListItem)(m_Swap.viewportList, eye, viewport);
        m_Swap.eyeFov[eye] = m_Table.Get<daydream::GetViewportSourceFov>(kDaydreamGetViewportSourceFov)(viewport);
        auto setBuffer = m_Table.Get<daydream::SetViewportInt>(kDaydreamSetViewportSourceBuffer);
        // With multiview the chain has a single buffer with one layer per eye, so both eyes name
        // buffer 0 and differ by layer. Without it each eye has a buffer of its own. This must
        // match the buffer count chosen in CreateSwapChain.
        if (gles && m_Swap.multiview)
        {
            setBuffer(viewport, 0);
            m_Table.Get<daydream::SetViewportInt>(kDaydreamSetViewportSourceLayer)(viewport, eye);
        }
        else
            setBuffer(viewport, eye);
        // The viewport is a working copy of the list entry, so the edits above take effect only
        // once it is written back.
        m_Table.Get<daydream::ViewportListItem>(kDaydreamSetViewportListItem)(m_Swap.viewportList, eye, viewport);
    }
}

// Limits each eye to the lower-left part of its buffer: a scale of 0.75 uses 0 to 0.75 on both
// axes. Resolution changes this way without rebuilding the swap chain. The scale comes from the
// snapshot, not from m_Params.
void DaydreamIntegration::ApplyViewportScale()
{
    if (m_Swap.viewportList == nullptr)
        return;
    const float s = m_Snapshot.viewportScale;
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        void* viewport = m_Swap.viewports[eye];
        m_Table.Get<daydream::ViewportListItem>(kDaydreamGetViewportListItem)(m_Swap.viewportList, eye, viewport);
        m_Table.Get<daydream::SetViewportSourceRect>(kDaydreamSetViewportSourceRect)(viewport, 0.0f, s, 0.0f, s);
        m_Table.Get<daydream::ViewportListItem>(kDaydreamSetViewportListItem)(m_Swap.viewportList, eye, viewport);
    }
}

// Compares the library's recommended size with the last one seen and, if it differs, notes the new
// eye size and refreshes the viewports. It does not resize the chain itself; sizeChanged makes the
// next waited-for-GPU event request new eye textures.
void DaydreamIntegration::CheckRecommendedSize()
{
    const uint64_t size = m_Table.Get<daydream::GetRecommendedSize>(kDaydreamGetRecommendedSize)(m_Context);
    // Width is in the low half and height in the high half: 0x000005A000000A00 is 2560 by 1440.
    // The width covers both eyes side by side, so each eye gets 1280 by 1440.
    const int32_t width = int32_t(uint32_t(size & 0xFFFFFFFFu));
    const int32_t height = int32_t(uint32_t(size >> 32));
    if (width == m_Swap.lastWidth && height == m_Swap.lastHeight)
        return;
    m_Swap.eyeWidth = width / 2;
    m_Swap.eyeHeight = height;
    m_Swap.sizeChanged = true;
    EnsureViewports();
    RefreshViewports();
    m_Swap.lastWidth = width;
    m_Swap.lastHeight = height;
}

// Hands the held frame to the library with the viewports and the snapshot's head pose. The pointer
// is cleared so that the frame cannot be submitted twice and AcquireFrame knows to fetch another.
// Without a held frame this does nothing.
void DaydreamIntegration::SubmitPendingFrame()
{
    if (m_Swap.frame == nullptr)
        return;
    m_Table.Get<daydream::SubmitFrame>(kDaydreamSubmitFrame)(&m_Swap.frame, m_Swap.viewportList,
                                                             m_Snapshot.renderHeadPose);
    m_Swap.frame = nullptr;
}

void DaydreamIntegration::DestroySwapChain()
{
    if (m_Swap.swapChain == nullptr)
        return;
    // A frame still held belongs to the chain that goes.
    SubmitPendingFrame();
    m_Table.Get<daydream::DestroyObject>(kDaydreamDestroySwapChain)(&m_Swap.swapChain);
    m_Swap.swapChain = nullptr;
}

// Frees the viewports and their list along with the chain. The chain goes first because a frame
// still held is submitted with that list.
void DaydreamIntegration::ReleaseSwapChain()
{
    if (m_Swap.swapChain == nullptr)
        return;
    DestroySwapChain();
    for (void*& viewport : m_Swap.viewports)
        if (viewport != nullptr)
        {
            m_Table.Get<daydream::DestroyObject>(kDaydreamDestroyViewport)(&viewport);
            viewport = nullptr;
        }
    if (m_Swap.viewportList != nullptr)
    {
        m_Table.Get<daydream::DestroyObject>(kDaydreamDestroyViewportList)(&m_Swap.viewportList);
        m_Swap.viewportList = nullptr;
    }
}

// Rebuilds the swap chain for the given size per eye. Callers hold m_Lock and run where the
// graphics context is current. It leaves everything untouched on a renderer other than OpenGL ES
// or while the XR display is active, so m_Swap.swapChain can still be null afterwards.
void DaydreamIntegration::CreateSwapChain(int32_t width, int32_t height, int32_t samples)
{
    if (!IsOpenGLES() || m_XRDisplayActive)
        return;
    // A new sample count discards the viewports too. With an unchanged count only the chain is
    // replaced, by the DestroySwapChain call below, which returns at once if the chain is already
    // gone.
    if (samples != m_Swap.sampleCount)
        ReleaseSwapChain();
    m_Swap.sampleCount = samples;
    DestroySwapChain();
    const int32_t count = m_Swap.multiview ? 1 : 2;
    void* specs[2] = {nullptr, nullptr};
    for (int32_t i = 0; i < count; ++i)
    {
        specs[i] = m_Table.Get<daydream::CreateObject>(kDaydreamCreateBufferSpec)(m_Context);
        m_Table.Get<daydream::SetBufferSpecSize>(kDaydreamSetBufferSpecSize)(specs[i], DaydreamSize{width, height});
        m_Table.Get<daydream::SetBufferSpecInt>(kDaydreamSetBufferSpecSamples)(specs[i], samples);
        m_Table.Get<daydream::SetBufferSpecInt>(kDaydreamSetBufferSpecColorFormat)(specs[i],
                                                                                   m_Snapshot.color32Bit ? 0 : 1);
        // The chain carries colour only; the library is asked for no depth or stencil buffer.
        m_Table.Get<daydream::SetBufferSpecInt>(kDaydreamSetBufferSpecDepthStencilFormat)(specs[i],
                                                                                          kDaydreamDepthStencilNone);
        if (m_Swap.multiview)
            m_Table.Get<daydream::SetBufferSpecInt>(kDaydreamSetBufferSpecLayers)(specs[i], 2);
    }
    m_Swap.swapChain = m_Table.Get<daydream::CreateSwapChain>(kDaydreamCreateSwapChain)(m_Context, specs, count);
    // The specifications are needed only while the chain is being created.
    for (int32_t i = 0; i < count; ++i)
        m_Table.Get<daydream::DestroyObject>(kDaydreamDestroyBufferSpec)(&specs[i]);
    // The order matters: the viewports must exist before they are refreshed, and the refresh
    // overwrites the source rectangles, so the scale comes last.
    EnsureViewports();
    RefreshViewports();
    ApplyViewportScale();
}

// Makes sure a frame is held, keeping one already there. With matchSet it also works out which eye
// texture set the engine must render to next. The frame can still be null on return, so callers
// test it.
void DaydreamIntegration::AcquireFrame(bool matchSet)
{
    if (m_Swap.swapChain == nullptr)
        return;
    if (m_Swap.frame == nullptr)
    {
        auto acquire = m_Table.Get<daydream::AcquireFrame>(kDaydreamAcquireFrame);
        // The library returns null while its buffers are all in use, so the call is repeated with
        // short sleeps. After kDaydreamAcquireAttempts tries it gives up, which stops a stalled
        // compositor from blocking the render thread for good.
        for (int attempt = 0; attempt < kDaydreamAcquireAttempts; ++attempt)
        {
            m_Swap.frame = acquire(m_Swap.swapChain);
            if (m_Swap.frame != nullptr)
                break;
            Thread::Sleep(0.01);
        }
    }
    if (!matchSet || m_Swap.frame == nullptr)
        return;
    const int32_t framebuffer =
        m_Table.Get<daydream::GetFrameFramebuffer>(kDaydreamGetFrameFramebuffer)(m_Swap.frame, 0);
    m_Table.Get<daydream::ReleaseFrameBinding>(kDaydreamReleaseFrameBinding)(m_Swap.frame);
    // The library decides the order in which buffers come back. The framebuffer name is looked up
    // among those OnEyeSurfaceCreated recorded: if it equals framebuffers[2], set 2 is next. The
    // waited-for-GPU event passes the index to the block. With no match the old index stays.
    for (int32_t set = 0; set < 3; ++set)
        if (m_Swap.framebuffers[set] == framebuffer)
        {
            m_Swap.setIndex = set;
            break;
        }
}

// Runs the library's graphics work for the engine's render-thread events, with m_Lock held
// throughout. Work that may touch graphics state stands between before and after, which let the
// engine save and restore its own; missing helpers are skipped.
void DaydreamIntegration::OnRenderThreadEvent(int32_t code, intptr_t data, const PluginRenderHelpers* helpers)
{
    Mutex::AutoLock lock(m_Lock);
    const auto before = [helpers]
    {
        if (helpers != nullptr && helpers->beforePluginRender != nullptr)
            helpers->beforePluginRender();
    };
    const auto after = [helpers]
    {
        if (helpers != nullptr && helpers->afterPluginRender != nullptr)
            helpers->afterPluginRender();
    };
    // Treated ahead of the XR display check because tracking has to pause and resume whoever owns
    // the display.
    if (code == kVRRenderThreadEventPauseChanged)
    {
        before();
        m_Swap.paused = data == 1;
        if (data == 1)
            m_Table.Get<daydream::ContextCall>(kDaydreamPauseTracking)(m_Context);
        else
        {
            m_Table.Get<daydream::ContextCall>(kDaydreamResumeTracking)(m_Context);
            // The viewer may have changed during the pause, and with it the recommended size.
            if (!m_XRDisplayActive)
                CheckRecommendedSize();
            m_Table.Get<daydream::ContextCall>(kDaydreamRefreshAfterResume)(m_Context);
        }
        after();
        return;
    }
    if (m_XRDisplayActive)
        return;
    switch (code)
    {
    case kVRRenderThreadEventBeginFrame:
        // The viewports are refreshed in each frame while the video layer is on, otherwise only in
        // the frame whose snapshot carries a new scale.
        if (!m_Swap.paused && (m_Snapshot.videoLayer || m_Snapshot.viewportScaleChanged))
        {
            RefreshViewports();
            ApplyViewportScale();
        }
        break;
    case kVRRenderThreadEventFrameSubmitted:
        if (m_Swap.paused)
            break;
        before();
        // The finished frame must be submitted first, because AcquireFrame keeps a frame that is
        // still held. It then fetches the next one and finds its texture set.
        SubmitPendingFrame();
        AcquireFrame(true);
        CheckRecommendedSize();
        after();
        break;
    case kVRRenderThreadEventStartRendering:
        before();
        // Done once per integration; stopping and starting again skips it. Multiview is settled
        // here, before the first chain, since both CreateSwapChain and RefreshViewports depend on
        // it. It needs the player's single-pass choice as well as the library's support.
        if (IsOpenGLES() && !m_Swap.graphicsInitialized)
        {
            m_Table.Get<daydream::ContextCall>(kDaydreamInitializeGraphics)(m_Context);
            if (m_Snapshot.singlePassRequested)
                m_Swap.multiview = m_Table.Get<daydream::IsFeatureSupported>(kDaydreamIsFeatureSupported)(
                                       m_Context, kDaydreamMultiviewFeature) != 0;
            m_Swap.graphicsInitialized = true;
        }
        CheckRecommendedSize();
        // The chain is created at the new size on the next line, so no recreation request is
        // needed for it.
        m_Swap.sizeChanged = false;
        CreateSwapChain(m_Swap.eyeWidth, m_Swap.eyeHeight, m_Snapshot.sampleCount);
        after();
        break;
    case kVRRenderThreadEventStopRendering:
        before();
        ReleaseSwapChain();
        after();
        break;
    default:
        break;
    }
}

// Gives the engine the library's own texture to render an eye into, so no copy is needed at
// submit. Returns 1 once the slot is filled and 0 if the engine's texture is to stay, as when no
// frame could be acquired.
intptr_t DaydreamIntegration::OnEyeSurfaceCreated(int32_t eye, int32_t set, const VRSurfaceDescription* surface,
                                                  void* slot)
{
    if (!IsOpenGLES() || surface == nullptr || slot == nullptr)
        return 0;
    Mutex::AutoLock lock(m_Lock);
    // Eye 0 begins a new set: the previous set's frame is submitted so that the next acquire
    // yields another buffer. Eye 1 normally uses the frame eye 0 acquired.
    if (eye == 0 || m_Swap.frame == nullptr)
    {
        if (!m_XRDisplayActive)
            SubmitPendingFrame();
        // The first surface of the first set rebuilds the chain with the size and sample count the
        // engine really uses, before any of its framebuffers is recorded.
        if (eye == 0 && set == 0)
            CreateSwapChain(int32_t(surface->width), int32_t(surface->height), int32_t(surface->sampleCount));
        AcquireFrame(false);
    }
    if (m_Swap.frame == nullptr)
        return 0;
    const int32_t framebuffer =
        m_Table.Get<daydream::GetFrameFramebuffer>(kDaydreamGetFrameFramebuffer)(m_Swap.frame, eye);
    m_Table.Get<daydream::ReleaseFrameBinding>(kDaydreamReleaseFrameBinding)(m_Swap.frame);
    // The library has called OpenGL ES behind the engine device, whose cached state may no longer
    // be true.
    GetRealGfxDevice().InvalidateState();
    if (CurrentApiGLES == nullptr)
        return 0;
    const FramebufferHandle handle = {uint32_t(framebuffer), GetCurrentNativeContext()};
    // The library exposes a framebuffer, not a texture, so the texture is found by asking what is
    // attached as its first colour attachment.
    const FramebufferAttachmentGLES attachment = CurrentApiGLES->GetFramebufferAttachment(handle, kColorAttachment0);
    // The slot is the engine's texture record, whose first word is the GL texture name.
    const uint32_t name = uint32_t(attachment.objectName);
    std::memcpy(slot, &name, sizeof(name));
    // One entry per set is enough, because AcquireFrame compares the framebuffer of buffer 0 only.
    if (eye == 0 && set >= 0 && set < 3)
        m_Swap.framebuffers[set] = framebuffer;
    return 1;
}

// Fills up to four records in the order left eye, right eye, centre eye, head. The eye poses come
// from the library's eye offsets and the current head pose; centre eye and head share the average
// of the two.
void DaydreamIntegration::GetNodeStates(void* records, uint32_t count)
{
    if (records == nullptr)
        return;
    Mutex::AutoLock lock(m_Lock);
    VRNodeState* nodes = static_cast<VRNodeState*>(records);
    Vector3f positions[2];
    Quaternionf rotations[2];
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        const DaydreamMatrix eyeFromHead =
            m_Table.Get<daydream::GetEyeFromHeadMatrix>(kDaydreamGetEyeFromHeadMatrix)(m_Context, eye);
        // The head pose maps the tracking space to the head, and eyeFromHead takes that on to the
        // eye. The inverse of the product is therefore the eye's place in tracking space, which
        // ToEngine then converts to the engine's axes.
        const Matrix4x4f pose = ToEngine(RigidInverse(Multiply(eyeFromHead, m_HeadPose)));
        positions[eye] = Vector3f(pose.Get(0, 3), pose.Get(1, 3), pose.Get(2, 3));
        const Matrix3x3f rotation(pose.Get(0, 0), pose.Get(0, 1), pose.Get(0, 2), pose.Get(1, 0), pose.Get(1, 1),
                                  pose.Get(1, 2), pose.Get(2, 0), pose.Get(2, 1), pose.Get(2, 2));
        Quaternionf q = Quaternionf::identity();
        MatrixToQuaternion(rotation, q);
        rotations[eye] = q;
    }
    Quaternionf right = rotations[1];
    // A quaternion and its negative are the same rotation. Without matching signs the average
    // could cancel out: w of 1 and -1 would give 0, and nothing would be left to normalise.
    if (Dot(rotations[0], right) < 0.0f)
        right = right * -1.0f;
    const Quaternionf centre =
        Normalize(Quaternionf((rotations[0].x + right.x) * 0.5f, (rotations[0].y + right.y) * 0.5f,
                              (rotations[0].z + right.z) * 0.5f, (rotations[0].w + right.w) * 0.5f));
    const Vector3f centrePosition = (positions[0] + positions[1]) * 0.5f;
    const char* const names[4] = {"Left Eye", "Right Eye", "Center Eye", "Head"};
    const Vector3f nodePositions[4] = {positions[0], positions[1], centrePosition, centrePosition};
    const Quaternionf nodeRotations[4] = {rotations[0], rotations[1], centre, centre};
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 4); ++i)
    {
        VRNodeState& record = nodes[i];
        // Clears the fields that are not set below, so that no old values of the caller's buffer
        // remain in a record.
        std::memset(&record, 0, sizeof(record));
        record.nodeType = int32_t(i);
        record.uniqueId = s_DeviceIds.display;
        record.trackingFlags = kVRTrackedPosition | kVRTrackedRotation;
        record.tracked = 1;
        record.position = nodePositions[i];
        record.rotation = nodeRotations[i];
        WriteName(record, names[i]);
    }
}

// Builds an off-centre projection from the four half angles of an eye. Eye 1 is the right eye, 2 a
// view covering both, and other values use the left. A null matrix returns true with nothing
// written.
bool DaydreamIntegration::GetEyeProjection(int32_t eye, Matrix4x4f* out, float nearPlane, float farPlane)
{
    if (out == nullptr)
        return true;
    Mutex::AutoLock lock(m_Lock);
    DaydreamFov fov = m_EyeFov[eye == 1 ? 1 : 0];
    if (eye == 2)
    {
        // The wider angle on each side is taken so that the shared view contains both eyes: 50
        // left and 40 right with 40 left and 50 right gives 50 and 50. The vertical angles are the
        // left eye's.
        fov.left = std::max(m_EyeFov[0].left, m_EyeFov[1].left);
        fov.right = std::max(m_EyeFov[0].right, m_EyeFov[1].right);
        fov.bottom = m_EyeFov[0].bottom;
        fov.top = m_EyeFov[0].top;
    }
    // The angles are in degrees from the viewing axis. Tangent times near distance gives the edge
    // on the near plane: 45 degrees at 0.1 puts the left edge at -0.1.
    out->SetFrustum(-std::tan(fov.left * kDegreesToRadians) * nearPlane,
                    std::tan(fov.right * kDegreesToRadians) * nearPlane,
                    -std::tan(fov.bottom * kDegreesToRadians) * nearPlane,
                    std::tan(fov.top * kDegreesToRadians) * nearPlane, nearPlane, farPlane);
    return true;
}

void DaydreamIntegration::RefreshDeviceInfo(VRDeviceBlock* block)
{
    if (block == nullptr)
        return;
    const char* vendor = m_Table.Get<daydream::GetViewerText>(kDaydreamGetViewerVendor)(m_Context);
    const char* model = m_Table.Get<daydream::GetViewerText>(kDaydreamGetViewerModel)(m_Context);
    std::snprintf(block->modelName, sizeof(block->modelName), "%s - %s", vendor != nullptr ? vendor : "",
                  model != nullptr ? model : "");
    if (const ScreenManager* screen = GetScreenManagerPtr())
        block->refreshRate = float(screen->GetCurrentResolution().refreshRate);
    Mutex::AutoLock lock(m_Lock);
    // Doubles the largest vertical half angle, so the symmetric field of view covers the taller
    // side: 40 down and 45 up gives 90 degrees.
    const float fov = std::max(2.0f * std::max(m_EyeFov[0].bottom, m_EyeFov[0].top),
                               2.0f * std::max(m_EyeFov[1].bottom, m_EyeFov[1].top));
    block->fieldOfView = fov;
    const float halfHeight = std::tan(fov * kDegreesToRadians / 2.0f);
    // The horizontal angle joins the left eye's left half and the right eye's right half. With 50
    // each and a vertical field of 90 it is tan(50) / tan(45), about 1.19. A zero vertical angle
    // gives 0 and avoids the division.
    block->aspectRatio = halfHeight != 0.0f
                             ? std::tan((m_EyeFov[0].left + m_EyeFov[1].right) * kDegreesToRadians / 2.0f) / halfHeight
                             : 0.0f;
}

Vector2f DaydreamIntegration::Distorted(int32_t eye, const Vector2f& point) const
{
    float out[6] = {};
    m_Table.Get<daydream::ComputeDistortedPoint>(kDaydreamComputeDistortedPoint)(m_Context, eye, point.x, point.y, out);
    // The library writes three x, y pairs, one per colour channel. The middle pair is used for all
    // three, so the mesh corrects the lens shape but not the colour fringes.
    return Vector2f(out[2], out[3]);
}

// Finds the point that the lens distortion maps onto target. The library offers only the forward
// direction, so this is a secant search, done on each axis separately. It ends within tolerance or
// after kDaydreamUndistortSteps steps and then returns the last estimate, even if that is not
// within tolerance.
Vector2f DaydreamIntegration::Undistort(int32_t eye, const Vector2f& target, float tolerance) const
{
    const Vector2f fromCentre = target - Vector2f(0.5f, 0.5f);
    // The search needs a second point away from the first. Near the centre 0.7 is used, because
    // 0.5 would coincide with a target of (0.5, 0.5); farther out 0.5 serves.
    const float start = SquaredLength(fromCentre) < 0.1f ? 0.7f : 0.5f;
    Vector2f previous(start, start);
    Vector2f previousImage = Distorted(eye, previous);
    Vector2f current = target;
    Vector2f image = Distorted(eye, current);
    for (int step = 0; step < kDaydreamUndistortSteps && SquaredLength(image - target) > tolerance * tolerance; ++step)
    {
        Vector2f next(0.0f, 0.0f);
        for (int axis = 0; axis < 2; ++axis)
        {
            const float q = previous[axis], c = current[axis];
            float gain = 0.01f;
            // The gain is the inverse slope between the last two points, damped by 0.7 and held
            // within -1 to 1. With c 0.5, q 0.7 and images 0.52 and 0.70 it is about 0.78, and
            // next becomes about 0.484. If the two points coincide on this axis there is no slope,
            // and the small fixed gain moves it on.
            if (!(std::abs(c - q) <= 1e-8f * std::abs(c)))
                gain = std::clamp(0.7f * (c - q) / (image[axis] - previousImage[axis]), -1.0f, 1.0f);
            next[axis] = c + (target[axis] - image[axis]) * gain;
        }
        previous = current;
        previousImage = image;
        current = next;
        image = Distorted(eye, current);
    }
    return current;
}

// Fills a regular grid of texture coordinates and, for each, the screen position the lens shows
// there. The caller provides 2 * columns * rows floats in both arrays and 6 * (columns - 1) *
// (rows - 1) indices. Each vertex runs its own search through the library, so the cost grows with
// the grid.
void DaydreamIntegration::GetDistortionMesh(int32_t eye, int32_t columns, int32_t rows, float* positions,
                                            float* textureCoordinates, int32_t* indices)
{
    // A grid of one column or one row has no cells and divides by zero.
    if (columns < 2 || rows < 2 || positions == nullptr || textureCoordinates == nullptr || indices == nullptr)
        return;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
        {
            const size_t k = size_t(i) * size_t(columns) + size_t(j);
            const Vector2f uv(float(j) / float(columns - 1), float(i) / float(rows - 1));
            const Vector2f position = Undistort(eye, uv, 0.001f);
            textureCoordinates[2 * k] = uv.x;
            textureCoordinates[2 * k + 1] = uv.y;
            positions[2 * k] = position.x;
            positions[2 * k + 1] = position.y;
        }
    size_t n = 0;
    for (int32_t i = 1; i < rows; ++i)
        for (int32_t j = 1; j < columns; ++j)
        {
            const int32_t k = i * columns + j;
            // Two triangles per cell, with k as the cell's last corner. For 3 columns and the
            // first cell k is 4, giving 4, 1, 0 and 0, 3, 4. Both loops start at 1 so that k -
            // columns - 1 stays within the grid.
            const int32_t quad[6] = {k, k - columns, k - columns - 1, k - columns - 1, k - 1, k};
            for (int32_t index : quad)
                indices[n++] = index;
        }
}

// Reports a resume once: reading the flag clears it, so a second call returns false until the
// application resumes again.
bool DaydreamIntegration::PollDistortionChanged()
{
    const bool resumed = m_Resumed;
    m_Resumed = false;
    return resumed;
}

void DaydreamIntegration::DescribeInputDevice(uint32_t localId, IZorvaXRInputDeviceDefinition* definition)
{
    // Only the headset is described. The two controller ids are excluded explicitly, so a viewer
    // hash that equals one of them is not described as a headset.
    if (definition == nullptr || localId != s_DeviceIds.display || localId == s_DeviceIds.rightController ||
        localId == s_DeviceIds.leftController)
        return;
    definition->SetName("Daydream HMD");
    definition->SetRole(1);
    const char* vendor = m_Table.Get<daydream::GetViewerText>(kDaydreamGetViewerVendor)(m_Context);
    definition->SetManufacturer(vendor != nullptr ? vendor : "");
    struct Feature
    {
        const char* name;
        int32_t type;
        const char* usage;
    };
    static const Feature kFeatures[] = {
        {"TrackingState", 2, "TrackingState"},
        {"IsTracked", 1, "IsTracked"},
        {"Device - Position", 5, "DevicePosition"},
        {"Device - Rotation", 6, "DeviceRotation"},
        {"LeftEye - Position", 5, "LeftEyePosition"},
        {"LeftEye - Rotation", 6, "LeftEyeRotation"},
        {"RightEye - Position", 5, "RightEyePosition"},
        {"RightEye - Rotation", 6, "RightEyeRotation"},
        {"CenterEye - Position", 5, "CenterEyePosition"},
        {"CenterEye - Rotation", 6, "CenterEyeRotation"},
    };
    for (const Feature& feature : kFeatures)
        definition->AddFeatureWithUsage(feature.name, feature.type, feature.usage);
}

void DaydreamIntegration::SetDeviceMatrix(const Matrix4x4f* matrix)
{
    if (matrix == nullptr)
        return;
    Mutex::AutoLock lock(m_Lock);
    // Changes only the parameters being edited; readers of the snapshot see the matrix after the
    // next TakeSnapshot.
    m_Params.deviceMatrix = FromEngine(*matrix);
}

// Returns a copy made under the lock, so its fields belong together. Its table and context
// pointers still refer to the integration and must not be used after shutdown.
DaydreamRenderParams DaydreamIntegration::GetRenderParamsSnapshot() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_Snapshot;
}

// A copy for inspection: the frame, chain and viewport handles in it stay owned by the
// integration, which may destroy them at the next render event.
DaydreamSwapChainState DaydreamIntegration::GetSwapChainState() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_Swap;
}

DaydreamFov DaydreamIntegration::GetEyeFov(int32_t eye) const
{
    Mutex::AutoLock lock(m_Lock);
    return m_EyeFov[eye == 1 ? 1 : 0];
}

VRDeviceDefinition MakeCardboardDefinition()
{
    VRDeviceDefinition definition;
    // Entries not set below stay zero, whatever the caller later reads from the definition.
    std::memset(&definition, 0, sizeof(definition));
    std::snprintf(definition.deviceName, sizeof(definition.deviceName), "%s", kCardboardDeviceName);
    std::snprintf(definition.productName, sizeof(definition.productName), "%s", "Cardboard");
    const char* const libraries[3] = {"gvr", "libprotobuf-java-nano", "zorvagvr"};
    for (int i = 0; i < 3; ++i)
        std::snprintf(definition.libraryNames[i], sizeof(definition.libraryNames[i]), "%s", libraries[i]);
    // Must equal the number of names written by the loop above.
    definition.libraryCount = 3;
    definition.flag1 = 1;
    definition.initialize = &InitializeCardboard;
    definition.isPresent = &CardboardPresent;
    return definition;
}

const char* RegisterCardboardDevice()
{
    const VRDeviceDefinition definition = MakeCardboardDefinition();
    GetVRPluginInterface().RegisterVRDevice(&definition);
    return kCardboardDeviceName;
}

// Null before the first start and again after shutdown or a failed start, so callers test it and
// do not keep the pointer.
DaydreamIntegration* GetDaydreamIntegration()
{
    return s_Integration;
}

// Shutdown does not reset the ids, so those of the last successful start remain readable
// afterwards.
DaydreamDeviceIds GetDaydreamDeviceIds()
{
    return s_DeviceIds;
}
