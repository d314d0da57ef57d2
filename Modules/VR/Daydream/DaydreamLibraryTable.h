#pragma once
// The phone-viewer library's function table as the application's integration class fills it: 122 entries and a
// loaded flag. The engine calls only the entries named below, with these arguments, and relies only on the
// results noted; everything else behind them is the library's. Handles are the library's opaque pointers.

#include <cstdint>

// A 4x4 matrix in the library's convention: rows of four, the translation in the last column.
struct DaydreamMatrix
{
    float m[4][4];
};

// Half-angles of a field of view in degrees.
struct DaydreamFov
{
    float left, right, bottom, top;
};

struct DaydreamSize
{
    int32_t width, height;
};

enum DaydreamEntry : int32_t
{
    kDaydreamCreateContext = 0,
    kDaydreamDestroyContext = 11,
    kDaydreamInitializeGraphics = 12,
    kDaydreamGetRecommendedViewports = 14,
    kDaydreamGetRecommendedSize = 16,
    kDaydreamIsFeatureSupported = 20,
    kDaydreamCreateViewport = 21,
    kDaydreamDestroyViewport = 22,
    kDaydreamSetViewportSourceRect = 24,
    kDaydreamGetViewportSourceFov = 25,
    kDaydreamSetViewportSourceBuffer = 32,
    kDaydreamSetViewportSourceLayer = 37,
    kDaydreamCreateViewportList = 41,
    kDaydreamDestroyViewportList = 42,
    kDaydreamGetViewportListItem = 44,
    kDaydreamSetViewportListItem = 45,
    kDaydreamCreateBufferSpec = 46,
    kDaydreamDestroyBufferSpec = 47,
    kDaydreamSetBufferSpecSize = 49,
    kDaydreamSetBufferSpecSamples = 51,
    kDaydreamSetBufferSpecColorFormat = 52,
    kDaydreamSetBufferSpecDepthStencilFormat = 53,
    kDaydreamSetBufferSpecLayers = 54,
    kDaydreamCreateSwapChain = 55,
    kDaydreamDestroySwapChain = 56,
    kDaydreamAcquireFrame = 60,
    kDaydreamReleaseFrameBinding = 62,
    kDaydreamGetFrameFramebuffer = 64,
    kDaydreamSubmitFrame = 66,
    kDaydreamGetTimeNanoseconds = 68,
    kDaydreamGetHeadPoseAtTime = 69,
    kDaydreamAdjustHeadPose = 71,
    kDaydreamPauseTracking = 72,
    kDaydreamRefreshAfterResume = 73,
    kDaydreamRecenterTracking = 74,
    kDaydreamResumeTracking = 77,
    kDaydreamGetViewerVendor = 78,
    kDaydreamGetViewerModel = 79,
    kDaydreamGetEyeFromHeadMatrix = 81,
    kDaydreamComputeDistortedPoint = 83,
    kDaydreamEntryCount = 122,
};

// The signature of each entry the engine calls.
namespace daydream
{
typedef void* (*CreateContext)(void* transitionView);
typedef void (*DestroyContext)(void** context);
typedef void (*ContextCall)(void* context);
typedef void (*GetRecommendedViewports)(void* context, void* list);
// Width in the low 32 bits, height in the high ones.
typedef uint64_t (*GetRecommendedSize)(void* context);
typedef int32_t (*IsFeatureSupported)(void* context, int32_t feature);
typedef void* (*CreateObject)(void* context);
typedef void (*DestroyObject)(void** handle);
typedef void (*SetViewportSourceRect)(void* viewport, float left, float right, float bottom, float top);
typedef DaydreamFov (*GetViewportSourceFov)(void* viewport);
typedef void (*SetViewportInt)(void* viewport, int32_t value);
typedef void (*ViewportListItem)(void* list, int32_t index, void* viewport);
typedef void (*SetBufferSpecSize)(void* bufferDesc, DaydreamSize size);
typedef void (*SetBufferSpecInt)(void* bufferDesc, int32_t value);
typedef void* (*CreateSwapChain)(void* context, void** specs, int32_t count);
typedef void* (*AcquireFrame)(void* swapChain);
typedef void (*ReleaseFrameBinding)(void* frame);
typedef int32_t (*GetFrameFramebuffer)(void* frame, int32_t buffer);
typedef void (*SubmitFrame)(void** frame, void* list, DaydreamMatrix headPose);
typedef uint64_t (*GetTimeNanoseconds)();
typedef DaydreamMatrix (*GetHeadPoseAtTime)(void* context, uint64_t time);
typedef DaydreamMatrix (*AdjustHeadPose)(void* context, DaydreamMatrix pose, float factor);
typedef const char* (*GetViewerText)(void* context);
typedef DaydreamMatrix (*GetEyeFromHeadMatrix)(void* context, int32_t eye);
// Writes three (x, y) pairs; the middle one is the distorted point.
typedef void (*ComputeDistortedPoint)(void* context, int32_t eye, float u, float v, float* out);
} // namespace daydream

struct DaydreamLibraryTable
{
    void* entries[kDaydreamEntryCount];
    uint8_t loaded;

    template <class F> F Get(DaydreamEntry entry) const { return reinterpret_cast<F>(entries[entry]); }
};
