#pragma once
// The camera kind's provider interface: a plug-in registers a provider whose GetFrame the engine calls once a
// frame, handing it the camera's planes and the screen, and reading back light estimates, matrices, a
// timestamp and up to eight native textures. Plug-ins are built against these layouts.

#include "Modules/XR/XRProviderTypes.h"

#include <cstddef>
#include <cstdint>

constexpr uint64_t kXRCameraInterfaceIDHigh = 0x18284232876F4701ull;
constexpr uint64_t kXRCameraInterfaceIDLow = 0x9FEFF8589F5F5CF4ull;

constexpr uint32_t kXRCameraMaxTextures = 8;
constexpr uint32_t kXRCameraPropertyNameSize = 128;

// Built by the engine, zeroed first.
struct XRCameraFrameParams
{
    // The subsystem's camera's clip planes; 0 without a camera.
    float zNear;
    float zFar;
    float screenWidth;
    float screenHeight;
    // 1 to 4; any other orientation is sent as 0.
    int32_t screenOrientation;
};
static_assert(sizeof(XRCameraFrameParams) == 20, "XRCameraFrameParams is 20 bytes");

struct XRCameraTextureDesc
{
    void* nativeTexture;
    // Only the low 32 bits of width and height are read.
    uint64_t width;
    uint64_t height;
    int32_t graphicsFormat;
    // The material's texture property; the engine forces its last byte to 0.
    char propertyName[kXRCameraPropertyNameSize];
    uint32_t reserved;
};
static_assert(sizeof(XRCameraTextureDesc) == 160, "XRCameraTextureDesc is 160 bytes");

// Which of a frame's values the provider filled.
enum XRCameraFrameFlags : uint32_t
{
    kXRCameraFrameTimestamp = 1 << 0,
    kXRCameraFrameAverageBrightness = 1 << 1,
    kXRCameraFrameAverageColorTemperature = 1 << 2,
    kXRCameraFrameProjectionMatrix = 1 << 3,
    kXRCameraFrameDisplayMatrix = 1 << 4,
};

// Zeroed by the engine before every GetFrame.
struct XRCameraFrame
{
    int64_t timestamp;
    float averageBrightness;
    float averageColorTemperature;
    // Column-major, as the engine's matrices.
    float projectionMatrix[16];
    float displayMatrix[16];
    XRCameraTextureDesc textures[kXRCameraMaxTextures];
    // Only the first eight descriptors are read.
    uint64_t textureCount;
    uint32_t flags;
};
static_assert(sizeof(XRCameraFrame) == 1440, "XRCameraFrame is 1440 bytes");
static_assert(offsetof(XRCameraFrame, textures) == 144 && offsetof(XRCameraFrame, textureCount) == 1424 &&
                  offsetof(XRCameraFrame, flags) == 1432,
              "XRCameraFrame layout");

struct XRCameraProvider
{
    void* userData;
    // Required: 0 when a frame was filled.
    int32_t (*GetFrame)(XRSubsystemHandle handle, void* userData, const XRCameraFrameParams* params,
                        XRCameraFrame* frame);
    // Optional; the engine never calls it (its default answers its argument).
    void* (*Function2)(void* argument);
    // Required; the engine never calls it (its default answers 1).
    int32_t (*Function3)(XRSubsystemHandle handle, void* userData);
};

struct XRCameraInterface
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    // 2 for a null provider or one without GetFrame or its third function (the defaults are then put back);
    // otherwise 0 and the provider is kept.
    int32_t (*SetCameraProvider)(XRSubsystemHandle handle, const XRCameraProvider* provider);
};
static_assert(sizeof(XRCameraInterface) == 16, "XRCameraInterface is 16 bytes");
