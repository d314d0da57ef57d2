#pragma once
// The OpenGL ES part of the capabilities record, filled once per context initialisation from the driver
// (InitGraphicsCapsGLES). Every decision of the back end reads these flags, never the extension names;
// everyone else reads it through GetGraphicsCaps().gles.

#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

#include <cstdint>

struct GraphicsCaps;
class ApiGLES;

// GPU families guessed from the renderer and vendor strings.
enum GpuGLES
{
    kGpuVideoCore = 0,
    kGpuPowerVR,
    kGpuMali,
    kGpuAdreno,
    kGpuTegra,
    kGpuIntel,
    kGpuNVIDIA,
    kGpuAMD, // "AMD" or "ATI"
    kGpuVega,
    kGpuVivante,
    kGpuLegacyES2, // an ES 2.0-only GPU, detected at level 1 only
    kGpuCount
};

struct GraphicsCapsGLES
{
    // The clamped context level: 1 ES 2.0, 2 ES 3.0, 3 and 4 ES 3.1, 5 ES 3.2, 6..13 desktop GL.
    int32_t level = 0;
    bool forceClamped = false;
    int32_t maxVertexAttributes = 0;
    int32_t maxSamples = 0;
    int32_t hasVertexTextureFetch = 0;
    int32_t maxUniformBufferBindings = 0;
    int32_t maxTransformFeedbackBuffers = 0;
    int32_t maxShaderStorageBufferBindings = 0;
    int32_t maxAtomicCounterBufferBindings = 0;
    int32_t maxUniformBlockSize = 0;
    int32_t maxVertexUniformComponents = 0;
    uint64_t minBufferSize = 0;
    int32_t maxInstancesPerBatch = 0;
    // Written into shader sources.
    int32_t instancingArraySize = 0;
    int32_t uniformBufferOffsetAlignment = 0;
    // The number after "OpenGL ES" in the version string, 0 when absent.
    int32_t esVersionFromString = 0;
    int32_t programTypes[10] = {};
    int32_t programTypeCount = 0;
    // The buffer kind that binds buffers for data calls: 2 (copy write) with buffer copies, else 1.
    int32_t bufferTargetIndex = 0;
    bool gpu[kGpuCount] = {};

    // CPU-skinned output buffers take stream usage (2) instead of dynamic usage (1).
    bool useStreamUsageForSkinnedOutput = false;
    bool useInvalidateForDontCare = false;
    bool useClearForDontCare = false;
    bool hasSRGBDecode = false;
    bool hasTextureView = false;
    bool hasArbES2Compatibility = false;
    bool hasArbES3Compatibility = false;
    bool hasArbES31Compatibility = false;
    bool hasUniformBuffers = false;
    bool hasDebugLabels = false;
    // Labels and debug messages take the GL_KHR_debug calls instead of GL_EXT_debug_label's.
    bool hasKHRDebug = false;
    bool hasFramebufferBlit = false;
    bool hasMultisampleResolve = false;
    uint32_t framebufferTarget = 0;
    bool hasBlitScaled = false;
    bool hasInvalidateFramebuffer = false;
    bool hasDrawBuffers = false;
    bool needsDrawBufferNone = false;
    bool hasDepth24 = false;
    bool hasTextureSwizzle = false;
    bool hasTextureStorage = false;
    bool hasTextureBuffer = false;
    bool isES = false;
    bool hasRGTextures = false;
    bool isNotES2 = false;
    bool hasDirectStateAccess = false;
    bool allowDesktopContext = false;
    bool hasTextureStorageES2 = false;
    bool hasSamplerObjects = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasBufferStorage = false;
    bool hasCopyBuffer = false;
    bool hasVertexArrayObjects = false;
    bool hasDrawIndirect = false;
    bool hasBaseVertex = false;
    bool hasPackedDepthStencil = false;
    bool hasFenceSync = false;
    bool isDesktopCore = false;
    bool hasMultiview = false;
    bool hasClipDistance = false;
    bool hasDepthClamp = false;
    bool hasES31Features = false;
    bool hasComputeByVersion = false;
    bool hasHighpFragment = false;
    bool hasShaderTextureLod = false;
    bool isVivante = false;
    bool hasTextureMaxLevel = false;
    bool noStencilOnDepthAttachment = false;
    bool bindBuffersByUsageTarget = false;
    bool isDesktop = false;
    bool hasES2Compatibility = false;
    bool hasDisjointTimerQuery = false;
    bool useES2Compatibility = false;
    bool hasInternalFormatQuery = false;
    bool hasDepthNonlinear = false;
    bool hasCoverageSample = false;
    bool hasFboRenderMipmap = false;
    // Switches that exist on desktop GL only (OpenGL ES filters cube seams and takes point sizes always):
    // the state reset turns them on.
    bool hasSeamlessCubemap = false;
    bool hasProgramPointSize = false;
    // Driver workarounds no reader rule sets on this platform; off, the device takes the plain path.
    // Present clears the back buffer's alpha to one first.
    bool forceAlphaOneBeforePresent = false;
    // GL work is finished before the first texture upload of a frame.
    bool finishBeforeFirstUpload = false;
    // Stencil is invalidated by a call of its own before depth.
    bool separateStencilInvalidation = false;
    // A zero colour write mask is not honoured: the default blend state writes with Zero/One factors.
    bool unreliableZeroWriteMask = false;
    // GL_FRAMEBUFFER_SRGB can be switched; sRGB writing only to the back buffer and VR-device surfaces.
    bool hasSRGBWriteControl = false;
    bool restrictSRGBWrite = false;

    int32_t majorVersion = 0;
    int32_t minorVersion = 0;

    void Reset() { *this = GraphicsCapsGLES(); }
};

// Whether the renderer string decides the PowerVR and tile-based flags. On the device every GPU counts as
// PowerVR and tile-based whatever its strings say; here the renderer string is believed unless a test
// asks for the device's behaviour.
void SetForcePowerVRGLES(bool force);
bool GetForcePowerVRGLES();

// Fills caps (and caps.gles) from the driver of the current context. Lowers level to what the driver
// reports. names are the driver's extension names, used here only to print them.
void InitGraphicsCapsGLES(ApiGLES& api, GraphicsCaps& caps, int32_t& level, const GLExtensionNameList& names);

// The format stage of the reader: usage masks of every graphics format, texture streaming and the
// default colour, HDR and 16-bit single-channel formats.
void InitFormatCapsGLES(ApiGLES& api, GraphicsCaps& caps);
// Adds the multisample bits of the renderable formats; needs the GL format table of the ApiGLES.
void SetupFormatSampleCounts(ApiGLES& api, GraphicsCaps& caps);

// The process-wide OpenGL ES record published by the last InitGraphicsCapsGLES, or null.
GraphicsCapsGLES* GetPublishedGraphicsCapsGLES();
