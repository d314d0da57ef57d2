#pragma once
// The display kind's provider interface: a plug-in that drives a headset registers a main-thread and a
// render-thread provider, asks the engine for eye textures and, once a frame on the render thread, describes the
// next frame's render passes, their views and culling passes. Plug-ins are built against these layouts: byte
// offsets, little-endian, natural alignment; nothing here may change order or size.

#include "Modules/XR/Subsystems/XRTrackableTypes.h"
#include "Modules/XR/XRProjection.h"
#include "Modules/XR/XRProviderTypes.h"

#include <cstddef>
#include <cstdint>

constexpr uint64_t kXRDisplayInterfaceIDHigh = 0xE5777C1084284045ull;
constexpr uint64_t kXRDisplayInterfaceIDLow = 0x95F5C39B70EA6D9Cull;

constexpr int32_t kXRMaxRenderPasses = 4;
constexpr int32_t kXRMaxViewsPerPass = 2;
constexpr int32_t kXRMaxCompositorLayers = 16;

// Written by RefreshDisplayState; kept inside the subsystem.
struct XRDisplayStatus
{
    uint8_t displayUnfocused;
    uint8_t singlePassBlocked;
};
static_assert(sizeof(XRDisplayStatus) == 2, "XRDisplayStatus is 2 bytes");

// Written by GfxStart.
struct XRDisplayCapabilities
{
    // The provider cannot render both eyes in one pass.
    uint8_t singlePassUnsupported;
    // The engine invalidates its cached device state around every render-thread provider call.
    uint8_t bracketGfxCalls;
    uint8_t reserved[2];
    float frameDescriptionInterval;
    // Bit 0: the engine does not present the frame to the screen itself.
    uint32_t skipEnginePresent;
};
static_assert(sizeof(XRDisplayCapabilities) == 12, "XRDisplayCapabilities is 12 bytes");

struct XRLayerUpdate
{
    uint8_t data[40];
    int32_t flag;
    uint8_t value;
    uint8_t reserved[3];
};
static_assert(sizeof(XRLayerUpdate) == 48, "XRLayerUpdate is 48 bytes");

struct XRLayerDescription
{
    // 0 RGBA8, 1 from render-texture format 20, 2 from render-texture format 4.
    int32_t colorFormat;
    uint8_t reserved[28];
    int32_t width;
    int32_t height;
    uint8_t reserved2[8];
};
static_assert(sizeof(XRLayerDescription) == 48, "XRLayerDescription is 48 bytes");

// Bits of XRFrameHints::changeFlags.
enum XRFrameHintChanges : uint64_t
{
    kXRHintSinglePassChanged = 1u << 0,
    kXRHintViewportChanged = 1u << 1,
    kXRHintRenderScaleChanged = 1u << 2,
    kXRHintLayersRegistered = 1u << 3,
};

// Written by the main thread, handed by copy to GfxDescribeNextFrame.
struct XRFrameHints
{
    uint8_t singlePassHint;
    float viewport[4];
    float nearPlane;
    float farPlane;
    uint8_t linearColorSpace;
    uint8_t no32BitDisplayBuffer;
    float renderScale;
    XRLayerUpdate layerUpdates[kXRMaxCompositorLayers];
    int32_t layerCount;
    XRLayerDescription layerDescriptions[kXRMaxCompositorLayers];
    int32_t layerDescriptionCount;
    uint64_t changeFlags;
};
static_assert(sizeof(XRFrameHints) == 1592 && offsetof(XRFrameHints, viewport) == 4 &&
                  offsetof(XRFrameHints, linearColorSpace) == 28 && offsetof(XRFrameHints, renderScale) == 32 &&
                  offsetof(XRFrameHints, layerUpdates) == 36 && offsetof(XRFrameHints, layerCount) == 804 &&
                  offsetof(XRFrameHints, layerDescriptions) == 808 &&
                  offsetof(XRFrameHints, layerDescriptionCount) == 1576 && offsetof(XRFrameHints, changeFlags) == 1584,
              "XRFrameHints layout");
// What the bridge writes once a frame: everything before the layers.
constexpr size_t kXRFrameHintsHeadSize = offsetof(XRFrameHints, layerUpdates);

struct XRViewParams
{
    Pose pose;
    XRViewProjection projection;
    int32_t textureArraySlice;
    // Normalised x, y, width, height inside the pass's texture.
    float viewport[4];
};
static_assert(sizeof(XRViewParams) == 116 && offsetof(XRViewParams, textureArraySlice) == 96, "XRViewParams layout");

struct XRPassDescription
{
    // An id of the texture manager.
    int32_t textureId;
    // 0..3
    int32_t cullingPassIndex;
    XRViewParams views[kXRMaxViewsPerPass];
    // The number of views.
    int32_t renderParamsCount;
};
static_assert(sizeof(XRPassDescription) == 244, "XRPassDescription is 244 bytes");

struct XRCullingView
{
    Pose pose;
    XRViewProjection projection;
    float separation;
};
static_assert(sizeof(XRCullingView) == 100, "XRCullingView is 100 bytes");

struct XRFrameDescription
{
    XRPassDescription passes[kXRMaxRenderPasses];
    XRCullingView cullingPasses[kXRMaxRenderPasses];
    int32_t renderPassCount;
    int32_t layerTextureIds[kXRMaxCompositorLayers];
};
static_assert(sizeof(XRFrameDescription) == 1444 && offsetof(XRFrameDescription, cullingPasses) == 976 &&
                  offsetof(XRFrameDescription, renderPassCount) == 1376,
              "XRFrameDescription layout");

// Colour formats of a request.
enum XRTextureColorFormat : int32_t
{
    kXRColorRGBA32 = 0,
    kXRColorBGRA32 = 1,
    kXRColorRGB565 = 2,
    kXRColorReference = 3,
    kXRColorNone = 4,
};

enum XRTextureDepthFormat : int32_t
{
    kXRDepth24Stencil = 0,
    kXRDepth16 = 1,
    kXRDepthReference = 2,
    kXRDepthNone = 3,
};

enum XRTextureRequestFlags : uint32_t
{
    kXRTextureMultisample = 1u << 1,
    kXRTextureSRGB = 1u << 4,
};

// What a provider passes to CreateDisplayTexture and gets back from GetDisplayTextureRequest.
struct XRTextureRequest
{
    int32_t colorFormat;
    uint32_t reserved0;
    // A native texture of the provider (formats 0 to 2; null lets the engine allocate), or for format 3 the id
    // of the texture whose colour is shared.
    union
    {
        void* colorNative;
        uint32_t colorTextureId;
    };
    int32_t depthFormat;
    uint32_t reserved1;
    union
    {
        void* depthNative;
        uint32_t depthTextureId;
    };
    uint32_t width;
    uint32_t height;
    // 0: a plain 2D texture.
    uint32_t arrayLength;
    uint32_t flags;
};
static_assert(sizeof(XRTextureRequest) == 48 && offsetof(XRTextureRequest, colorNative) == 8 &&
                  offsetof(XRTextureRequest, depthFormat) == 16 && offsetof(XRTextureRequest, depthNative) == 24 &&
                  offsetof(XRTextureRequest, width) == 32,
              "XRTextureRequest layout");

// Every function gets the subsystem handle and the record's user data first and answers 0 for success.
struct XRDisplayMainThreadProvider
{
    void* userData;
    int32_t (*RefreshDisplayState)(XRSubsystemHandle handle, void* userData, XRDisplayStatus* status);
    int32_t (*OnFrameDescription)(XRSubsystemHandle handle, void* userData, const XRFrameDescription* frame);
};

struct XRDisplayRenderThreadProvider
{
    void* userData;
    int32_t (*GfxStart)(XRSubsystemHandle handle, void* userData, XRDisplayCapabilities* capabilities);
    int32_t (*GfxSubmitFrame)(XRSubsystemHandle handle, void* userData);
    int32_t (*GfxDescribeNextFrame)(XRSubsystemHandle handle, void* userData, const XRFrameHints* hints,
                                    XRFrameDescription* frame);
    int32_t (*GfxStop)(XRSubsystemHandle handle, void* userData);
};

struct XRDisplayInterface
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    int32_t (*SetMainThreadProvider)(XRSubsystemHandle handle, const XRDisplayMainThreadProvider* provider);
    int32_t (*SetRenderThreadProvider)(XRSubsystemHandle handle, const XRDisplayRenderThreadProvider* provider);
    int32_t (*CreateDisplayTexture)(XRSubsystemHandle handle, const XRTextureRequest* request, uint32_t* id);
    int32_t (*GetDisplayTextureRequest)(XRSubsystemHandle handle, uint32_t id, XRTextureRequest* request);
    int32_t (*DestroyDisplayTexture)(XRSubsystemHandle handle, uint32_t id);
    int32_t (*GetVRDevicePointer)(XRSubsystemHandle ignored, void** pointer);
};
static_assert(sizeof(XRDisplayInterface) == 56, "seven entries");
