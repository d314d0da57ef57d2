#pragma once
// Small value types shared by the graphics device layer and its users, and the declarations of the types
// that device operations pass by pointer or reference. Those are defined by the subsystem that owns them;
// this header stays light because every user of the device includes it.

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Rect.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

// The rendering interface a device runs; stored in the device and compared by number across the engine.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

// Bits of the transform type passed with a world matrix.
enum GfxTransformType : uint32_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1u << 0,
    kNonUniformScaleTransform = 1u << 1,
    // The matrix mirrors: front faces wind the other way.
    kOddNegativeScaleTransform = 1u << 2,
};

// Eyes of single-pass stereo; operations that take an eye read 2 as the first eye.
enum StereoscopicEye : int32_t
{
    kStereoscopicEyeLeft = 0,
    kStereoscopicEyeRight = 1,
    kMonoOrStereoscopicEyeMono = 2,
};

// Stereo matrix kinds (SetStereoMatrix, GetStereoMatrix); the view-projection can only be read.
enum StereoMatrixKind : int32_t
{
    kStereoMatrixProjection = 0,
    kStereoMatrixView = 1,
    kStereoMatrixViewProjection = 3,
    kStereoMatrix4 = 4,
    kStereoMatrixCameraToWorld = 5,
    kStereoMatrix16 = 16,
    kStereoMatrix17 = 17,
};

// Clear flags.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

typedef RectT<int32_t> RectInt;
typedef uint32_t TextureID;
typedef pthread_t ThreadId;

class ColorRGBAf;
class Matrix4x4f;
class GfxDevice;
class GfxBuffer;
struct GfxBufferDesc;
class GfxSharedObject;
class SkinPoseData;
class GfxAsyncReadbackData;
struct BuiltinShaderParamValues;

// Owned by the shader, texture, mesh, render-target and profiler subsystems.
struct GfxBlendState;
struct GfxDepthState;
struct GfxStencilState;
struct GfxRasterState;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;
struct GfxTextureBinding;
struct GfxSamplerBinding;
class ShaderPropertySheet;
class GpuProgram;
class GpuProgramParameters;
struct GpuProgramCreationParameters;
struct GfxDrawBatch;
struct GfxIndirectDrawArgs;
struct VertexDeclaration;
struct VertexChannelsInfo;
// One sub-draw of a draw call. instanceCount 0 means 1.
struct DrawRange
{
    uint32_t topology; // 0 triangles, 1 triangle strip, 2 quads, 3 lines, 4 line strip, 5 points
    uint32_t firstIndexByte;
    uint32_t indexCount;
    uint32_t baseVertex;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t instanceCount;
};
struct DynamicBufferHandle;
struct GeometryJobInstruction;
struct GeometryJobBlockInstruction;
struct DynamicVBOGeometryJobRecord;
// The buffers a skinning dispatch reads: the stream-0 vertices, then (compute) the bone weights.
struct GpuSkinSource
{
    GfxBuffer* buffers[2] = {nullptr, nullptr};
    uint32_t strides[2] = {0, 0};
    uint32_t bufferCount = 0;
};
struct RenderSurfaceBase;
struct RenderTargetSetup;
class RenderPassSetup;
struct TextureUploadDesc;
struct TextureUploadInfo;
class ImageReference;
struct GfxAsyncReadbackRequest;
struct GPUFence;
struct ProfilerMarker;

// One program and its parameter layout for each of the six shader stages.
enum : int32_t
{
    kGfxShaderStageCount = 6
};
struct GfxShaderStageBinding
{
    GpuProgram* program;
    const GpuProgramParameters* parameters;
};

// One resource of a compute binding set: its handle and three values; a handle whose third value is not
// negative is a compute constant-buffer handle the device gave out. The constant buffers of a dispatch pass
// (bind point, size, offset in the data block); an outside buffer has bit 31 in its bind point and a
// negative third value.
struct GfxComputeResourceBinding
{
    void* handle;
    int32_t values[3];
};

// A piece of a buffer update: `size` bytes from `source` to `offset` (relative to the first byte written).
struct GfxBufferRange
{
    uint32_t offset;
    uint32_t size;
    const void* source;
};

// The frame's resolution scale and the value the quality level gives for it.
struct FrameTimingSettings
{
    float widthScale;
    float heightScale;
    uint32_t value;
};

struct NativeTextureInfo
{
    int32_t first;
    int32_t second;
};

// A geometry job runs on a job worker with its job data, which begins with the pointers it writes through.
typedef void GeometryJobFunc(void* jobData);
// One job of a dynamic-buffer group: the group's records and this job's index.
typedef void GeometryJobForEachFunc(void* records, unsigned index);
// Called after scheduling with the scheduled job's fence.
typedef void GeometryJobPostFunc(const JobFence& fence);
// Called with (device, 1) on the thread that drives the device.
typedef void (*GfxDeviceFunction)(GfxDevice* device, int32_t flag);
// Phase 0 then 1 of InvokeDeviceCallbacks; kGfxDeviceGoing once when the device releases its resources,
// while it can still delete what the callback made with it.
typedef void (*GfxDeviceCallback)(GfxDevice* device, int32_t phase);
constexpr int32_t kGfxDeviceGoing = -1;
typedef void (*GfxPluginEventCallback)(int32_t eventType, int32_t eventID);
typedef void (*GfxPluginTextureUpdateCallback)(int32_t eventID, void* request);
typedef void (*GfxPluginStateCallback)(void* userData);
// A native plug-in's render event with data (GfxPluginEvents.h).
typedef void (*GfxPluginEventAndDataCallback)(int32_t eventID, void* data);

// Work handed to ExecuteAsync (GfxDeviceAsyncCommand.h): the device runs the function once per scratch.
namespace GfxDeviceAsyncCommand
{
class Arg;
class ArgScratch;
} // namespace GfxDeviceAsyncCommand
typedef void (*GfxAsyncCommandFunction)(GfxDeviceAsyncCommand::ArgScratch* scratch,
                                        const GfxDeviceAsyncCommand::Arg* arg);
