#pragma once
// The contract between the VR device layer and a device plug-in. Each VR device embeds one block, zeroes it and
// hands its address to the plug-in's initialise callback; the plug-in writes its settings, flags and callback
// pointers into it, and the engine reads them, calls the callbacks and writes a few fields of its own (the frame
// index, the model name when the device goes). Plug-ins are compiled against this layout, so every offset and
// code here is fixed. A field left zero means "not provided" or the stated default; a null callback means the
// feature is absent and every caller checks for null first. Callbacks get no context: a plug-in keeps its own.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class VRDevice;
struct RenderSurfaceBase;

// Codes of the main-thread event callback (offset 240).
enum VRDeviceEvent : int32_t
{
    kVRDeviceEventUpdate = 0,
    kVRDeviceEventFixedUpdate = 1,
    kVRDeviceEventWaitedForGPU = 2,
    kVRDeviceEventBeginFrame = 3,
    kVRDeviceEventRenderViewportScale = 4,
    kVRDeviceEventFirstEye = 5,
    kVRDeviceEventBeginFrameDone = 6,
    kVRDeviceEventBeginCameraRender = 7,
    kVRDeviceEventFrameSubmitted = 8,
    kVRDeviceEventFramePresented = 9,
    kVRDeviceEventStartingRendering = 10,
    kVRDeviceEventStartedRendering = 11,
    kVRDeviceEventStoppedRendering = 12,
    kVRDeviceEventRenderScale = 13,
    kVRDeviceEventShowDeviceView = 14,
    kVRDeviceEventRecenter = 15,
    kVRDeviceEventShutdown = 16,
    kVRDeviceEventPauseChanged = 17,
};

// Codes of the render-thread event callback (offset 248), sent through the graphics device.
enum VRRenderThreadEvent : int32_t
{
    kVRRenderThreadEventBeginFrame = 0,
    kVRRenderThreadEventEyeEnded = 1,
    kVRRenderThreadEventFrameSubmitted = 2,
    kVRRenderThreadEventFramePresented = 3,
    kVRRenderThreadEventStartRendering = 4,
    kVRRenderThreadEventStopRendering = 5,
    kVRRenderThreadEventPauseChanged = 6,
    kVRRenderThreadEventRenderViewportScale = 7,
    kVRRenderThreadEventFirstEye = 8,
    kVRRenderThreadEventShutdown = 9,
    kVRRenderThreadEventPendingStart = 10,
};

// What the eye-surface-created callback learns of a native eye surface.
enum VRSurfaceKind : uint32_t
{
    kVRSurfaceColor = 0,
    kVRSurfaceSRGB = 1,
    kVRSurfaceDepth = 2,
};

struct VRSurfaceDescription
{
    uint32_t width;
    uint32_t height;
    uint32_t sliceCount;
    uint32_t sampleCount;
    uint32_t kind;
};
static_assert(sizeof(VRSurfaceDescription) == 20, "plug-ins read the surface description as five words");

VRSurfaceDescription MakeVRSurfaceDescription(const RenderSurfaceBase& surface);

// Handed to the render-thread callback, which brackets its own graphics-API work with them: they call the real
// graphics device's BeforePluginRender and AfterPluginRender.
struct PluginRenderHelpers
{
    void (*beforePluginRender)();
    void (*afterPluginRender)();
};
const PluginRenderHelpers& GetPluginRenderHelpers();

// A statistic the plug-in may fill: present flag, then its value.
template <class T> struct VRDeviceStatistic
{
    bool present;
    T value;
};

// Callbacks whose parameter lists belong to their users (input tracking, input device definitions, compositor
// layers); each user calls them through its own signature.
typedef void (*VRDeviceBlockUserCallback)();
class IZorvaXRInputDeviceDefinition;
struct CompositorLayerSubmit;

struct VRDeviceBlock
{
    char modelName[64];
    float fieldOfView;
    float aspectRatio;
    float leftMirrorRect[4];
    float rightMirrorRect[4];
    float refreshRate;
    uint32_t frameIndex;
    // Eye-texture layouts the device accepts (1 separate, 2 double wide, 4 array); 0 renders to the frame buffer.
    uint32_t supportedLayouts;
    uint32_t eyeTextureWidth;
    uint32_t eyeTextureHeight;
    int32_t eyeTextureSetCount;
    uint32_t colorFormat;
    // 0 or 1 24-bit, 2 16-bit, 3 no depth.
    uint32_t depthFormatKey;
    // Bit 0 never render into device textures, 1 multiview, 2 device textures not sRGB, 3 size not scaled by the
    // render scale, 4 submit depth, 5 share the depth surface between eyes.
    uint32_t eyeTextureFlags;
    uint32_t deviceId;
    int32_t distortionMeshColumns;
    int32_t distortionMeshRows;
    // 0 none, 1 left eye, 2 right eye, 3 both side by side, 4 both with the engine's eye viewports, 5 distortion.
    int32_t mirrorBlitMode;
    bool mirrorModeLocked;
    uint32_t mirrorLetterbox;
    bool pacesFrames;
    bool presentsFrames;
    // 1 waits for the GPU right after a submit; 2 fences after present and waits at the next frame begin.
    uint32_t submitMode;
    // On the Metal device only: 1 flushes before render-thread events 2 and 3, 2 before event 3.
    uint32_t metalFlushMode;
    bool skyboxInsideFarPlane;
    bool invertEyeOffset;
    bool trackedEyePoses;
    bool providesFieldOfView;
    bool providesAspectRatio;
    bool providesStereoSeparation;
    bool providesMirrorRects;
    bool alwaysPause;
    bool controlsPause;
    bool cannotBeUnloaded;
    bool updateWhenInactive;
    uint8_t reserved187;
    VRDeviceStatistic<float> gpuLastFrameTime;
    VRDeviceStatistic<int32_t> droppedFrameCount;
    VRDeviceStatistic<int32_t> framePresentCount;
    float renderScaleBias;
    void* nativePointer;
    void* secondaryNativePointer;
    int32_t compositorLayerCount;
    // Render textures per compositor layer, 1 to 3.
    int32_t compositorLayerBuffers;

    void (*event)(int32_t eventCode, intptr_t data);
    void (*renderThreadEvent)(int32_t eventCode, intptr_t data, const PluginRenderHelpers* helpers);
    void (*getNodeStates)(void* records, uint32_t count);
    void (*refreshDeviceInfo)(VRDeviceBlock* block);
    intptr_t (*eyeSurfaceCreated)(int32_t eye, int32_t set, void* native, int32_t layout,
                                  const VRSurfaceDescription* surface, void* slot);
    bool (*eyeSurfaceDestroyed)(int32_t eye, int32_t set, bool colour);
    void (*clipPlanes)(bool reversedDepth, float nearPlane, float farPlane);
    bool (*eyeProjection)(int32_t eye, Matrix4x4f* out, float nearPlane, float farPlane);
    bool (*cullingMatrices)(Matrix4x4f* view, Matrix4x4f* projection);
    bool (*pauseRequest)();
    intptr_t (*poll)();
    void (*whilePaused)();
    void (*occlusionMesh)(int32_t eye, void** vertices, void** indices, int32_t* count);
    void (*distortionMesh)(int32_t eye, int32_t columns, int32_t rows, float* positions, float* textureCoordinates,
                           int32_t* indices);
    bool (*distortionChanged)();
    void (*occlusionMaskScale)(float scale);
    void (*occlusionMeshEye)(int32_t eye);
    // A transform that head tracking starts to move, with its untracked local pose.
    void (*cameraRegistered)(int32_t instanceID, const Vector3f* position, const Quaternionf* rotation);
    // The tracker dropped every override and emptied its node records.
    VRDeviceBlockUserCallback trackerQuery;
    intptr_t (*showSplash)(intptr_t a, intptr_t b, intptr_t c);
    intptr_t (*hideSplash)();
    // Describes the input device of a node, controller or the headset (by its local id) in place of the engine.
    void (*inputDeviceDefinition)(uint32_t localId, IZorvaXRInputDeviceDefinition* definition);
    void (*getControllerStates)(void* records, uint32_t count);
    bool (*deviceChanged)(bool present);
    void (*hookA)();
    int32_t (*hookC)();
    int32_t (*hookB)(int32_t value);
    int32_t (*userPresence)();
    bool (*boundaryDimensions)(Vector3f* out, int32_t kind);
    bool (*boundaryConfigured)();
    void (*setBoundaryVisible)(bool visible);
    bool (*boundaryGeometry)(int32_t kind, dynamic_array<Vector3f>** points);
    bool (*boundaryVisible)();
    void (*deviceMatrix)(const Matrix4x4f* matrix);
    bool (*hapticImpulse)(uint32_t device, int32_t channel, float amplitude, float duration);
    void (*hapticSamples)(uint32_t device, uint32_t channel, const uint8_t* samples, uint32_t count);
    void (*hapticStop)(uint32_t device);
    void* reserved536;
    bool (*hapticCapabilities)(uint32_t device, void* capabilities);
    void (*hapticState)(uint32_t device, uint32_t channel, void* state);
    Rectf (*eyeViewport)(VRDevice* device);
    intptr_t (*hookD)();
    // The layers the application registered, by count; 0 refuses them.
    int32_t (*registerLayers)(int32_t count);
    void (*submitLayers)(const CompositorLayerSubmit* layers, int32_t count);
};

#define ZORVA_VR_BLOCK_FIELD(field, offset)                                                                            \
    static_assert(offsetof(VRDeviceBlock, field) == offset, "plug-ins find " #field " at " #offset)
ZORVA_VR_BLOCK_FIELD(fieldOfView, 64);
ZORVA_VR_BLOCK_FIELD(aspectRatio, 68);
ZORVA_VR_BLOCK_FIELD(leftMirrorRect, 72);
ZORVA_VR_BLOCK_FIELD(rightMirrorRect, 88);
ZORVA_VR_BLOCK_FIELD(refreshRate, 104);
ZORVA_VR_BLOCK_FIELD(frameIndex, 108);
ZORVA_VR_BLOCK_FIELD(supportedLayouts, 112);
ZORVA_VR_BLOCK_FIELD(eyeTextureSetCount, 124);
ZORVA_VR_BLOCK_FIELD(depthFormatKey, 132);
ZORVA_VR_BLOCK_FIELD(eyeTextureFlags, 136);
ZORVA_VR_BLOCK_FIELD(deviceId, 140);
ZORVA_VR_BLOCK_FIELD(mirrorBlitMode, 152);
ZORVA_VR_BLOCK_FIELD(mirrorModeLocked, 156);
ZORVA_VR_BLOCK_FIELD(mirrorLetterbox, 160);
ZORVA_VR_BLOCK_FIELD(pacesFrames, 164);
ZORVA_VR_BLOCK_FIELD(presentsFrames, 165);
ZORVA_VR_BLOCK_FIELD(submitMode, 168);
ZORVA_VR_BLOCK_FIELD(metalFlushMode, 172);
ZORVA_VR_BLOCK_FIELD(skyboxInsideFarPlane, 176);
ZORVA_VR_BLOCK_FIELD(updateWhenInactive, 186);
ZORVA_VR_BLOCK_FIELD(gpuLastFrameTime, 188);
ZORVA_VR_BLOCK_FIELD(droppedFrameCount, 196);
ZORVA_VR_BLOCK_FIELD(framePresentCount, 204);
ZORVA_VR_BLOCK_FIELD(renderScaleBias, 212);
ZORVA_VR_BLOCK_FIELD(nativePointer, 216);
ZORVA_VR_BLOCK_FIELD(secondaryNativePointer, 224);
ZORVA_VR_BLOCK_FIELD(compositorLayerCount, 232);
ZORVA_VR_BLOCK_FIELD(compositorLayerBuffers, 236);
ZORVA_VR_BLOCK_FIELD(event, 240);
ZORVA_VR_BLOCK_FIELD(renderThreadEvent, 248);
ZORVA_VR_BLOCK_FIELD(refreshDeviceInfo, 264);
ZORVA_VR_BLOCK_FIELD(eyeSurfaceCreated, 272);
ZORVA_VR_BLOCK_FIELD(pauseRequest, 312);
ZORVA_VR_BLOCK_FIELD(showSplash, 392);
ZORVA_VR_BLOCK_FIELD(getControllerStates, 416);
ZORVA_VR_BLOCK_FIELD(hookA, 432);
ZORVA_VR_BLOCK_FIELD(hookC, 440);
ZORVA_VR_BLOCK_FIELD(hookB, 448);
ZORVA_VR_BLOCK_FIELD(boundaryDimensions, 464);
ZORVA_VR_BLOCK_FIELD(deviceMatrix, 504);
ZORVA_VR_BLOCK_FIELD(hapticImpulse, 512);
ZORVA_VR_BLOCK_FIELD(reserved536, 536);
ZORVA_VR_BLOCK_FIELD(hapticCapabilities, 544);
ZORVA_VR_BLOCK_FIELD(eyeViewport, 560);
ZORVA_VR_BLOCK_FIELD(hookD, 568);
ZORVA_VR_BLOCK_FIELD(registerLayers, 576);
ZORVA_VR_BLOCK_FIELD(submitLayers, 584);
#undef ZORVA_VR_BLOCK_FIELD
static_assert(sizeof(VRDeviceBlock) == 592, "plug-ins are compiled against a 592-byte block");

// Delivers a render-thread event to the plug-in on the thread that drives `realDevice`: on the Metal device the
// events the block's Metal flush mode names first end the open encoder and commit (the device's flush), then the
// callback runs with the plug-in render helpers. Nothing reaches a plug-in without the callback.
void DeliverVRRenderThreadEvent(GfxDevice& realDevice, const VRDeviceBlock& block, int32_t eventCode, intptr_t data);
