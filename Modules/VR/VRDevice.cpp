/*
 * Drives one headset plug-in through a block of optional callbacks and data that the plug-in's
 * definition fills in Initialize. Steps registered on the XR hub run each frame and tell the
 * plug-in about it by two routes: SendEvent calls it directly, SendRenderThreadEvent goes by way
 * of the graphics device. Enabling, presence changes and failed eye textures meet in
 * StartRendering and StopRenderingNow, which keep m_Active, the switch most frame work depends on.
 * Changes to the eye textures are marked and carried out in BeginFrame. The per-eye methods build
 * viewports and matrices from the block or the input object, with computed fallbacks.
 */
#include "Modules/VR/VRDevice.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/VR/VRDrawingHelpers.h"
#include "Modules/VR/VREyeTextureManager.h"
#include "Modules/VR/VRInput.h"
#include "Modules/VR/VRModule.h"
#include "Modules/VR/VRSplashScreen.h"
#include "Modules/XR/IVRDeviceShim.h"
#include "Modules/XR/XRInputTracking.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecoder.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/StereoRenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Interfaces/IAnalytics.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
constexpr uint16_t kMarkerFlags = 8;
constexpr uint16_t kCategoryGPU = 18;
constexpr uint16_t kCategoryXR = 22;
ProfilerMarker s_WaitForGPUMarker(kCategoryGPU, "XR.WaitForGPU", kMarkerFlags);
ProfilerMarker s_CheckForDeviceMarker(kCategoryXR, "XR.CheckForDevice", kMarkerFlags);
ProfilerMarker s_UpdateInputMarker(kCategoryXR, "XR.UpdateInput", kMarkerFlags);
ProfilerMarker s_BlitMarker(kCategoryXR, "XR.Blit", kMarkerFlags);
ProfilerMarker s_SetRenderTargetMarker(kCategoryXR, "XR.SetRenderTarget", kMarkerFlags);
ProfilerMarker s_DeviceSDKMarker(kCategoryXR, "XR.DeviceSDK", kMarkerFlags);
ProfilerMarker s_MirrorToGameViewMarker(kCategoryXR, "XR.MirrorToGameView", kMarkerFlags);

constexpr int32_t kLandscapeLeft = ScreenManager::kLandscapeLeft;
constexpr int32_t kLandscapeRight = ScreenManager::kLandscapeRight;
// Compared with the block's submitMode. 1 blocks in EndFrame right after the submit; 2 sets a
// fence in PostPresent and waits for it in the next BeginFrame, which leaves the CPU free in
// between. With other values neither place waits.
constexpr int32_t kSubmitWaitsAfterSubmit = 1;
constexpr int32_t kSubmitFencesAfterPresent = 2;
constexpr int32_t kMaxMirrorBlitMode = 5;
constexpr int32_t kBoundaryPlayArea = 0;
constexpr int32_t kBoundaryTrackedArea = 1;

// Sends one "deviceStatus" event holding a single member. The template keeps the value's own type,
// so a bool is written as a bool and a float as a float.
template <class T> void SendDeviceStatus(const char* member, T value)
{
    JSONWrite data;
    data.Transfer(value, member);
    SendAnalyticsEvent(core::string("deviceStatus"), data);
}

// The frame steps the device hangs on the XR hub: each finds the device through the engine's interface, so a
// step that runs after the device was replaced reaches the current one.
void RunUpdate()
{
    if (IVRDevice* device = GetIVRDevice())
        device->Update();
}
void RunFixedUpdate()
{
    // Of the five steps this one alone asks whether the world is playing, so the plug-in gets no
    // fixed-update event in a frame where it isn't.
    if (!IsWorldPlayingThisFrame())
        return;
    if (IVRDevice* device = GetIVRDevice())
        device->FixedUpdate();
}
void RunBeginFrame()
{
    if (IVRDevice* device = GetIVRDevice())
        device->BeginFrame();
}
void RunEndFrame()
{
    if (IVRDevice* device = GetIVRDevice())
        device->EndFrame();
}
void RunPostPresent()
{
    if (IVRDevice* device = GetIVRDevice())
        device->PostPresent();
}

// The hub holds plain functions, not the device, so registration must be paired with
// UnregisterFrameSteps; m_FrameStepsRegistered keeps that pairing.
void RegisterFrameSteps()
{
    XRModuleCallbacks& hub = XRModuleCallbacks::Get();
    hub.xrUpdate.Register(&RunUpdate);
    hub.xrFixedUpdate.Register(&RunFixedUpdate);
    hub.frameStarted.Register(&RunBeginFrame);
    hub.frameComplete.Register(&RunEndFrame);
    hub.framePostPresent.Register(&RunPostPresent);
}

void UnregisterFrameSteps()
{
    // Asks for the hub without creating it: during engine shutdown it may be gone already, and
    // then there is nothing to take off.
    XRModuleCallbacks* hub = XRModuleCallbacks::GetIfExists();
    if (hub == nullptr)
        return;
    hub->xrUpdate.Unregister(&RunUpdate);
    hub->xrFixedUpdate.Unregister(&RunFixedUpdate);
    hub->frameStarted.Unregister(&RunBeginFrame);
    hub->frameComplete.Unregister(&RunEndFrame);
    hub->framePostPresent.Unregister(&RunPostPresent);
}

// A null identifier reads as zero.
bool SameAudioId(const uint8_t* id, const uint8_t (&kept)[16])
{
    static const uint8_t kZero[16] = {};
    return std::memcmp(id != nullptr ? id : kZero, kept, 16) == 0;
}

// Stores null as 16 zero bytes, the same reading SameAudioId uses, so a kept null compares equal
// to a later null.
void KeepAudioId(const uint8_t* id, uint8_t (&kept)[16])
{
    if (id != nullptr)
        std::memcpy(kept, id, 16);
    else
        std::memset(kept, 0, 16);
}
} // namespace

// m_Definition points at the device's own copy, so the caller's definition need not outlive the
// constructor.
VRDevice::VRDevice(const VRDeviceDefinition* definition) : m_Definition(&m_DefinitionCopy)
{
    // A zeroed block means no callback is set, which is what the null tests before each call rely
    // on until the plug-in fills it.
    std::memset(&m_Block, 0, sizeof(m_Block));
    std::memcpy(&m_DefinitionCopy, definition, sizeof(m_DefinitionCopy));
}

// Covers a device that was never shut down; after Shutdown the flag is false and the pointers are
// null, so these steps do nothing. The input object holds pointers to the block and the definition
// and therefore goes before the members do.
VRDevice::~VRDevice()
{
    if (m_FrameStepsRegistered)
        UnregisterFrameSteps();
    if (m_Input != nullptr)
        ZORVA_DELETE(m_Input, kMemVR);
    ReleaseEyeTextureManager();
    m_TrackingExcludedCameras.clear_dealloc();
}

// Direct call on the current thread. A plug-in without an event callback simply misses the event.
void VRDevice::SendEvent(int32_t eventCode, intptr_t data)
{
    if (m_Block.event != nullptr)
        m_Block.event(eventCode, data);
}

// Queues the event on the graphics device rather than calling the plug-in, so it keeps its place
// among the rendering commands. Callers that need it done follow it with WaitForGPU.
void VRDevice::SendRenderThreadEvent(int32_t eventCode, intptr_t data)
{
    if (m_Block.renderThreadEvent != nullptr && HasGfxDevice())
        GetGfxDevice().SendVRDeviceEvent(eventCode, reinterpret_cast<void*>(data));
}

// The order matters: subsystems first, then the plug-in fills the block, and only then are the
// scale, rendering and input set up, since all three read it. Returns false with the subsystems
// destroyed again when the plug-in declines.
bool VRDevice::Initialize(bool enable)
{
    XRSubsystemManager& subsystems = XRSubsystemManager::Get();
    const core::string name = GetDeviceName();
    m_CapabilityBits = subsystems.InitializeLegacyVRSubsystems(name.c_str(), m_Definition->requestedSubsystems);
    if (m_Definition->initialize != nullptr && !m_Definition->initialize(&m_Block))
    {
        subsystems.DestroyLegacyVRSubsystems();
        return false;
    }
    // The block holds an offset from 1, so an untouched block gives 1.0 and a bias of 0.4 gives
    // 1.4. On a first start the device isn't active yet, so this stores the scale without an event
    // or a rebuild.
    SetRenderScale(1.0f + m_Block.renderScaleBias);
    SetEnabled(enable);
    if (m_Input == nullptr)
        m_Input = ZORVA_NEW(VRInput, kMemVR)(m_Definition, &m_Block);
    // Guards against a second Initialize without a Shutdown, which would otherwise put the steps
    // on the hub twice.
    if (!m_FrameStepsRegistered)
    {
        RegisterFrameSteps();
        m_FrameStepsRegistered = true;
    }
    SetupAudioDevices();
    m_TrackingExcludedCameras.clear_dealloc();
    return true;
}

// Takes things down in the reverse direction: frame steps first, so none runs on a half-closed
// device, then rendering, then input and textures, and the plug-in's own shutdown hook last, after
// every callback that might need it.
void VRDevice::Shutdown()
{
    if (m_FrameStepsRegistered)
    {
        UnregisterFrameSteps();
        m_FrameStepsRegistered = false;
    }
    if (m_SplashScreen != nullptr)
        ZORVA_DELETE(m_SplashScreen, kMemVR);
    m_SplashScreen = nullptr;
    SetEnabled(false);
    if (HasGfxDevice())
    {
        // Temporary render buffers are given back before the plug-in's render-thread shutdown, and
        // the wait below makes sure that event has been passed before more is freed.
        if (RenderBufferManager* buffers = GetRenderBufferManagerPtr())
            buffers->GarbageCollect(0);
        SendRenderThreadEvent(kVRRenderThreadEventShutdown, 0);
        WaitForGPU();
    }
    if (m_Input != nullptr)
        ZORVA_DELETE(m_Input, kMemVR);
    m_Input = nullptr;
    ReleaseEyeTextureManager();
    // At engine shutdown the manager may be gone already, and with it the subsystems it made.
    if (XRSubsystemManager* subsystems = XRSubsystemManager::GetIfExists())
        subsystems->DestroyLegacyVRSubsystems();
    SendEvent(kVRDeviceEventShutdown, 0);
    // Puts the output back to the default, but just for a definition that could have changed it.
    if (m_Definition->audioOutputDevice != nullptr)
        if (IAudio* audio = GetIAudio())
            audio->SetOutputDevice(nullptr);
    m_TrackingExcludedCameras.clear_dealloc();
    if (m_Definition->shutdown != nullptr)
        m_Definition->shutdown();
}

void VRDevice::SetRequestedOrientation(int32_t orientation)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    // Nothing is requested when the orientation is both asked for and in effect. If it is asked
    // for but the screen hasn't turned, the request is repeated.
    if (screen->GetRequestedOrientation() == orientation && screen->GetScreenOrientation() == orientation)
        return;
    screen->RequestOrientation(orientation);
}

// Saves the orientation, turns to landscape and starts rendering, or undoes this. Calling it with
// the present state does nothing, so the saved orientation can't be overwritten by the device's
// own landscape request.
void VRDevice::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Set before StartRendering, which gives up when m_Enabled is false.
    m_Enabled = enabled;
    if (enabled)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            // Prefers the orientation the application asked for and takes the screen's actual one
            // when that is 0. Either landscape is left as it is.
            m_SavedOrientation = screen->GetRequestedOrientation() != 0 ? screen->GetRequestedOrientation()
                                                                        : screen->GetScreenOrientation();
            if (m_SavedOrientation != kLandscapeLeft && m_SavedOrientation != kLandscapeRight)
                SetRequestedOrientation(kLandscapeLeft);
        }
        StartRendering();
    }
    else
    {
        StopRenderingNow();
        if (m_SavedOrientation != 0)
            SetRequestedOrientation(m_SavedOrientation);
    }
}

// Can end early with the device enabled but not active, when a subsystem won't start or no headset
// is present. CheckForDevice then notices the headset later and asks for a reload.
void VRDevice::StartRendering()
{
    // A display subsystem made for this device that does not start keeps the device from rendering.
    if (!XRSubsystemManager::Get().StartLegacyVRSubsystems())
        return;
    RefreshInput();
    UpdatePresence();
    m_ShowDeviceView = true;
    m_Block.frameIndex = 0;
    if (!m_Enabled || !m_Present)
        return;
    if (m_Definition->graphicsAdapter != nullptr && m_AdapterQueryFailed)
        WarningString("If your machine has multiple graphics adapters, Zorva may have created a WindowContext on the "
                      "wrong adapter. If you experience a black screen when playing, please restart the Editor.");
    SendEvent(kVRDeviceEventStartingRendering, 0);
    SendRenderThreadEvent(kVRRenderThreadEventStartRendering, 0);
    // The wait sits between the two events so that the render-thread start has been carried out by
    // the time the plug-in hears that rendering has started.
    WaitForGPU();
    SendEvent(kVRDeviceEventStartedRendering, 0);
    if (m_Block.refreshDeviceInfo != nullptr)
    {
        // Keeps the old aspect ratio, since the refresh may overwrite it in the block; analytics
        // hear of it only when it differs.
        const float aspect = m_Block.aspectRatio;
        m_Block.refreshDeviceInfo(&m_Block);
        if (m_Block.aspectRatio != aspect)
            SendDeviceStatus("vr_aspect_ratio", m_Block.aspectRatio);
    }
    const bool ok = CreateEyeTextures();
    // Layers from an earlier run go before the new configuration is read. A block that offers no
    // layers leaves the manager reset.
    m_CompositorLayers.Reset();
    if (m_Block.compositorLayerCount >= 1)
        m_CompositorLayers.Configure(m_Block);
    // Set even when the eye textures failed, because StopRenderingNow sends the stop events and
    // restores the cameras only for an active device.
    m_Active = true;
    if (!ok)
        StopRenderingNow();
}

void VRDevice::StopRendering()
{
    if (m_Active)
        StopRenderingNow();
}

// Works from any state, active or not: textures and subsystems are released either way, while the
// stop events and the camera restore belong to a device that was really rendering.
void VRDevice::StopRenderingNow()
{
    RefreshInput();
    // The capture texture goes with the eye textures it is filled from.
    DestroyCaptureTexture();
    DestroyEyeTextures();
    if (HasGfxDevice() && m_Active)
    {
        SendRenderThreadEvent(kVRRenderThreadEventStopRendering, 0);
        WaitForGPU();
        SendEvent(kVRDeviceEventStoppedRendering, 0);
        m_Active = false;
        dynamic_array<Object*> cameras(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Camera>(), cameras, false);
        for (Object* camera : cameras)
            static_cast<Camera*>(camera)->RestoreAfterVR();
    }
    // Back to the starting value, so a pause that had released the textures doesn't keep
    // BeginFrame from rebuilding them in the next run.
    m_EyeTexturesAvailable = true;
    if (XRSubsystemManager* subsystems = XRSubsystemManager::GetIfExists())
        subsystems->StopLegacyVRSubsystems();
}

// Inserts a fence behind all the work queued so far and blocks until it is reached. This is
// costly, so it's used at start, stop and texture changes, and each frame just for submit mode 1.
void VRDevice::WaitForGPU()
{
    ProfilerMarkerScope marker(s_WaitForGPUMarker);
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.WaitOnCPUFence(device.InsertCPUFence());
    }
    // Sent even without a graphics device, so a plug-in waiting for the event isn't left hanging.
    SendEvent(kVRDeviceEventWaitedForGPU, 0);
}

namespace
{
const char* StereoModeName(int32_t mode)
{
    switch (mode)
    {
    case 0: return "multi-pass";
    case 1: return "single-pass";
    case 2: return "single-pass instancing";
    case 3: return "multiview";
    default: return "unknown";
    }
}

const char* EyeTextureLayoutName(uint32_t layout)
{
    switch (layout)
    {
    case kVRLayoutFrameBuffer: return "frame buffer";
    case kVRLayoutSeparate: return "separate";
    case kVRLayoutDoubleWide: return "double wide";
    case kVRLayoutTextureArray: return "texture array";
    default: return "unknown";
    }
}

// Events carry an integer, so floats travel as their bit pattern and the receiver must reinterpret
// the low 32 bits; 1.0 is sent as 0x3F800000, not as 1.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

// The player setting is a wish and the graphics capabilities decide. Path 1 takes whatever
// single-pass mode the caps name, path 2 falls back to multi-pass (0) without instancing, and
// other paths are multi-pass.
int32_t VRDevice::ChooseStereoRenderingMode() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t path = const_cast<VRDevice*>(this)->GetStereoRenderingPath();
    if (path == 1)
        return caps.singlePassStereoSupport;
    if (path == 2)
        return caps.hasInstancedSinglePassStereo ? 2 : 0;
    return 0;
}

// Follows from the stereo mode, except that multiview needs the plug-in to take array textures:
// without kVREyeMultiview in the flags it gets separate textures.
uint32_t VRDevice::ChooseEyeTextureLayout(int32_t mode) const
{
    switch (mode)
    {
    case 0: return kVRLayoutSeparate;
    case 1: return kVRLayoutDoubleWide;
    case 2: return kVRLayoutTextureArray;
    case 3: return (m_Block.eyeTextureFlags & kVREyeMultiview) != 0 ? kVRLayoutTextureArray : kVRLayoutSeparate;
    default: return kVRLayoutFrameBuffer;
    }
}

// Gives the quality setting's sample count if the hardware can resolve it, else 1; a count of 4
// with tier rendering path 2 or 3 also ends as 1. Reads m_StereoRenderingMode, so that must be set
// before the call.
int32_t VRDevice::ChooseEyeTextureSamples(uint32_t layout) const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    if (samples < 1)
        return 1;
    // The deferred paths resolve their own buffers and take no multisampled eye.
    const TierGraphicsSettings* tier = GetActiveTierGraphicsSettings();
    if (tier != nullptr && (tier->renderingPath == 2 || tier->renderingPath == 3))
        return 1;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool arrays = m_StereoRenderingMode == 3 && layout == kVRLayoutTextureArray;
    // Multiview arrays have a capability of their own; a device may resolve plain textures but not
    // arrays.
    const bool resolves = arrays ? caps.hasMultiSampleTextureArray : caps.hasMultiSample;
    return resolves ? samples : 1;
}

// Chooses mode, layout and samples afresh each time, so a rebuild picks up changed settings.
// Returns false when no size worked; the callers that rebuild or start rendering then stop the
// device.
bool VRDevice::CreateEyeTextures()
{
    const int32_t mode = ChooseStereoRenderingMode();
    const uint32_t layout = ChooseEyeTextureLayout(mode);
    // Compares with the previous choice before it is overwritten, so a rebuild with the same
    // layout and mode adds no log line.
    if (layout != m_EyeTextureLayout || mode != m_StereoRenderingMode)
        DebugStringToFilePrintf(__FILE__, __LINE__, kLogModeLog | kLogModeNoStackTrace,
                                "Created eye textures with a \"%s\" layout.  The \"%s\" stereo mode will be used.\n",
                                EyeTextureLayoutName(layout), StereoModeName(mode));
    m_EyeTextureLayout = layout;
    m_StereoRenderingMode = mode;
    const int32_t samples = ChooseEyeTextureSamples(layout);
    // A plug-in that asks for no texture sets renders to the frame buffer, which counts as
    // success.
    if (m_Block.eyeTextureSetCount == 0)
        return true;
    // Without a size from the plug-in each eye gets half the screen's width and its full height:
    // 1920 by 1080 gives 960 by 1080. The result is stored in the block, so the size getters use
    // it from then on.
    if (m_Block.eyeTextureWidth == 0 || m_Block.eyeTextureHeight == 0)
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        m_Block.eyeTextureWidth = screen != nullptr ? uint32_t(std::max(screen->GetWidth(), 0) / 2) : 0;
        m_Block.eyeTextureHeight = screen != nullptr ? uint32_t(std::max(screen->GetHeight(), 0)) : 0;
    }
    if (m_EyeTextureManager == nullptr)
        m_EyeTextureManager = ZORVA_NEW(VREyeTextureManager, kMemVR)();
    m_EyeTextureManager->SetDistortionSource(&m_Block);
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    m_EyeTextureManager->Configure(int32_t(layout), settings != nullptr && settings->m_ActiveColorSpace == 1, samples);
    VREyeTextureDesc desc;
    static_assert(sizeof(desc) == offsetof(VRDeviceBlock, deviceId) - offsetof(VRDeviceBlock, supportedLayouts),
                  "the eye-texture description is the block's seven words from the supported layouts on");
    // Copies a run of neighbouring fields in one go. The assertion above catches a changed size,
    // but not reordered fields, so both structs must be kept in step.
    std::memcpy(&desc, &m_Block.supportedLayouts, sizeof(desc));
    m_EyeTextureManager->SetDeviceDescription(desc);
    const bool shareDepth = (m_Block.eyeTextureFlags & kVREyeShareDepth) != 0;
    bool ok = m_EyeTextureManager->CreateEyeTextures(ShouldSubmitDepth(), shareDepth, m_RenderScale);
    bool result = true;
    // Each round halves the render scale. With 3000 by 3000 eyes and a limit of 8192, scale 2
    // needs 12000 by 6000 and is cut to 1, which needs 6000 by 3000.
    while (!ok)
    {
        // Doubled because the check assumes both eyes side by side in one texture, the widest
        // case.
        const int32_t width = int32_t(m_RenderScale * float(m_Block.eyeTextureWidth) * 2.0f);
        const int32_t height = int32_t(m_RenderScale * float(m_Block.eyeTextureHeight));
        const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
        // Gives up when the size was within the limit, as a smaller scale wouldn't cure that
        // failure, or when the scale is 1 or less. A scale of 1.5 is therefore tried once more, at
        // 0.75.
        if ((maxSize >= width && maxSize >= height) || m_RenderScale <= 1.0f)
        {
            ErrorStringMsg("Failure creating VR textures of size (%d, %d) for requested render scale %0.2f.", width,
                           height, double(m_RenderScale));
            result = false;
            break;
        }
        ErrorStringMsg("Requested VR texture of dimensions (%d,%d) at render scale %0.2f exceeds max texture size %d "
                       "on one or both dimensions. Reducing render scale to %0.2f and retrying...",
                       width, height, double(m_RenderScale), maxSize, double(m_RenderScale * 0.5f));
        m_RenderScale *= 0.5f;
        // Clears what the failed try left behind by calling the manager, not the device's
        // DestroyEyeTextures, which could delete the manager that the next line needs.
        m_EyeTextureManager->DestroyEyeTextures();
        ok = m_EyeTextureManager->CreateEyeTextures(ShouldSubmitDepth(), shareDepth, m_RenderScale);
    }
    WaitForGPU();
    return result;
}

void VRDevice::ReleaseEyeTextureManager()
{
    // A manager that made no textures is kept by DestroyEyeTextures; the device's end frees it all the same.
    if (m_EyeTextureManager == nullptr)
        return;
    ZORVA_DELETE(m_EyeTextureManager, kMemVR);
    m_EyeTextureManager = nullptr;
}

// Textures are destroyed first, then the GPU is waited for, and only then is the manager freed, so
// nothing still in flight refers to it.
void VRDevice::DestroyEyeTextures()
{
    if (m_EyeTextureManager == nullptr)
        return;
    if (m_EyeTextureManager->DestroyEyeTextures())
    {
        WaitForGPU();
        ZORVA_DELETE(m_EyeTextureManager, kMemVR);
        m_EyeTextureManager = nullptr;
    }
}

void VRDevice::RefreshInput()
{
    if (m_Input != nullptr)
        m_Input->Resync();
}

// A presence of -1 means the plug-in can't tell. Leaving -1 is not reported, so the first reading
// after a start sends nothing, while a change from 1 to 0 does.
void VRDevice::UpdatePresence()
{
    const int32_t previous = m_UserPresence;
    m_Present = m_Definition->isPresent != nullptr && m_Definition->isPresent();
    m_UserPresence = m_Block.userPresence != nullptr ? m_Block.userPresence() : -1;
    if (previous != -1 && previous != m_UserPresence)
        SendDeviceStatus("vr_user_presence", m_UserPresence);
}

// Handles three cases: the plug-in asks for a restart, the headset goes away, or it comes back.
// Losing it stops rendering and marks a reload, and its return asks for the device to be loaded
// again by name.
void VRDevice::CheckForDevice()
{
    ProfilerMarkerScope marker(s_CheckForDeviceMarker);
    // Read before the restart below, since StartRendering updates the presence itself and would
    // hide the change.
    const bool wasPresent = m_Present;
    if (m_Block.deviceChanged != nullptr && m_Block.deviceChanged(wasPresent))
    {
        StopRenderingNow();
        StartRendering();
    }
    UpdatePresence();
    if (m_Present != wasPresent)
    {
        // A lost headset blanks its model name, so GetDeviceModel answers with an empty string; a
        // new one has its information read again.
        if (!m_Present)
            std::memset(m_Block.modelName, 0, sizeof(m_Block.modelName));
        else if (m_Block.refreshDeviceInfo != nullptr)
            m_Block.refreshDeviceInfo(&m_Block);
    }
    if (!m_Present)
    {
        if (m_Active)
            StopRenderingNow();
        // Marked just for an enabled device: one that was switched off shouldn't come back on when
        // the headset is plugged in.
        if (m_Enabled)
            m_ReloadPending = true;
    }
    else if (m_ReloadPending)
    {
        dynamic_array<core::string> names(kMemVR);
        names.push_back(GetDeviceName());
        RequestDeviceLoad(names, m_Enabled, false);
        m_ReloadPending = false;
    }
}

void VRDevice::ClearBackBuffer()
{
    if (HasGfxDevice())
        GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
}

// Settles what earlier frames left pending, tells the plug-in that the frame begins, rebuilds the
// eye textures if marked, and then refreshes poses. The rebuild belongs here because no camera has
// drawn into the textures yet.
void VRDevice::BeginFrame()
{
    if (!m_Active)
        return;
    SyncGraphicsJobsAtPoint(kGraphicsJobsSyncWaitForPresent);
    if (m_RenderThreadStartPending)
    {
        SendRenderThreadEvent(kVRRenderThreadEventPendingStart, 0);
        m_RenderThreadStartPending = false;
    }
    // Runs once after SetShowDeviceView changed something, so the old picture doesn't stay in the
    // back buffer.
    if (m_ClearPending)
    {
        ClearBackBuffer();
        m_ClearPending = false;
    }
    if (m_Block.submitMode == kSubmitFencesAfterPresent)
    {
        // 0 means no fence is set, as in the first frame. The event below goes out either way, so
        // the plug-in sees it in every frame of this mode.
        if (m_CPUFence != 0)
        {
            if (HasGfxDevice())
                GetGfxDevice().WaitOnCPUFence(m_CPUFence);
            m_CPUFence = 0;
        }
        SendEvent(kVRDeviceEventWaitedForGPU, 0);
    }
    SendRenderThreadEvent(kVRRenderThreadEventBeginFrame, m_Block.frameIndex);
    SendEvent(kVRDeviceEventBeginFrame, m_Block.frameIndex);
    if (m_RecreateEyeTextures)
    {
        // While a pause holds the textures released, the mark is dropped without a rebuild;
        // UpdatePauseRequest makes them later from the settings of that time.
        if (m_EyeTexturesAvailable)
        {
            DestroyEyeTextures();
            if (!CreateEyeTextures())
                StopRenderingNow();
        }
        m_RecreateEyeTextures = false;
    }
    // Comes after the rebuild, because a new manager would otherwise miss the current frame index.
    if (m_EyeTextureManager != nullptr)
        m_EyeTextureManager->SetActiveFrame(m_Block.frameIndex);
    // Closes the window for registering compositor layers, which Update opens again.
    m_UpdatedThisFrame = false;
    if (m_Input != nullptr)
        m_Input->UpdateNodeStates();
    UpdateCameraTracking();
    SendEvent(kVRDeviceEventBeginFrameDone, 0);
}

// Sends the update event and refreshes input, also for an inactive device if the plug-in asked for
// updateWhenInactive. Camera tracking and audio changes are for an active device.
void VRDevice::Update()
{
    if (m_Active || m_Block.updateWhenInactive)
    {
        SendEvent(kVRDeviceEventUpdate, m_Block.frameIndex);
        if (m_Input != nullptr)
        {
            ProfilerMarkerScope marker(s_UpdateInputMarker);
            m_Input->UpdateNodeStates();
            m_Input->UpdateControllers();
            m_Input->UpdateHaptics();
        }
    }
    if (m_Active)
    {
        // Follows the node update above, so the cameras get this frame's poses and not the last
        // ones.
        UpdateCameraTracking();
        if (AudioDevicesChanged())
            SetupAudioDevices();
        m_UpdatedThisFrame = true;
    }
}

void VRDevice::FixedUpdate()
{
    if (m_Active)
        SendEvent(kVRDeviceEventFixedUpdate, 0);
}

// The order is fixed: fill the device textures, hand over the layers, queue the submit, wait if
// the mode wants it, then tell the plug-in directly that the frame was submitted.
void VRDevice::EndFrame()
{
    if (!m_Active)
        return;
    bool srgbTurnedOn = false;
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        // The copies below need sRGB writes when the colour space setting is 1. The flag remembers
        // that this method turned them on, so the state found at the start comes back at the end.
        if (!device.GetSRGBWrite() && settings != nullptr && settings->GetColorSpace() == 1)
        {
            device.SetSRGBWrite(true);
            srgbTurnedOn = true;
        }
    }
    if (m_EyeTextureManager != nullptr)
    {
        ProfilerMarkerScope marker(s_BlitMarker);
        m_EyeTextureManager->BlitToDeviceTextures(ShouldSubmitDepth());
    }
    m_CompositorLayers.SubmitLayers(m_Block);
    SendRenderThreadEvent(kVRRenderThreadEventFrameSubmitted, m_Block.frameIndex);
    if (m_Block.submitMode == kSubmitWaitsAfterSubmit)
        WaitForGPU();
    SendEvent(kVRDeviceEventFrameSubmitted, m_Block.frameIndex);
    // From here until the first eye of the next frame SetRenderViewportScale accepts changes.
    m_BetweenFrames = true;
    if (srgbTurnedOn)
        GetGfxDevice().SetSRGBWrite(false);
}

// Closes the frame after it was shown: the events still carry the index it was submitted under,
// and the index moves on last.
void VRDevice::PostPresent()
{
    if (!m_Active)
        return;
    SendRenderThreadEvent(kVRRenderThreadEventFramePresented, m_Block.frameIndex);
    SendEvent(kVRDeviceEventFramePresented, m_Block.frameIndex);
    // Placed after the presented event, so the wait in the next BeginFrame covers the present as
    // well.
    if (m_Block.submitMode == kSubmitFencesAfterPresent && HasGfxDevice())
        m_CPUFence = GetGfxDevice().InsertCPUFence();
    m_Block.frameIndex += 1;
}

void VRDevice::BeginCameraRender(Camera*, bool singleCullingPass)
{
    if (m_Active)
        SendEvent(kVRDeviceEventBeginCameraRender, singleCullingPass ? 1 : 0);
}

void VRDevice::OnPlayerPauseChanged(bool paused)
{
    if (!m_Active)
        return;
    if (!paused && HasGfxDevice() && !GetGfxDevice().IsValidState())
        LogString("Could not recreate VR window because GfxDevice is in an invalid state (device lost)");
    SendEvent(kVRDeviceEventPauseChanged, paused ? 1 : 0);
    SendRenderThreadEvent(kVRRenderThreadEventPauseChanged, paused ? 1 : 0);
}

void VRDevice::OnRenderThreadEvent(int32_t eventCode, intptr_t data)
{
    DeliverVRRenderThreadEvent(GetRealGfxDevice(), m_Block, eventCode, data);
}

bool VRDevice::IsPacingFrames()
{
    return m_Active && !IsRequestingPause() && m_Block.pacesFrames;
}

// Keeps the device's and the application's last requests apart and applies a new one only if it is
// at least as high as the other side's. A headset that resumes therefore can't wake a game that
// the application has paused.
bool VRDevice::ShouldApplyPauseState(int32_t currentState, int32_t requestedState)
{
    if (m_DeviceInitiatedPause)
    {
        m_DevicePauseState = requestedState;
        return requestedState >= m_ApplicationPauseState;
    }
    // Going from partly to fully paused is let through at once, without being recorded as the
    // application's request.
    if (currentState == kPlayerPartlyPaused && requestedState == kPlayerPaused)
        return true;
    // A plug-in that controls the pause itself turns down the application's requests while the
    // device is active.
    if (m_Active && m_Block.controlsPause)
        return false;
    m_ApplicationPauseState = requestedState;
    return requestedState >= m_DevicePauseState;
}

bool VRDevice::IsRequestingPause()
{
    // The splash screen has to keep running, so a pause wish is ignored while it is up.
    if (m_SplashScreen != nullptr)
        return false;
    return m_Block.pauseRequest != nullptr && m_Block.pauseRequest();
}

// Two ways to pause. Normally the player itself is paused; a player that runs in the background,
// unless the plug-in sets alwaysPause, goes on running and just gives up its eye textures until
// the pause ends.
void VRDevice::UpdatePauseRequest()
{
    if (m_Block.pauseRequest == nullptr)
        return;
    const bool want = IsRequestingPause();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool runInBackground = settings != nullptr && settings->runInBackground;
    if (!runInBackground || m_Block.alwaysPause)
    {
        // True just around the SetPlayerPause call; ShouldApplyPauseState uses it to tell the
        // device's request from the application's.
        m_DeviceInitiatedPause = true;
        if (want)
        {
            SetPlayerPause(kPlayerPartlyPaused, true);
            m_DeviceInitiatedPause = false;
            // The plug-in may do its own waiting here; without a hook a short sleep keeps the
            // paused loop from spinning.
            if (m_Block.whilePaused != nullptr)
                m_Block.whilePaused();
            else
                Thread::Sleep(0.1);
        }
        else
        {
            SetPlayerPause(kPlayerRunning, true);
            m_DeviceInitiatedPause = false;
        }
        return;
    }
    // m_EyeTexturesAvailable makes each side run once per pause, and it also keeps BeginFrame from
    // making new textures in the meantime.
    if (want && m_EyeTexturesAvailable)
    {
        ClearBackBuffer();
        m_EyeTexturesAvailable = false;
        DestroyEyeTextures();
    }
    else if (!want && !m_EyeTexturesAvailable)
    {
        CreateEyeTextures();
        m_EyeTexturesAvailable = true;
    }
}

bool VRDevice::PollDevice()
{
    return m_Active && m_Block.poll != nullptr && m_Block.poll() != 0;
}

void VRDevice::SetShowDeviceView(bool show)
{
    if (show == m_ShowDeviceView)
        return;
    m_ShowDeviceView = show;
    m_ClearPending = true;
    if (m_Active)
    {
        SendEvent(kVRDeviceEventShowDeviceView, show ? 1 : 0);
        SendDeviceStatus("vr_device_mirror_mode", show);
    }
}

// The accepted output and the input are kept for AudioDevicesChanged to compare with. An output
// that was refused isn't kept, so it still counts as different later.
void VRDevice::SetupAudioDevices()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr || audio->IsAudioDisabled())
        return;
    if (m_Definition->audioOutputDevice != nullptr)
    {
        const uint8_t* output = m_Definition->audioOutputDevice();
        if (audio->SetOutputDevice(output))
            KeepAudioId(output, m_AudioOutputId);
        else
            WarningString("XR: Error setting active audio output driver.  Falling back to default.");
    }
    if (m_Definition->audioInputDevice != nullptr)
    {
        const uint8_t* input = m_Definition->audioInputDevice();
        audio->SetSecondDeviceIdentifier(input);
        KeepAudioId(input, m_AudioInputId);
    }
}

// Takes part only when the definition names both devices. A null answer counts as no change, so a
// device that briefly reports nothing doesn't reset the audio.
bool VRDevice::AudioDevicesChanged() const
{
    if (m_Definition->audioOutputDevice == nullptr || m_Definition->audioInputDevice == nullptr)
        return false;
    const uint8_t* output = m_Definition->audioOutputDevice();
    const uint8_t* input = m_Definition->audioInputDevice();
    return (output != nullptr && !SameAudioId(output, m_AudioOutputId)) ||
           (input != nullptr && !SameAudioId(input, m_AudioInputId));
}

// Runs from both BeginFrame and Update. Cameras without a game object or a target eye are passed
// over, and poses are written only while the world is playing.
void VRDevice::UpdateCameraTracking()
{
    if (!m_Block.trackedEyePoses || m_Input == nullptr)
        return;
    const dynamic_array<Camera*>& cameras = GetAllCamerasList();
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        Camera* camera = cameras[i];
        if (camera == nullptr || camera->GetGameObjectPtr() == nullptr)
            continue;
        Transform* transform = camera->GetGameObjectPtr()->GetTransformPtr();
        if (transform == nullptr || camera->GetTargetEye() == 0)
            continue;
        // The exclusion list is keyed by the camera's ID but the overrides by the transform's, so
        // the two must not be mixed up.
        if (IsCameraTrackingDisabled(int32_t(camera->GetInstanceID())))
            m_Input->RemoveTrackingOverride(int32_t(transform->GetInstanceID()));
        else if (IsWorldPlayingThisFrame())
            ApplyTrackingToCamera(*camera, *transform);
    }
}

// Sets the transform to the headset's centre-eye pose on top of the base held by its override.
// With a base at (0, 1, 0), no base rotation and a centre eye at (0, 1.6, 0), the local position
// becomes (0, 2.6, 0).
void VRDevice::ApplyTrackingToCamera(Camera& camera, Transform& transform)
{
    const int32_t id = int32_t(transform.GetInstanceID());
    // Comes before GetOverride, so there is an entry to read for a camera tracked for the first
    // time.
    m_Input->AddTrackingOverride(id);
    const TrackingOverride base = m_Input->GetOverride(id);
    // The XR input layer answers the centre eye first when one of its plug-ins reports it.
    XRInputTracking* xr = XRInputTracking::GetIfExists();
    // Without positional tracking the position is left alone, while the rotation below still
    // follows the head.
    if (m_PositionalTracking)
    {
        Vector3f centre;
        if (xr == nullptr || !xr->TryGetNodePosition(kVRNodeCenterEye, centre))
            centre = m_Input->GetNodeLocalPosition(kVRNodeCenterEye, 0);
        transform.SetLocalPosition(base.position + RotateVectorByQuat(base.rotation, centre));
    }
    Quaternionf centreRotation;
    if (xr == nullptr || !xr->TryGetNodeRotation(kVRNodeCenterEye, centreRotation))
        centreRotation = m_Input->GetNodeLocalRotation(kVRNodeCenterEye, 0);
    transform.SetLocalRotation(base.rotation * centreRotation);
    if (m_Block.clipPlanes != nullptr)
        m_Block.clipPlanes(GetGraphicsCaps().usesReverseZ, camera.GetNear(), camera.GetFar());
}

// Returns 1 or 0. A null array counts as no entries, but the count goes on as given so that the
// manager can report the mismatch; m_UpdatedThisFrame is the registration window.
intptr_t VRDevice::RegisterCompositorLayers(const CompositorLayerRegistration* layers, int32_t count)
{
    const size_t entries = layers != nullptr && count > 0 ? size_t(count) : 0;
    return m_CompositorLayers.RegisterLayers(layers, entries, count, m_UpdatedThisFrame, m_Block) ? 1 : 0;
}

void VRDevice::UpdateCompositorLayer(int32_t index, const CompositorLayerUpdate* layer)
{
    if (layer != nullptr)
        m_CompositorLayers.UpdateLayer(index, *layer);
}

RenderTexture* VRDevice::GetCompositorLayerTexture(int32_t index)
{
    return m_CompositorLayers.GetLayerTexture(index);
}

Vector3f VRDevice::GetNodePosition(int32_t node)
{
    return m_Input != nullptr ? m_Input->GetNodeLocalPosition(node, 0) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf VRDevice::GetNodeRotation(int32_t node)
{
    return m_Input != nullptr ? m_Input->GetNodeLocalRotation(node, 0) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

void VRDevice::SetAutoCameraTrackingDisabled(Camera* camera, bool disabled)
{
    if (camera == nullptr)
        return;
    const int32_t id = int32_t(camera->GetInstanceID());
    if (disabled)
        m_TrackingExcludedCameras.insert(id, 1);
    else
        m_TrackingExcludedCameras.erase(id);
}

bool VRDevice::IsCameraTrackingDisabled(int32_t instanceID) const
{
    auto found = m_TrackingExcludedCameras.find(instanceID);
    return found != m_TrackingExcludedCameras.end() && (found->second & 1) != 0;
}

VRDevice* VRDevice::GetTrackingDevice()
{
    return GetLegacyVRDevice();
}

void VRDevice::Recenter()
{
    if (m_Active && m_Block.event != nullptr)
        m_Block.event(kVRDeviceEventRecenter, 0);
}

// Makes one splash screen at most. A factory, if set, replaces the built-in screen and the
// settings taken from the definition.
void VRDevice::CreateSplashScreen()
{
    if (m_SplashScreen != nullptr)
        return;
    if (m_SplashFactory != nullptr)
    {
        m_SplashScreen = m_SplashFactory(this);
        return;
    }
    VRSplashSettings settings;
    settings.followMode = m_Definition->splashFixed != 0 ? 0 : 1;
    m_SplashScreen = ZORVA_NEW(VRSplashScreen, kMemVR)(settings, this);
}

void VRDevice::UpdateSplashScreen()
{
    // Update returning false means the splash is over; it is then freed, and pause requests count
    // again.
    if (m_SplashScreen == nullptr || m_SplashScreen->Update(nullptr))
        return;
    ZORVA_DELETE(m_SplashScreen, kMemVR);
    m_SplashScreen = nullptr;
}

bool VRDevice::HasSplashScreen()
{
    return VRSplashScreen::IsConfigured();
}

// Remembers whether the plug-in named an adapter. StartRendering warns about a wrong adapter only
// if the definition has the hook and it gave no answer.
intptr_t VRDevice::QueryGraphicsAdapter(intptr_t adapter)
{
    m_AdapterQueryFailed = false;
    if (m_Definition->graphicsAdapter != nullptr)
        if (const intptr_t answer = m_Definition->graphicsAdapter(adapter))
            return answer;
    m_AdapterQueryFailed = true;
    return 0;
}

intptr_t VRDevice::InvokeDefinitionHook1(intptr_t a, intptr_t b)
{
    return m_Definition->hook1 != nullptr ? m_Definition->hook1(a, b) : 0;
}

intptr_t VRDevice::InvokeDefinitionHook2(intptr_t a, intptr_t b)
{
    return m_Definition->hook2 != nullptr ? m_Definition->hook2(a, b) : 0;
}

// Refused with an error while cameras are rendering, because the eyes of one frame must share a
// scale, and when the rendering path can't do it.
void VRDevice::SetRenderViewportScale(float scale)
{
    if (!m_BetweenFrames)
    {
        ErrorString("Cannot change renderViewportScale while cameras are rendering!");
        return;
    }
    if (!m_ViewportScaleSupported)
    {
        ErrorString("RenderViewportScale is not supported on this rendering path");
        return;
    }
    // Held to 0 to 1: -0.2 becomes 0 and 1.7 becomes 1. The event goes out only if the clamped
    // value differs from the present one.
    const float clamped = scale < 0.0f ? 0.0f : (scale > 1.0f ? 1.0f : scale);
    if (std::fabs(clamped - m_RenderViewportScale) > 0.000001f)
    {
        m_RenderViewportScale = clamped;
        SendEvent(kVRDeviceEventRenderViewportScale, intptr_t(FloatBits(clamped)));
    }
}

void VRDevice::SetOcclusionMaskScale(float scale)
{
    // Values below 1 are raised to 1. An inactive device keeps the value without telling the
    // plug-in.
    const float value = scale > 1.0f ? scale : 1.0f;
    if (std::fabs(m_OcclusionMaskScale - value) <= 0.000001f)
        return;
    m_OcclusionMaskScale = value;
    if (m_Active && m_Block.occlusionMaskScale != nullptr)
        m_Block.occlusionMaskScale(m_OcclusionMaskScale);
}

void VRDevice::SetRenderViewportScaleSupported(bool supported)
{
    if (!supported && m_RenderViewportScale != 1.0f)
    {
        ErrorString("RenderViewportScale is not supported on this rendering path");
        // Called while m_ViewportScaleSupported still has its old value, since the setter refuses
        // once the flag is false; that is why the flag is written last.
        SetRenderViewportScale(1.0f);
    }
    m_ViewportScaleSupported = supported;
}

// Keeps the old scale if the eye textures wouldn't fit in memory. That test needs an existing eye
// texture; without one the scale is stored and CreateEyeTextures deals with the size.
void VRDevice::SetRenderScale(float scale)
{
    if (std::fabs(m_RenderScale - scale) <= 0.000001f)
        return;
    RenderTexture* eye = m_EyeTextureManager != nullptr ? m_EyeTextureManager->GetEyeTexture(0) : nullptr;
    if (eye != nullptr && m_EyeTextureManager->GetEyeTextureMemorySize(*eye, scale) == 0)
    {
        WarningStringMsg("The Requested Render Scale: %f, is too large. Not enough memory to allocate Eye Textures. "
                         "VRSettings.renderScale reverted to %f.",
                         double(scale), double(m_RenderScale));
        return;
    }
    m_RenderScale = scale;
    if (m_Active)
    {
        SendEvent(kVRDeviceEventRenderScale, intptr_t(FloatBits(scale)));
        // The textures may be in use now, so the rebuild waits for BeginFrame.
        m_RecreateEyeTextures = true;
    }
}

intptr_t VRDevice::ShowDeviceSplash(intptr_t a, intptr_t b, intptr_t c)
{
    return m_Active && m_Block.showSplash != nullptr ? m_Block.showSplash(a, b, c) : 0;
}

intptr_t VRDevice::HideDeviceSplash()
{
    return m_Active && m_Block.hideSplash != nullptr ? m_Block.hideSplash() : 0;
}

intptr_t VRDevice::DeviceHookD()
{
    return m_Active && m_Block.hookD != nullptr ? m_Block.hookD() : 0;
}

core::string VRDevice::GetDeviceName()
{
    // The length is bounded by the array, as a name that fills it completely has no terminating
    // zero.
    return core::string(m_Definition->deviceName, strnlen(m_Definition->deviceName, sizeof(m_Definition->deviceName)));
}

core::string VRDevice::GetDeviceModel()
{
    return core::string(m_Block.modelName, strnlen(m_Block.modelName, sizeof(m_Block.modelName)));
}

void VRDevice::SetDeviceMatrix(const Matrix4x4f* matrix)
{
    if (m_Block.deviceMatrix != nullptr)
        m_Block.deviceMatrix(matrix);
}

bool VRDevice::SetMirrorBlitMode(int32_t mode)
{
    // Refuses when no headset is present, when the plug-in has locked the mode, and for modes
    // above 5; the old mode then stays.
    if (!m_Present || mode > kMaxMirrorBlitMode || m_Block.mirrorModeLocked)
        return false;
    m_Block.mirrorBlitMode = mode;
    return true;
}

void VRDevice::DeviceHookA()
{
    if (m_Block.hookA != nullptr)
        m_Block.hookA();
}

int32_t VRDevice::DeviceHookB(int32_t value)
{
    return m_Block.hookB != nullptr ? m_Block.hookB(value) : 0;
}

int32_t VRDevice::DeviceHookC()
{
    return m_Block.hookC != nullptr ? m_Block.hookC() : 2;
}

bool VRDevice::TryGetGPULastFrameTime(float* seconds)
{
    // An inactive device leaves the output untouched. An active one without a figure writes 0 and
    // returns false, so the caller must look at the result to tell that from a real 0.
    if (!m_Active || seconds == nullptr)
        return false;
    *seconds = m_Block.gpuLastFrameTime.present ? m_Block.gpuLastFrameTime.value : 0.0f;
    return m_Block.gpuLastFrameTime.present;
}

bool VRDevice::TryGetDroppedFrameCount(int32_t* count)
{
    if (!m_Active || count == nullptr)
        return false;
    *count = m_Block.droppedFrameCount.present ? m_Block.droppedFrameCount.value : 0;
    return m_Block.droppedFrameCount.present;
}

bool VRDevice::TryGetFramePresentCount(int32_t* count)
{
    if (!m_Active || count == nullptr)
        return false;
    *count = m_Block.framePresentCount.present ? m_Block.framePresentCount.value : 0;
    return m_Block.framePresentCount.present;
}

// The boundary goes to the block of the device under the XR shim, which is this one's unless the shim replaced it.
bool VRDevice::TryGetBoundaryDimensions(Vector3f* dimensions, int32_t kind)
{
    VRDevice* device = GetLegacyVRDevice();
    if (device == nullptr || device->m_Block.boundaryDimensions == nullptr || dimensions == nullptr)
        return false;
    return device->m_Block.boundaryDimensions(dimensions, kind);
}

bool VRDevice::TryGetBoundaryGeometry(dynamic_array<Vector3f>* points, int32_t kind)
{
    VRDevice* device = GetLegacyVRDevice();
    if (device == nullptr || device->m_Block.boundaryGeometry == nullptr || points == nullptr)
        return false;
    return device->m_Block.boundaryGeometry(kind, &points);
}

bool VRDevice::GetBoundaryConfigured()
{
    VRDevice* device = GetLegacyVRDevice();
    return device != nullptr && device->m_Block.boundaryConfigured != nullptr && device->m_Block.boundaryConfigured();
}

void VRDevice::SetBoundaryVisible(bool visible)
{
    VRDevice* device = GetLegacyVRDevice();
    if (device != nullptr && device->m_Block.setBoundaryVisible != nullptr)
        device->m_Block.setBoundaryVisible(visible);
}

bool VRDevice::GetBoundaryVisible()
{
    VRDevice* device = GetLegacyVRDevice();
    return device != nullptr && device->m_Block.boundaryVisible != nullptr && device->m_Block.boundaryVisible();
}

Vector3f VRDevice::GetPlayAreaDimensions()
{
    Vector3f dimensions(0, 0, 0);
    // Returns zeros on failure, even if the callback had written something before it declined.
    return TryGetBoundaryDimensions(&dimensions, kBoundaryPlayArea) ? dimensions : Vector3f(0, 0, 0);
}

Vector3f VRDevice::GetTrackedAreaDimensions()
{
    Vector3f dimensions(0, 0, 0);
    return TryGetBoundaryDimensions(&dimensions, kBoundaryTrackedArea) ? dimensions : Vector3f(0, 0, 0);
}

void VRDevice::GetPlayAreaGeometry(dynamic_array<Vector3f>* points)
{
    TryGetBoundaryGeometry(points, kBoundaryPlayArea);
}

void VRDevice::GetTrackedAreaGeometry(dynamic_array<Vector3f>* points)
{
    TryGetBoundaryGeometry(points, kBoundaryTrackedArea);
}

int32_t VRDevice::GetStereoRenderingPath()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->m_StereoRenderingPath : 0;
}

VRDevice* GetLegacyVRDevice()
{
    // Gives null when the device below the shim is of another class, so callers must test the
    // result.
    return dynamic_cast<VRDevice*>(GetVRDeviceBelowShim());
}

int32_t VRDevice::GetEyeDepthFormat()
{
    return m_Active && m_EyeTextureManager != nullptr ? m_EyeTextureManager->GetDepthFormat() : 2;
}

int32_t VRDevice::GetEyeTextureWidth()
{
    // Without an eye size the eyes go to the frame buffer and the whole screen width is reported,
    // not half of it; ComputeEyeViewport makes the split.
    if (m_Block.eyeTextureWidth == 0)
        return GetScreenManagerPtr() != nullptr ? GetScreenManagerPtr()->GetWidth() : 0;
    // Rounds to the nearest pixel: 1001 at a scale of 1.5 is 1501.5 and becomes 1502.
    return int32_t(std::floor(m_RenderScale * float(m_Block.eyeTextureWidth) + 0.5f));
}

int32_t VRDevice::GetEyeTextureHeight()
{
    if (m_Block.eyeTextureHeight == 0)
        return GetScreenManagerPtr() != nullptr ? GetScreenManagerPtr()->GetHeight() : 0;
    return int32_t(std::floor(m_RenderScale * float(m_Block.eyeTextureHeight) + 0.5f));
}

RenderTextureDesc VRDevice::GetEyeTextureDescriptor()
{
    if (m_EyeTextureManager != nullptr)
        return m_EyeTextureManager->GetDefaultEyeTextureDesc();
    return IVRDevice::GetEyeTextureDescriptor();
}

int32_t VRDevice::GetEyeTextureDimension()
{
    return m_EyeTextureManager != nullptr && (m_EyeTextureManager->GetRequestedLayout() & 4) != 0 ? 5 : 2;
}

bool VRDevice::UsesSharedEyeTexture()
{
    return m_EyeTextureManager != nullptr &&
           (m_EyeTextureManager->GetCurrentLayout() & (kVRLayoutDoubleWide | kVRLayoutTextureArray)) != 0;
}

RenderTexture* VRDevice::GetEyeTexture(int32_t eye)
{
    return m_EyeTextureManager != nullptr ? m_EyeTextureManager->GetEyeTexture(eye) : nullptr;
}

RenderTexture* VRDevice::GetDeviceEyeTexture(int32_t eye)
{
    return m_EyeTextureManager != nullptr ? m_EyeTextureManager->GetDeviceEyeTexture(eye) : nullptr;
}

float VRDevice::GetEffectiveViewportScale()
{
    if (m_Block.eyeViewport != nullptr)
        return m_Block.eyeViewport(this).width;
    return m_RenderViewportScale;
}

// The plug-in's own rectangle wins over the engine's scale. zeroOffset drops its origin for
// callers that need the size alone.
Rectf VRDevice::GetEyeViewport(bool zeroOffset)
{
    if (m_Block.eyeViewport != nullptr)
    {
        Rectf rect = m_Block.eyeViewport(this);
        if (zeroOffset)
        {
            rect.x = 0.0f;
            rect.y = 0.0f;
        }
        return rect;
    }
    return Rectf(0.0f, 0.0f, m_RenderViewportScale, m_RenderViewportScale);
}

bool VRDevice::IsEyeViewportFull()
{
    const Rectf rect = GetEyeViewport(true);
    const float scale = GetEffectiveViewportScale();
    return std::fabs(rect.x) <= 0.000001f && std::fabs(rect.y) <= 0.000001f &&
           std::fabs(scale - rect.width) <= 0.000001f && std::fabs(scale - rect.height) <= 0.000001f;
}

// Places the camera's rectangle inside the eye viewport and then, for a shared target, into the
// eye's half. A viewport of 0.8 by 0.8 and a camera rectangle of half width give a width of 0.4;
// for eye 1 with pass mode 0 this becomes x 0.5 and width 0.2.
Rectf VRDevice::ComputeEyeViewport(const Rectf& cameraRect, int32_t eye, int32_t passMode, int32_t layout)
{
    const Rectf v = GetEyeViewport(false);
    Rectf r(v.x + cameraRect.x * v.width, v.y + cameraRect.y * v.height, v.width * cameraRect.width,
            v.height * cameraRect.height);
    // Both eyes share one target side by side.
    if (layout == kVRLayoutDoubleWide || (m_Definition->perEyeFramebuffers == 0 && m_Block.eyeTextureSetCount == 0))
    {
        // Pass mode 1 draws both eyes in one go, so no half is picked here; for other modes eye 1
        // starts at 0.5.
        const float f = passMode == 1 ? 1.0f : 0.5f;
        const float offset = passMode == 1 ? 0.0f : float(eye) * 0.5f;
        r.x = offset + f * r.x;
        r.width = f * r.width;
    }
    return r;
}

// Halves a rectangle and moves it into the eye's side: x 0.2 and width 0.6 become x 0.6 and width
// 0.3 for eye 1. Returns false, leaving the output alone, for any stereo mode but 1.
bool VRDevice::GetDoubleWideEyeViewport(int32_t eye, int32_t stereoMode, const Rectf* in, Rectf* out)
{
    if (stereoMode != 1 || in == nullptr || out == nullptr)
        return false;
    *out = *in;
    out->x = (in->x + float(eye)) * 0.5f;
    out->width = in->width * 0.5f;
    return true;
}

// Uses the plug-in's ratio if it provides one, else the pixel size of the eye's viewport. Two eyes
// sharing a 1920 by 1080 screen have 960 by 1080 each, about 0.89. A null camera rectangle means
// the full one.
float VRDevice::GetEyeAspectRatio(const Rectf* cameraRect, int32_t eye, int32_t stereoMode)
{
    if (m_Active && m_Block.providesAspectRatio)
        return m_Block.aspectRatio;
    const Rectf rect = cameraRect != nullptr ? *cameraRect : Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    const int32_t layout = m_EyeTextureManager != nullptr ? m_EyeTextureManager->GetCurrentLayout() : 0;
    const Rectf r = ComputeEyeViewport(rect, eye, stereoMode, layout);
    return (r.width * float(GetEyeTextureWidth())) / (r.height * float(GetEyeTextureHeight()));
}

bool VRDevice::UsesTrackedEyePoses() const
{
    return m_Input != nullptr && m_Block.trackedEyePoses;
}

float VRDevice::GetStereoSeparation()
{
    return UsesTrackedEyePoses() ? m_Input->GetEyeSeparation() : 0.064f;
}

float VRDevice::GetEyeDistance()
{
    if (m_Input == nullptr)
        return 0.0f;
    const Vector3f difference = GetNodePosition(kVRNodeRightEye) - GetNodePosition(kVRNodeLeftEye);
    if (difference.x == 0.0f && difference.y == 0.0f && difference.z == 0.0f)
        return 0.0f;
    return Magnitude(difference);
}

void VRDevice::BeginEyeRender(Camera* camera, int32_t eye, int32_t stereoMode)
{
    if (!m_Active)
        return;
    // Runs for the first eye after EndFrame, once per frame: it fixes the viewport scale, tells
    // both plug-in routes and closes the time in which the scale may change.
    if (m_BetweenFrames)
    {
        const float scale = GetRenderViewportScale();
        SendEvent(kVRDeviceEventRenderViewportScale, intptr_t(FloatBits(scale)));
        SendEvent(kVRDeviceEventFirstEye, intptr_t(m_Block.frameIndex));
        SendRenderThreadEvent(kVRRenderThreadEventRenderViewportScale, intptr_t(FloatBits(scale)));
        SendRenderThreadEvent(kVRRenderThreadEventFirstEye, intptr_t(m_Block.frameIndex));
        m_BetweenFrames = false;
    }
    // DrawOcclusionMesh reads this to know whose mesh to draw; EndEyeRender sets it back to -1,
    // which means no eye.
    m_CurrentEye = eye;
    if (HasGfxDevice())
        GetGfxDevice().SetStereoEyeFlag(eye != 0);
    if (m_Block.eyeTextureSetCount >= 1)
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            if (CameraStackRenderingState* stack = manager->GetCurrentCameraStack())
                stack->SetEyeIndex(uint32_t(eye));
    }
    if (camera != nullptr)
    {
        const int32_t layout = m_EyeTextureManager != nullptr ? m_EyeTextureManager->GetCurrentLayout() : 0;
        // The result replaces the rectangle it was computed from, so the camera must come in with
        // its own rectangle and not one already narrowed for an eye.
        camera->SetNormalizedViewportRect(
            ComputeEyeViewport(camera->GetNormalizedViewportRect(), eye, stereoMode, layout));
    }
}

void VRDevice::EndEyeRender(Camera*, int32_t eye)
{
    if (!m_Active)
        return;
    m_CurrentEye = -1;
    SendRenderThreadEvent(kVRRenderThreadEventEyeEnded, eye);
    if (HasGfxDevice())
        GetGfxDevice().SetStereoEyeFlag(false);
}

// With tracked poses the input object builds the matrix from the camera's transform, passing 0 if
// there is none. Otherwise the camera's own view is shifted sideways by half the separation; any
// eye other than 0 or 1 stays in the centre.
Matrix4x4f VRDevice::GetEyeViewMatrix(Camera* camera, int32_t eye)
{
    if (camera != nullptr && UsesTrackedEyePoses())
    {
        GameObject* gameObject = camera->GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        return m_Input->GetEyeViewMatrix(eye, transform != nullptr ? int32_t(transform->GetInstanceID()) : 0);
    }
    Matrix4x4f view = camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;
    if ((eye == 0 || eye == 1) && camera != nullptr)
    {
        float d = eye == 0 ? -0.5f : 0.5f;
        if (m_Block.invertEyeOffset)
            d = -d;
        // A left eye with a separation of 0.064 gets 0.032 added, which moves the world to the
        // right in its view. invertEyeOffset swaps the two eyes.
        view.Get(0, 3) -= camera->GetStereoSeparation() * d;
    }
    return view;
}

// The plug-in's projection is used if its callback returns true; else an off-centre frustum is
// built from the field of view and aspect ratio. nearAdd and farAdd push the planes out for the
// culling camera. The camera must not be null.
Matrix4x4f VRDevice::CalculateEyeProjection(Camera* camera, int32_t eye, float nearAdd, float farAdd)
{
    const float nearPlane = camera->GetNear() + nearAdd;
    const float farPlane = camera->GetFar() + farAdd;
    Matrix4x4f out;
    if (m_Block.eyeProjection != nullptr && m_Block.eyeProjection(eye, &out, nearPlane, farPlane))
        return out;
    const float fov = ProvidesFieldOfView() ? GetFieldOfView() : camera->GetFieldOfView();
    const Rectf& viewport = camera->GetNormalizedViewportRect();
    const float aspect = GetEyeAspectRatio(&viewport, eye, m_StereoRenderingMode);
    // Half the height of the near plane, from half the field of view turned into radians: 90
    // degrees gives tan 45 = 1, so t equals the near distance.
    const float t = nearPlane * std::tan(fov * 0.5f / 360.0f * 2.0f * 3.14159265358979f);
    float left = -aspect * t, right = aspect * t;
    if (eye == 0 || eye == 1)
    {
        const float convergence = camera->GetStereoConvergence();
        // Shifts the frustum so that the eyes' views meet at the convergence distance. With near
        // 0.1, separation 0.064 and convergence 10 the left eye's shift is -0.00032, which moves
        // both sides right. A convergence of 0 means no shift and avoids dividing by it.
        const float shift = convergence != 0.0f
                                ? nearPlane * (eye == 0 ? -0.5f : 0.5f) * camera->GetStereoSeparation() / convergence
                                : 0.0f;
        left -= shift;
        right -= shift;
    }
    out.SetFrustum(left, right, -t, t, nearPlane, farPlane);
    return out;
}

// Takes a perspective matrix apart into its six planes, scales the sides and builds it again, so
// it also works on a matrix that came from the plug-in. A zoom of 1 returns the input unchanged,
// without rounding errors.
Matrix4x4f VRDevice::ApplyFieldOfViewZoom(const Matrix4x4f& projection, float zoom)
{
    if (std::fabs(zoom - 1.0f) <= 0.000001f)
        return projection;
    // The frustum's planes at the near plane, read back from the perspective matrix.
    const float m00 = projection.Get(0, 0), m11 = projection.Get(1, 1);
    const float m02 = projection.Get(0, 2), m12 = projection.Get(1, 2);
    const float m22 = projection.Get(2, 2), m23 = projection.Get(2, 3);
    // Undoes the depth terms of a frustum matrix. Near 1 and far 3 give m22 = -2 and m23 = -3;
    // then -3 / -3 = 1 and -3 / -1 = 3.
    const float nearPlane = m23 / (m22 - 1.0f);
    const float farPlane = m23 / (m22 + 1.0f);
    float left = nearPlane * (m02 - 1.0f) / m00;
    float right = nearPlane * (m02 + 1.0f) / m00;
    float bottom = nearPlane * (m12 - 1.0f) / m11;
    float top = nearPlane * (m12 + 1.0f) / m11;
    // The sides get the inverse of the zoom: a zoom of 2 passes 0.5.
    ScaleFrustumSides(left, right, top, bottom, nearPlane, 1.0f / zoom);
    Matrix4x4f out;
    out.SetFrustum(left, right, bottom, top, nearPlane, farPlane);
    return out;
}

Matrix4x4f VRDevice::GetEyeProjectionMatrix(Camera* camera, int32_t eye)
{
    if (camera == nullptr)
        return Matrix4x4f::identity;
    return ApplyFieldOfViewZoom(CalculateEyeProjection(camera, eye, 0.0f, 0.0f), m_FieldOfViewZoom);
}

// Builds one view and projection that cover both eyes, so culling can run once for the pair.
// Starts from the centre view (eye 2); the plug-in may replace both matrices, and then nothing
// more is done to them. The separation is optional and is written even in that case.
void VRDevice::GetStereoCullingMatrices(Camera* camera, Matrix4x4f* view, Matrix4x4f* projection, float* separation)
{
    if (camera == nullptr || view == nullptr || projection == nullptr)
        return;
    *view = GetEyeViewMatrix(camera, 2);
    const float eyeSeparation = UsesTrackedEyePoses() ? m_Input->GetEyeSeparation() : camera->GetStereoSeparation();
    if (separation != nullptr)
        *separation = eyeSeparation;
    if (m_Block.cullingMatrices != nullptr && m_Block.cullingMatrices(view, projection))
        return;
    // Takes half the horizontal angle as half the vertical one times the aspect ratio: 60 degrees
    // at 1.5 gives 45, so t is 1 and a separation of 0.064 sets the eye back by 0.032.
    const float t = std::tan(camera->GetFieldOfView() * 0.5f * camera->GetAspect() / 360.0f * 2.0f * 3.14159265358979f);
    const float d = eyeSeparation * 0.5f / t;
    Vector3f scale(1.0f, 1.0f, 1.0f);
    GameObject* gameObject = camera->GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // The separation is in the space of the camera's parent, so a scaled rig needs the set-back
    // scaled with it; without a parent the scale stays 1.
    if (transform != nullptr && transform->GetParent() != nullptr)
        scale = transform->GetParent()->GetLossyScale();
    const Vector3f offset(d * scale.x, d * scale.y, d * scale.z);
    // The culling eye moves back along the viewing axis so that one frustum covers both eyes.
    const Vector3f v(-view->Get(2, 0) * offset.x, -view->Get(2, 1) * offset.y, -view->Get(2, 2) * offset.z);
    // Multiplies the view by a translation of v, for which just the last column changes.
    for (int row = 0; row < 3; ++row)
        view->Get(row, 3) += view->Get(row, 0) * v.x + view->Get(row, 1) * v.y + view->Get(row, 2) * v.z;
    // The eye moved back by this length, so near and far grow by it to keep the planes about where
    // they were.
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    *projection = ApplyFieldOfViewZoom(CalculateEyeProjection(camera, 2, length, length), m_FieldOfViewZoom);
}

// The plug-in's mirror rectangles are fractions of the eye viewport and are scaled into it.
// Returns false, with the outputs untouched, if it provides none.
bool VRDevice::GetMirrorEyeRects(Rectf* left, Rectf* right)
{
    if (!m_Block.providesMirrorRects)
        return false;
    const float s = GetEffectiveViewportScale();
    const Rectf v = m_Block.eyeViewport != nullptr ? m_Block.eyeViewport(this) : Rectf(0.0f, 0.0f, s, s);
    const float* l = m_Block.leftMirrorRect;
    const float* r = m_Block.rightMirrorRect;
    *left = Rectf(v.x + v.width * l[0], v.y + v.height * l[1], v.width * l[2], v.height * l[3]);
    *right = Rectf(v.x + v.width * r[0], v.y + v.height * r[1], v.width * r[2], v.height * r[3]);
    // Both eyes lie in one texture here, so each rectangle shrinks to its half: a full right
    // rectangle becomes x 0.5 and width 0.5.
    if (m_EyeTextureManager != nullptr && m_EyeTextureManager->GetCurrentLayout() == kVRLayoutDoubleWide)
    {
        left->x *= 0.5f;
        left->width *= 0.5f;
        right->width *= 0.5f;
        right->x = right->x * 0.5f + 0.5f;
    }
    return true;
}

void VRDevice::MirrorEyeRects(Rectf* left, Rectf* right, bool allowDeviceRects)
{
    if (allowDeviceRects && GetMirrorEyeRects(left, right))
        return;
    const int32_t layout = m_EyeTextureManager != nullptr ? m_EyeTextureManager->GetCurrentLayout() : 0;
    const Rectf full(0.0f, 0.0f, 1.0f, 1.0f);
    *left = ComputeEyeViewport(full, 0, 0, layout);
    *right = ComputeEyeViewport(full, 1, 0, layout);
}

// Copies the eyes to the window once per camera stack, after its last camera; earlier cameras
// return, as the picture isn't finished. Mirror mode 0 switches the copy off.
void VRDevice::MirrorToGameView()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        if (CameraStackRenderingState* stack = manager->GetCurrentCameraStack())
            if (!stack->IsLastCamera())
                return;
    if (!m_ShowDeviceView || m_Block.mirrorBlitMode == 0 || m_EyeTextureManager == nullptr)
        return;
    ProfilerMarkerScope marker(s_MirrorToGameViewMarker);
    Rectf left, right;
    // Mode 4 passes over the plug-in's rectangles and shows the whole eye viewports.
    MirrorEyeRects(&left, &right, m_Block.mirrorBlitMode != 4);
    // A target set on the device takes mode 1 without letterboxing, whatever the block says; those
    // settings are for the window.
    if (m_MirrorTarget != nullptr)
        m_EyeTextureManager->MirrorToTarget(1, false, left, right, m_MirrorTarget);
    else
        m_EyeTextureManager->MirrorToTarget(m_Block.mirrorBlitMode, m_Block.mirrorLetterbox != 0, left, right,
                                            nullptr);
}

RenderTexture* VRDevice::GetCaptureTexture() const
{
    // The texture is kept by instance ID rather than by pointer, so one destroyed elsewhere is
    // looked up as null instead of being touched after its end. 0 means none.
    return m_CaptureTexture != 0 ? object_cast<RenderTexture>(Object::IDToPointer(m_CaptureTexture)) : nullptr;
}

void VRDevice::DestroyCaptureTexture()
{
    if (RenderTexture* texture = GetCaptureTexture())
    {
        // Unbinds the texture first, so the active target never refers to a deleted object.
        if (RenderTexture::GetActive(0) == texture)
            RenderTexture::SetActive(nullptr);
        DeleteObjectAndUnregister(texture);
    }
    m_CaptureTexture = 0;
}

// Does nothing without eye textures, since the manager supplies the description. An earlier
// capture texture is replaced, so there is one at a time.
void VRDevice::CreateCaptureTexture(int32_t width, int32_t height, int32_t mirrorMode)
{
    if (m_EyeTextureManager == nullptr)
        return;
    DestroyCaptureTexture();
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    if (texture == nullptr)
        return;
    m_CaptureTexture = texture->GetInstanceID();
    texture->SetHideFlags(61);
    texture->SetRenderTextureDesc(m_EyeTextureManager->GetMirrorTextureDesc(width, height));
    m_CaptureMirrorMode = mirrorMode;
}

void VRDevice::RenderCapture()
{
    RenderTexture* texture = GetCaptureTexture();
    if (texture == nullptr || m_EyeTextureManager == nullptr)
        return;
    Rectf left, right;
    MirrorEyeRects(&left, &right, true);
    RenderTexture* previous = RenderTexture::GetActive(0);
    m_EyeTextureManager->MirrorToTarget(m_CaptureMirrorMode, false, left, right, texture);
    // Puts back the target that was active before, except when that was the capture texture
    // itself.
    RenderTexture::SetActive(previous == texture ? nullptr : previous);
}

// Renders a last capture, reads it back and returns an image that the caller owns, or null on
// failure. The capture texture is used up either way once reading has begun, so
// CreateCaptureTexture must be called again for the next one.
ImageReference* VRDevice::CaptureEyeTexturesToImage()
{
    RenderTexture* texture = GetCaptureTexture();
    if (texture == nullptr || !HasGfxDevice())
        return nullptr;
    RenderCapture();
    const int32_t width = texture->GetWidth(), height = texture->GetHeight();
    Image* image = ZORVA_NEW(Image, kMemImage)(width, height, image_formats::kRGBA8);
    RenderTexture* previous = RenderTexture::GetActive(0);
    RenderTexture::SetActive(texture);
    // The validity test comes first, so nothing is read into an image whose memory couldn't be
    // had.
    const bool read = image->IsValid() && GetGfxDevice().CaptureScreenshot(RectInt(0, 0, width, height),
                                                                          image->GetImageData());
    RenderTexture::SetActive(previous == texture ? nullptr : previous);
    DestroyCaptureTexture();
    if (!read)
    {
        ZORVA_DELETE(image, kMemImage);
        return nullptr;
    }
    return image;
}

// Colour and depth go separately: with resolveAntiAliasing false the depth is still copied when
// the device submits it.
void VRDevice::ResolveIntoEyeTextures(const StereoRenderTexture* target, bool resolveAntiAliasing)
{
    if (m_EyeTextureManager == nullptr || target == nullptr)
        return;
    RenderTexture* left = target->GetTexture(0);
    RenderTexture* right = target->GetTexture(1);
    if (resolveAntiAliasing)
        m_EyeTextureManager->ResolveIntoEyeTextures(left, right);
    if (ShouldSubmitDepth())
        m_EyeTextureManager->CopyDepthIntoEyeTextures(left, right);
}

void VRDevice::CheckEyeTextureAntiAliasing(Camera* camera)
{
    if (!m_Active || camera == nullptr || !camera->GetAllowMSAA() || m_EyeTextureManager == nullptr)
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t samples = std::max(quality != nullptr ? quality->GetCurrent().antiAliasing : 0, 1);
    // Just marks the textures; BeginFrame does the rebuild, as a camera is in use at this point.
    if (samples != m_EyeTextureManager->GetAntiAliasing())
        m_RecreateEyeTextures = true;
}

// Matches a new surface to its eye and texture set and offers it to the plug-in, which may supply
// its own native texture through the slot. Returns 0 for surfaces that aren't device eye textures,
// and then renderDirectly is left as it was.
intptr_t VRDevice::OnEyeSurfaceCreated(void* nativeDevice, RenderSurfaceBase* surface, bool* renderDirectly,
                                       void* nativeResourceSlot)
{
    if (m_EyeTextureManager == nullptr || surface == nullptr)
        return 0;
    int32_t eye = 0, set = 0;
    bool neverDirect = false;
    if (!m_EyeTextureManager->RegisterDeviceSurface(surface, &eye, &set, &neverDirect))
        return 0;
    if (renderDirectly != nullptr)
        *renderDirectly = (m_Block.eyeTextureFlags & kVREyeNeverDirect) == 0;
    if (m_Block.eyeSurfaceCreated == nullptr)
        return 0;
    const VRSurfaceDescription description = MakeVRSurfaceDescription(*surface);
    return m_Block.eyeSurfaceCreated(eye, set, nativeDevice, m_EyeTextureManager->GetEffectiveLayout(), &description,
                                     nativeResourceSlot);
}

bool VRDevice::OnEyeSurfaceDestroyed(void*, RenderSurfaceBase* surface)
{
    if (m_EyeTextureManager == nullptr)
        return false;
    int32_t eye = 0, set = 0;
    // The plug-in is asked only about surfaces the manager knows, with the eye and set found here.
    // False means it took no part.
    if (!m_EyeTextureManager->FindDeviceSurface(surface, &eye, &set) || m_Block.eyeSurfaceDestroyed == nullptr)
        return false;
    return m_Block.eyeSurfaceDestroyed(eye, set, surface->colorSurface != 0);
}

// Draws the mesh over the parts of the image the lenses hide. It needs an eye in progress, so it
// has to be called between BeginEyeRender and EndEyeRender.
void VRDevice::DrawOcclusionMesh(const Rectf* cameraViewport)
{
    if (!m_Active || m_CurrentEye < 0 || !m_OcclusionMeshEnabled || !IsEyeViewportFull())
        return;
    if (m_Block.occlusionMeshEye != nullptr)
        m_Block.occlusionMeshEye(m_CurrentEye);
    if (m_Block.occlusionMesh == nullptr || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (device.GetSinglePassStereo() != 0)
    {
        // Both eyes in one pass: each eye's mesh into its half of the target.
        const int32_t mode = device.GetSinglePassStereo();
        const Rectf whole = cameraViewport != nullptr ? *cameraViewport : Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        // Kept because the loop changes the viewport for each eye, and the camera's later drawing
        // needs the one it had.
        const RectInt previous = device.GetViewport();
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            void* vertices = nullptr;
            void* indices = nullptr;
            int32_t count = 0;
            m_Block.occlusionMesh(eye, &vertices, &indices, &count);
            Rectf rect;
            // True for mode 1 alone; other single-pass modes draw with the viewport as it stands.
            // On a 2000 by 1000 surface the full rectangle puts eye 1 at x 1000 with a width of
            // 1000.
            if (GetDoubleWideEyeViewport(eye, mode, &whole, &rect))
            {
                const float width = float(device.GetActiveRenderSurfaceWidth());
                const float height = float(device.GetActiveRenderSurfaceHeight());
                device.SetViewport(RectInt(int32_t(rect.x * width), int32_t(rect.y * height), int32_t(rect.width * width),
                                           int32_t(rect.height * height)));
            }
            DrawOcclusionGeometry(static_cast<const float*>(vertices), static_cast<const int32_t*>(indices), count,
                                  m_OcclusionMaskScale);
        }
        device.SetViewport(previous);
        return;
    }
    void* vertices = nullptr;
    void* indices = nullptr;
    int32_t count = 0;
    m_Block.occlusionMesh(m_CurrentEye, &vertices, &indices, &count);
    DrawOcclusionGeometry(static_cast<const float*>(vertices), static_cast<const int32_t*>(indices), count,
                          m_OcclusionMaskScale);
}
