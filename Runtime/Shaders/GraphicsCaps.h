#pragma once
// What the active graphics device can do: identity strings, limits, shader features, one usage mask per
// graphics format, default formats and many yes/no capabilities. The back end that creates the device fills
// the record; every other subsystem only reads it, from any thread, without locks.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"

#include <cstdint>

// Bit numbers of a format-usage mask.
enum FormatUsage : uint32_t
{
    kUsageSample = 0,
    kUsageLinear = 1,
    kUsageSparse = 2,
    kUsageRender = 4,
    kUsageBlend = 5,
    kUsageGetPixels = 6,
    kUsageSetPixels = 7,
    kUsageReadPixels = 8,
    kUsageRandomWrite = 9,
    kUsageMSAA2x = 10,
    kUsageMSAA4x = 11,
    kUsageMSAA8x = 12,
    kUsageMSAA16x = 13,
};

// Which format IsFormatSupported may answer with.
enum FormatSupportMode : int32_t
{
    kFormatSupportExact = 0,
    kFormatSupportWithFallback = 1,
};

// Entries of defaultFormats.
enum DefaultFormatKind : int32_t
{
    kDefaultFormatLDR = 0,
    kDefaultFormatHDR = 1,
    // 16-bit single-channel targets.
    kDefaultFormatSingleChannel16 = 5,
    kDefaultFormatCount = 6,
};

// Legacy format counts whose support flags build the usage masks.
constexpr int kTextureFormatCount = 72;
constexpr int kRenderTextureFormatCount = 29;
constexpr int kVertexFormatCount = 13;

// Shader requirement bits that the engine reads outside sub-program matching.
enum ShaderRequirement : uint32_t
{
    kShaderRequireDeferredPaths = 1u << 7,
    kShaderRequireMRT4 = 1u << 3,
    kShaderRequireMRT8 = 1u << 4,
    kShaderRequire2DArray = 1u << 10,
    kShaderRequireInstancing = 1u << 11,
    kShaderRequireGeometry = 1u << 12,
    kShaderRequireCubeArray = 1u << 13,
    kShaderRequireCompute = 1u << 14,
    kShaderRequireRandomWrite = 1u << 15,
    kShaderRequireTessHull = 1u << 16,
    kShaderRequireTessDomain = 1u << 17,
};

struct GraphicsCaps
{
    GraphicsCaps();

    core::string rendererString;
    core::string vendorString;
    core::string versionString;
    core::string fixedVersionString;
    core::string driverVersionString;
    uint32_t vendorID = 0;
    uint32_t rendererID = 0;
    uint32_t shaderCaps = 1;
    int32_t activeTier = 2;
    float videoMemoryMB = 16.0f;
    bool usesMinusOneToOneClipDepth = false;
    bool usesReverseZ = false;
    int32_t maxAnisoLevel = 1;
    int32_t maxTexUnits = 8;
    int32_t maxConstantBufferSize = 0;
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t maxTextureArraySlices = 1;
    int32_t maxMRTs = 1;
    int32_t maxRandomWriteTargets = 0;
    bool hasAnisoFilter = false;
    bool hasMipLevelBias = true;
    bool hasMipMaxLevel = false;
    bool hasMultiSample = false;
    bool hasMultiSampleAutoResolve = false;
    bool hasMultiSampleTextureArray = false;
    bool hasMultiviewMultiSampleAutoResolve = false;
    bool hasMemorylessRenderTargets = false;
    bool hasIndependentBlend = false;
    bool hasBlendMinMax = true;
    bool hasBlendLogicOps = false;
    bool hasAdvancedBlend = false;
    bool hasAdvancedBlendCoherent = false;
    bool has32BitIndexBuffer = true;
    bool isMobileGraphicsAPI = false;
    bool hasTimerQuery = false;
    uint32_t formatUsage[kGraphicsFormatCount];
    bool renderableBeyondLegacyFormats = false;
    uint32_t defaultFormats[kDefaultFormatCount] = {};
    bool hasMirrorOnce = true;
    bool isOpenGLES = false;
    uint32_t attenuationFormat = 0;
    bool hasNativeQuad = false;
    bool has3DTextures = false;
    bool hasRenderToDepthCubemap = false;
    // Volume textures can be render targets (slice by slice).
    bool hasRenderTo3D = false;
    // Render textures are stored the way the back buffer is: rendering into one never needs the projection
    // turned upside down.
    bool hasNoProjectionFlip = false;
    int32_t npotSupport = 1;
    bool hasSRGBReadWrite = false;
    bool hasWideColorFormats = false;
    bool hasWideColorDisplay = false;
    bool has2DArrayTextures = false;
    bool hasShadows = true;
    bool hasRenderTargetArrayIndexFromAnyShader = false;
    bool hasDepthTextures = false;
    bool hasDepthStencilTextures = false;
    bool hasNativeShadowMap = true;
    bool hasTiledGPU = false;
    bool hasHiddenSurfaceRemoval = false;
    // The deferred paths' depth texture is a copy of their depth buffer: forward objects drawn after it are
    // added to it by hand.
    bool hasDeferredDepthCopy = false;
    // Depth drawn again over the same geometry needs a bias to pass its own depth test.
    bool needsRedrawnDepthBias = false;
    uint32_t vertexFormatDimensionMasks[kVertexFormatCount] = {};
    // Position, normal and tangent may stay in non-float formats on vertices with blend indices.
    bool hasNonFloatPositionsWithBlendIndices = false;
    // Skinning on the device: bit 0 GPU skinning, bit 2 bone weights read from a vertex stream, bit 5 compute
    // skinning of 1, 2 and 4 bones, bit 6 of variable weights, bit 7 blend shapes.
    uint8_t skinningCaps = 0;
    // Bit 1: compute programs may write vertex buffers in place.
    uint8_t computeBufferCaps = 0;
    // Vertex streams may have a stride of 0 (one value for every vertex).
    bool hasZeroStrideVertexStreams = false;
    // Dynamic buffers may append chunks within a frame; without it each chunk restarts at the buffer's start.
    bool hasDynamicBufferAppend = false;
    // Geometry buffers may stay mapped for writing across frames (kGfxBufferUsagePersistent).
    bool hasPersistentGeometryBuffers = false;
    bool needsFullTextureUploads = false;
    bool hasGPUFence = false;
    bool hasMipStreaming = false;
    bool hasDynamicResolution = false;
    bool hasNativeRenderPass = false;
    bool supportsDeferredLighting = false;
    bool supportsDeferredShading = false;
    int32_t singlePassStereoSupport = 0;
    // Single-pass stereo by instancing: both eyes in one instanced draw.
    bool hasInstancedSinglePassStereo = false;
    // The device's clear honours the scissor rectangle, so a clear of part of a target can be scissored.
    bool hasScissoredClear = false;
    // Every clear draws the clear shader's quad instead of asking the device.
    bool forceShaderClear = false;
    int32_t hasSparseTextures = 0;
    uint32_t copyTextureSupport = 0;
    bool hasSetConstantBufferOffset = false;
    int32_t minConstantBufferOffsetAlignment = 0;
    bool isES2Class = false;
    // A PowerVR GPU (the OpenGL ES reader sets it with the tile-based flag).
    bool isPowerVRGPU = false;
    // ES 2.0 shaders may index arrays with values computed at run time.
    bool hasDynamicIndexingES2 = false;
    // GLSL programs can give uniforms explicit locations.
    bool hasExplicitUniformLocation = false;
    // Set by the device (SetShaderPlatform); the same for every device.
    int32_t activeShaderPlatform = 0;

    // The back ends' own blocks.
    GraphicsCapsGLES gles;
    GraphicsCapsMetal metal;

    // Empties the five strings and gives their storage back.
    void ResetStrings();

    // One bit test on the hot path; the fallback walk only when asked for and the bit is clear.
    bool IsFormatSupported(uint32_t format, uint32_t usage, int32_t mode) const
    {
        if (format == kFormatNone)
            return false;
        if (HasUsage(format, usage))
            return true;
        return mode == kFormatSupportWithFallback && FindSupportedFallbackFormat(format, usage) != kFormatNone;
    }
    // The format itself, a format along its fallback chain that has the usage, or 0.
    uint32_t FindSupportedFallbackFormat(uint32_t format, uint32_t usage) const;
    // The usage test that also demands a legacy texture or render-texture format.
    bool IsFormatUsable(uint32_t format, uint32_t usage) const;
    // A usable format that can stand in for `format`, or 0.
    uint32_t FindCompatibleFormatForUsage(uint32_t format, uint32_t usage) const;
    // Kind is not checked: callers pass 0 to 5.
    uint32_t GetDefaultFormat(int32_t kind) const { return defaultFormats[kind]; }

    static bool IsCPUWritableFormat(uint32_t format);
    static bool IsCPUReadableFormat(uint32_t format);
    bool IsReadPixelsFormat(uint32_t format) const;

    void InitFormatUsageFromLegacyFormats(uint32_t extraUsage, const bool textureFormatSupported[kTextureFormatCount],
                                          const bool renderTextureFormatSupported[kRenderTextureFormatCount]);
    // Call once the wide-colour flags are set and the usage masks are complete.
    void InitDefaultFormats();
    // Derives the deferred-path flags and announces the final capabilities to the modules.
    void FinishInitialization();

private:
    // Values outside the enumeration and usage numbers beyond the mask read as unsupported.
    bool HasUsage(uint32_t format, uint32_t usage) const
    {
        return format < kGraphicsFormatCount && usage < 32 && ((formatUsage[format] >> usage) & 1u) != 0;
    }
    void MarkTextureFormatUsage(uint32_t format);
};

GraphicsCaps& GetGraphicsCaps();

// Empty when the device can run the player; otherwise the reason, naming the GPU.
core::string GetUnsupportedGPUMessage(const GraphicsCaps& caps);
// The same for a given renderer of the main device and active colour space (1 linear).
core::string GetUnsupportedGPUMessage(const GraphicsCaps& caps, int32_t renderer, int32_t activeColorSpace);
