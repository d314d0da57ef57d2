#pragma once
// The GL call layer of one OpenGL ES device: the entry-point table, a cache of the GL state that the back
// end changes and the translation tables. It is the only path from the back end to GL. Every set
// operation compares with the value last applied and calls GL only for a difference, once the cache is
// valid (after ResetState); before that every operation calls GL.
//
// A non-zero object name is only ever passed to GL in the context that created it: a name of another
// context is replaced by 0xFFFFFFFF, which GL rejects (GL would otherwise create a new object under an
// unused name, or bind an unrelated one of the current context).

#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/FormatGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"

#include <cstdint>

// 1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES 3.1 with the Android extension pack, 5 ES 3.2, 6..13 desktop GL 3.2,
// 3.3, 4.0, 4.1, 4.2, 4.3, 4.4, 4.5.
typedef int32_t ContextLevelGLES;
enum : int32_t
{
    kContextLevelNone = 0,
    kContextLevelES20 = 1,
    kContextLevelES30 = 2,
    kContextLevelES31 = 3,
    kContextLevelES31AEP = 4,
    kContextLevelES32 = 5,
    kContextLevelDesktopFirst = 6,
    kContextLevelDesktopLast = 13,
};

// Buffer kinds: index into the buffer bindings and the target table.
enum BufferKindGLES : uint32_t
{
    kBufferKindElementArray = 0,
    kBufferKindArray = 1,
    kBufferKindCopyWrite = 2,
    kBufferKindCopyRead = 3,
    kBufferKindDispatchIndirect = 4,
    kBufferKindDrawIndirect = 5,
    kBufferKindCount = 6,
};

// Capabilities switched by Enable and Disable: bit k of the capability mask.
enum CapabilityGLES : uint32_t
{
    kCapBlend = 0,
    kCapCullFace,
    kCapDebugOutput,
    kCapDebugOutputSynchronous,
    kCapDepthTest,
    kCapDither,
    kCapFramebufferSRGB,
    kCapLineSmooth,
    kCapMultisample,
    kCapPolygonOffsetFill,
    kCapPolygonOffsetLine,
    kCapRasterizerDiscard,
    kCapSampleAlphaToCoverage,
    kCapScissorTest,
    kCapStencilTest,
    kCapTextureCubeMapSeamless,
    kCapProgramPointSize,
    kCapDepthClamp,
    kCapabilityCount
};

// Shader stages.
enum ShaderStageGLES : uint32_t
{
    kShaderStageVertex = 0,
    kShaderStageTessControl,
    kShaderStageTessEvaluation,
    kShaderStageGeometry,
    kShaderStageFragment,
    kShaderStageCompute,
    kShaderStageCount
};

// Object kinds of debug labels.
enum ObjectLabelKindGLES : uint32_t
{
    kLabelBuffer = 0,
    kLabelShader,
    kLabelProgram,
    kLabelVertexArray,
    kLabelQuery,
    kLabelTransformFeedback,
    kLabelSampler,
    kLabelTexture,
    kLabelRenderbuffer,
    kLabelFramebuffer,
    kLabelKindCount
};

// The device's stencil state object begins with these bytes (GfxStencilState).
struct StencilStateGLES
{
    uint8_t enabled;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t padding;
    uint8_t frontFunction;
    uint8_t frontPassOp;
    uint8_t frontFailOp;
    uint8_t frontDepthFailOp;
    uint8_t backFunction;
    uint8_t backPassOp;
    uint8_t backFailOp;
    uint8_t backDepthFailOp;
};

// Read back by GetFramebufferAttachment.
struct FramebufferAttachmentGLES
{
    int32_t objectType;
    int32_t target;
    int32_t objectName;
    int32_t unused[5];
};

// Read back by GetFramebufferBits.
struct FramebufferBitsGLES
{
    int32_t red, green, blue, alpha, depth, stencil;
    int32_t samples, sampleBuffers, coverageSamples, coverageBuffers;
};

struct TranslationGLES;
struct GraphicsCaps;

// The sampling fields of a texture's sampler settings that the GL back end applies.
struct SamplerSettingsGLES
{
    int32_t filter;  // 0 point, 1 bilinear, 2 trilinear
    int32_t wrap[3]; // U, V, W: 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    int32_t anisoLevel;
    float mipBias;
    bool hasMipmaps;
    int32_t compareMode; // 0 compare, 1 no compare
};

// Engine texture dimensions and their GL targets.
int32_t TextureDimensionOfTarget(uint32_t target);
uint32_t TargetOfTextureDimension(int32_t dimension);
struct DebugMessageRecordGLES;

class ApiGLES
{
public:
    // First member: every GL call goes through it.
    GLESEntryPoints gl;

    ApiGLES();
    ~ApiGLES();
    ApiGLES(const ApiGLES&) = delete;
    ApiGLES& operator=(const ApiGLES&) = delete;

    // Loads the entry points, reads the extensions and the capabilities into GetGraphicsCaps() (the level
    // may come out lower) and fills the translation tables, for the context current on this thread.
    // The format table and the per-format sample counts come with the format capabilities.
    void Init(ContextLevelGLES level);

    // Entry points and extensions.
    void LoadQueryEntryPoints(GLProcAddressLookup lookup = GetGLProcAddress);
    void CollectExtensionNames(ContextLevelGLES level, GLExtensionNameList& names) const;
    void LoadEntryPoints(ContextLevelGLES level, GLProcAddressLookup lookup = GetGLProcAddress);
    // Asks the driver every time; name with its "GL_" prefix.
    bool QueryExtension(const char* name) const;
    // 0 vendor, 1 renderer, 2 version, 3 extensions.
    const char* GetDriverString(int index) const;

    // Context bookkeeping.
    void ResetState(const ContextRecordGLES& context);
    bool SetCurrentContext(NativeContextGLES context);
    NativeContextGLES GetCurrentContext() const { return m_CurrentContext; }
    bool IsCacheValid() const { return m_CacheValid; }

    // Programs.
    void UseProgram(uint32_t program, bool usesTessellation = false);
    void DeleteProgram(uint32_t& program);
    bool ProgramUsesTessellation() const { return m_ProgramUsesTessellation; }

    // Textures and samplers.
    void SetActiveTextureUnit(int unit);
    void BindTexture(int unit, uint32_t name, uint32_t target);
    void BindTextureToActiveUnit(uint32_t name, uint32_t target);
    void UnbindTexture(uint32_t name);
    void BindSampler(int unit, uint32_t sampler);

    // GL formats of the graphics formats (built by Init); values outside the table read row 0.
    const FormatDescGLES& GetFormatDesc(uint32_t format) const
    {
        return m_FormatTable[format < uint32_t(kFormatTableSizeGLES) ? format : 0];
    }
    uint32_t GetGraphicsFormatFromInternalFormat(uint32_t internalFormat) const
    {
        return GraphicsFormatFromInternalFormatGLES(m_FormatTable, internalFormat);
    }

    // Texture objects, samplers and renderbuffers. Operations that bind a texture restore the active
    // unit's previous binding before they return.
    uint32_t GenTexture();
    void DeleteTexture(uint32_t& name);
    // Answers the mip count allocated: the requested one clamped to the chain of the size.
    int32_t CreateTextureStorage(uint32_t name, uint32_t target, uint32_t format, int32_t mipCount, int32_t samples,
                                 int32_t width, int32_t height, int32_t depth);
    // The texture must be bound on the active unit.
    bool CreateSparseTextureStorage(uint32_t target, uint32_t format, int32_t levels, int32_t width, int32_t height,
                                    int32_t& tileWidth, int32_t& tileHeight, int32_t& sparseLevels);
    void CommitTexturePages(uint32_t target, int32_t level, int32_t x, int32_t y, int32_t z, int32_t width,
                            int32_t height, int32_t depth, bool commit);
    void SetTextureBuffer(uint32_t texture, uint32_t format, uint32_t buffer);
    // For the texture bound to target on the active unit; format is the texture's graphics format.
    void ApplySamplerSettings(uint32_t format, uint32_t target, const SamplerSettingsGLES& settings, int decodeIndex);
    // Component codes: 0 red, 1 green, 2 blue, 3 alpha, 4 zero, 5 one.
    void SetTextureSwizzle(uint32_t target, int r, int g, int b, int a);
    void UploadTextureLevel(uint32_t name, uint32_t target, int32_t layer, uint32_t format, int32_t level,
                            int32_t width, int32_t height, int32_t depth, int64_t imageSize, const void* data);
    void UploadTextureRegion(uint32_t name, uint32_t target, uint32_t format, int32_t level, int32_t x, int32_t y,
                             int32_t z, int32_t width, int32_t height, int32_t depth, int64_t imageSize,
                             const void* data);
    void CopyTextureImage(uint32_t srcName, uint32_t srcTarget, int32_t srcLayer, int32_t srcMip, int32_t srcX,
                          int32_t srcY, int32_t srcZ, uint32_t dstName, uint32_t dstTarget, int32_t dstLayer,
                          int32_t dstMip, int32_t dstX, int32_t dstY, int32_t dstZ, int32_t layerCount,
                          int32_t mipCount, int32_t width, int32_t height, int32_t depth);
    void GenerateMipmaps(uint32_t name, uint32_t target);
    uint32_t ResolveTextureTarget(int32_t dimension, uint32_t name) const;
    uint32_t CreateSampler(uint32_t target, int filter, int wrapU, int wrapV, int wrapW, int32_t anisoLevel,
                           bool decodeSRGB);
    void DeleteSampler(uint32_t& sampler);
    uint32_t CreateRenderbuffer(int32_t samples, uint32_t format, int32_t width, int32_t height);
    void DeleteRenderbuffer(uint32_t& name);

    // Binding points the cache keeps; bindings at or past them are refused by the callers.
    static constexpr int kMaxUniformBuffers = 64;
    static constexpr int kMaxStorageBuffers = 24;
    static constexpr int kMaxAtomicCounterBuffers = 8;

    // Buffers. BindBuffer answers the GL target used, for the data call that follows.
    uint32_t BindBuffer(uint32_t name, BufferKindGLES kind);
    // True when the binding changed (a GL call was made). Every indexed draw passes here: inline.
    bool BindElementArrayBuffer(uint32_t name)
    {
        if (m_CacheValid && m_Buffers[kBufferKindElementArray] == name)
            return false;
        m_Buffers[kBufferKindElementArray] = name;
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
        return true;
    }
    void BindUniformBuffer(int index, uint32_t name);
    void BindUniformBufferRange(int index, uint32_t name, uint64_t offset, uint64_t size);
    // Moves on with every change of a uniform-buffer binding (and a reset of the state); 0 while the cache is
    // not valid. While it stays, the bindings made before stand.
    uint32_t UniformBindingStamp() const { return m_CacheValid ? m_UniformBindingStamp : 0; }
    void BindStorageBuffer(int index, uint32_t name);
    void BindAtomicCounterBuffer(int index, uint32_t name);
    void DeleteBuffer(uint32_t& name);
    uint32_t CreateBuffer(BufferKindGLES kind, int64_t size, const void* data, uint32_t usage);
    void BufferData(uint32_t name, BufferKindGLES kind, int64_t size, const void* data, uint32_t usage);
    void BufferSubData(uint32_t name, BufferKindGLES kind, int64_t offset, int64_t size, const void* data);
    void* MapBufferRange(uint32_t name, BufferKindGLES kind, int64_t offset, int64_t length, uint32_t access);
    bool UnmapBuffer(uint32_t name, BufferKindGLES kind);
    void FlushMappedBufferRange(uint32_t name, BufferKindGLES kind, int64_t offset, int64_t length);
    void CopyBufferSubData(uint32_t source, uint32_t destination, int64_t sourceOffset, int64_t destinationOffset,
                           int64_t size);
    void ClearBuffer(uint32_t name, BufferKindGLES kind, int64_t offset, int64_t length);

    // Vertex input.
    // Moves on with every change of the vertex-array binding, of an attribute's record or of its enabled bit
    // (and a reset of the state); 0 while the cache is not valid. While it stays, the attributes set before stand.
    uint32_t VertexInputStamp() const { return m_CacheValid ? m_VertexInputStamp : 0; }
    void BindVertexArray(uint32_t name, NativeContextGLES context);
    bool IsVertexArray(uint32_t name, NativeContextGLES context);
    VertexArrayHandle GenVertexArray();
    void SetVertexAttrib(int index, uint32_t buffer, uint32_t format, uint32_t dimension, int32_t stride,
                         uint64_t offset);
    void DisableVertexAttrib(int index);
    // Disables every attribute from 1 below count that keep leaves out.
    void DisableVertexAttribsExcept(uint32_t keep, int count);

    // Framebuffers. Kind 0 draw, 1 read.
    void BindFramebuffer(int kind, FramebufferHandle handle);
    FramebufferHandle GetFramebufferBinding(int kind) const { return m_Framebuffers[kind]; }
    FramebufferHandle GenFramebuffer();
    void DeleteFramebuffer(FramebufferHandle& handle, FramebufferHandle fallback);
    void DrawBuffers(int count, const uint32_t* buffers);
    // readBuffer: 0 none, 1 leave alone, 2 back, 3 + i colour attachment i. mask: 0 colour, 1 depth, 2 stencil,
    // 3 colour and depth.
    void BlitFramebuffer(FramebufferHandle source, int readBuffer, FramebufferHandle destination,
                         FramebufferHandle intermediate, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                         int mask);
    void BlitFramebufferWhole(FramebufferHandle source, int readBuffer, FramebufferHandle destination, int width,
                              int height, int mask);
    FramebufferAttachmentGLES GetFramebufferAttachment(FramebufferHandle handle, uint32_t attachment);
    // What is drawn into this framebuffer is discarded (rasterizer discard while it is the draw binding);
    // every other target draws. kUnsetFramebufferHandle discards nothing.
    void SetDiscardedFramebuffer(FramebufferHandle handle);
    // While the back buffer's drawing is discarded, so is that drawn into this framebuffer (one whose pixels
    // reach only the back buffer); kUnsetFramebufferHandle: none.
    void SetBackBufferFeederFramebuffer(FramebufferHandle handle);
    bool IsBackBufferDrawingDiscarded() const { return m_DiscardedFramebuffer != kUnsetFramebufferHandle; }

    // Fixed-function state.
    void Enable(CapabilityGLES capability);
    void Disable(CapabilityGLES capability);
    bool IsEnabled(CapabilityGLES capability) const { return ((m_Capabilities >> capability) & 1u) != 0; }
    // 0 off, 1 front, 2 back.
    void SetCullMode(uint32_t mode);
    void SetWireframe(bool on);
    void SetClipDistances(uint32_t mask);
    void SetPatchVertices(int32_t count);
    void SetStencilState(const StencilStateGLES* state, uint32_t reference);

    // Shaders and programs.
    uint32_t CreateShader(ShaderStageGLES stage, const char* source);
    bool CheckShader(uint32_t& shader);
    void DeleteShader(uint32_t& shader);
    uint32_t CreateProgram(uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation, uint32_t geometry,
                           uint32_t fragment);
    uint32_t CreateComputeProgram(uint32_t compute);
    uint32_t CreateEmptyProgram();
    void LinkProgram(uint32_t program);
    bool CheckProgram(uint32_t& program);
    void DetachShaders(uint32_t program, uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation,
                       uint32_t geometry, uint32_t fragment);

    // Queries.
    int32_t GetInteger(uint32_t pname) const;
    FramebufferBitsGLES GetFramebufferBits() const;
    int32_t GetMaxFormatSamples(uint32_t target, uint32_t internalFormat) const;

    // Work. Topology: 0 triangles, 1 triangle strip, 2 quads, 3 lines, 4 line strip, 5 points.
    void DrawArrays(uint32_t topology, int32_t first, int32_t count, int32_t instanceCount);
    void DrawElements(uint32_t topology, uint64_t indexOffset, int32_t indexCount, int32_t baseVertex,
                      int32_t instanceCount, int32_t indexSize);
    // With the capabilities a draw already holds.
    void DrawElements(const GraphicsCaps& caps, uint32_t topology, uint64_t indexOffset, int32_t indexCount,
                      int32_t baseVertex, int32_t instanceCount, int32_t indexSize);
    void DrawArraysIndirect(uint32_t topology, uint32_t buffer, uint64_t offset);
    void DrawElementsIndirect(uint32_t topology, uint32_t buffer, uint64_t offset, int32_t indexSize);
    void DispatchCompute(uint32_t x, uint32_t y, uint32_t z);
    void DispatchComputeIndirect(uint32_t buffer, uint64_t offset);
    void Clear(uint32_t bits, const float color[4], bool alphaOnly, int32_t stencil, float depth);
    // 0 glFlush, 1 glFinish, anything else nothing.
    void Submit(int kind);

    // Diagnostics. CheckError drains pending GL errors into the log; true when none was pending.
    bool CheckError(const char* source, const char* file, int line);
    void SetObjectLabel(ObjectLabelKindGLES kind, uint32_t name, const char* text);
    void GetObjectLabel(ObjectLabelKindGLES kind, uint32_t name, int32_t bufferSize, int32_t* length, char* text);
    void InsertDebugMessage(const char* text);

private:
    uint32_t GetTopologyMode(uint32_t topology, bool allowPatches) const;
    uint32_t ContextName(uint32_t name, NativeContextGLES context) const;
    // Never 0, which stands for an invalid cache.
    void NoteVertexInputChange()
    {
        if (++m_VertexInputStamp == 0)
            m_VertexInputStamp = 1;
    }
    void SetCapability(CapabilityGLES capability, bool on);
    void ApplyRasterizerDiscard();
    void UnbindBufferPoint(uint32_t target, uint32_t& cached, uint32_t name);
    void InitTranslation(ContextLevelGLES level);
    void RestoreTexture(uint32_t name, uint32_t target);

    FormatDescGLES m_FormatTable[kFormatTableSizeGLES] = {};

    TranslationGLES* m_Translation;
    DebugMessageRecordGLES* m_DebugMessage;

    struct UniformBufferBinding
    {
        uint32_t name;
        uint64_t offset;
        uint64_t size;
    };
    struct VertexAttribute
    {
        uint32_t buffer;
        uint16_t format;
        uint16_t dimension;
        int32_t stride;
        uint64_t offset;
    };
    static constexpr int kMaxTextureUnits = 32;
    static constexpr int kMaxTransformFeedbackBuffers = 4;
    static constexpr int kMaxVertexAttributes = 15;

    uint32_t m_Program = 0;
    bool m_ProgramUsesTessellation = false;
    FramebufferHandle m_Framebuffers[2] = {{0, kAnyNativeContext}, {0, kAnyNativeContext}};
    FramebufferHandle m_DiscardedFramebuffer = kUnsetFramebufferHandle;
    FramebufferHandle m_FeederFramebuffer = kUnsetFramebufferHandle;
    uint32_t m_Buffers[kBufferKindCount] = {};
    UniformBufferBinding m_UniformBuffers[kMaxUniformBuffers] = {};
    uint32_t m_UniformBindingStamp = 1;
    uint32_t m_TransformFeedbackBuffers[kMaxTransformFeedbackBuffers] = {};
    uint32_t m_StorageBuffers[kMaxStorageBuffers] = {};
    uint32_t m_AtomicCounterBuffers[kMaxAtomicCounterBuffers] = {};
    VertexArrayHandle m_VertexArray = {0, kAnyNativeContext};
    VertexAttribute m_VertexAttributes[kMaxVertexAttributes];
    VertexArrayHandle m_DefaultVertexArray = {0, kAnyNativeContext};
    uint32_t m_EnabledAttributes = 0;
    uint32_t m_VertexInputStamp = 1;
    uint32_t m_CullMode = 0;
    int32_t m_PatchVertices = 0;
    const StencilStateGLES* m_StencilState = nullptr;
    uint32_t m_StencilReference = 0;
    uint32_t m_Capabilities = 0;
    bool m_Wireframe = false;
    uint32_t m_ClipDistances = 0;
    int32_t m_ActiveUnit = 0;
    uint32_t m_TextureNames[kMaxTextureUnits] = {};
    uint32_t m_TextureTargets[kMaxTextureUnits] = {};
    uint32_t m_Samplers[kMaxTextureUnits] = {};
    NativeContextGLES m_CurrentContext = kNoNativeContext;
    bool m_CacheValid = false;
};

// The ApiGLES initialised last.
extern ApiGLES* CurrentApiGLES;
