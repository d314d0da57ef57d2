#pragma once
// A recorded list of rendering commands, replayed later at a camera or light event. The commands live in
// one byte stream: each record is a 32-bit kind at a 4-aligned offset, then its argument block at the next
// 4- or 8-byte boundary (8 for blocks that hold pointers); the next record starts after the block, rounded
// up to 4. Objects the commands name are kept in lists beside the stream and referred to by index: property
// sheets and GPU fences by counted reference, textures, materials and render textures by instance ID,
// renderers and meshes as draw sources. The buffer is reference counted; the last holder destroys it.
//
// The Add* functions are the recording interface: each appends exactly one record in the layout the
// replay reads (RenderingCommandBufferExecution.cpp) and fills the lists it refers to.
//
//   RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Outline");
//   buffer->AddGetTemporaryRT(GetPropertyID("_Mask"), desc, 1, false);
//   buffer->AddSetRenderTarget(RenderingCommandBuffer::TempRT(GetPropertyID("_Mask")));
//   buffer->AddDrawMesh(*mesh, matrix, material, 0, -1, nullptr);
//   camera.GetRenderingEvents().AddCommandBuffer(kCameraEventAfterForwardOpaque, buffer, -1);
//   buffer->Release();

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class ComputeBuffer;
class ComputeShader;
class GfxBuffer;
class Material;
class Mesh;
class Renderer;
class ShaderPropertySheet;
class Texture;
struct GPUFence;

enum RenderingCommandKind : int32_t
{
    kRCDrawRenderer = 0,
    kRCDrawMesh = 1,
    kRCDrawProcedural = 2,
    kRCDrawProceduralIndexed = 3,
    kRCDrawProceduralIndirect = 4,
    kRCDrawProceduralIndexedIndirect = 5,
    kRCDrawMeshInstanced = 6,
    kRCDrawMeshInstancedIndirect = 7,
    kRCDrawOcclusionMesh = 8,
    kRCSetComputeParam = 9,
    kRCSetComputeTextureParam = 10,
    kRCSetComputeBufferParam = 11,
    kRCDispatchCompute = 12,
    kRCCopyCounterValue = 13,
    kRCSetRenderTarget = 14,
    kRCSetRTBuffers = 15,
    kRCSetRandomWriteTargetTexture = 16,
    kRCSetRandomWriteTargetBuffer = 17,
    kRCClearRandomWriteTargets = 18,
    kRCSetViewport = 19,
    kRCEnableScissor = 20,
    kRCDisableScissor = 21,
    kRCCopyTexture = 22,
    kRCConvertTexture = 23,
    kRCBlit = 24,
    kRCClearRenderTarget = 25,
    kRCGetTemporaryRT = 26,
    kRCReleaseTemporaryRT = 27,
    kRCSetSinglePassStereo = 28,
    kRCSetGlobalFloat = 29,
    kRCSetGlobalVector = 30,
    kRCSetGlobalMatrix = 31,
    kRCSetGlobalTexture = 32,
    kRCSetGlobalBuffer = 33,
    kRCSetGlobalFloatArray = 34,
    kRCSetGlobalVectorArray = 35,
    kRCSetGlobalMatrixArray = 36,
    kRCSetShaderKeyword = 37,
    kRCSetViewProjectionMatrices = 38,
    kRCSetGlobalDepthBias = 39,
    kRCSetShadowSamplingMode = 40,
    kRCIssuePluginEvent = 41,
    kRCBeginSample = 42,
    kRCEndSample = 43,
    kRCCreateGPUFence = 44,
    kRCWaitOnGPUFence = 45,
    kRCGenerateMips = 46,
    kRCResolveAntiAliasedSurface = 47,
    kRCIssuePluginEventAndData = 48,
    kRCIssuePluginCustomBlit = 49,
    kRCIssuePluginTextureUpdate = 50,
    kRCSetInvertCulling = 51,
    kRCRequestBufferAsyncReadback = 52,
    kRCRequestTextureAsyncReadback = 53,
    kRCSetGlobalConstantBuffer = 54,
    kRCKindCount = 55,
};

// The name messages give a kind; "" outside 0..54.
const char* GetRenderingCommandName(int32_t kind);
// Whether the kind may run on an async compute queue.
bool IsRenderingCommandAsyncCapable(int32_t kind);
// Whether the kind's argument block starts at an 8-byte boundary.
bool IsRenderingCommandEightAligned(int32_t kind);

// The graphics queue: a buffer on it never hands over to async compute.
constexpr int32_t kComputeQueueGraphics = 3;
enum CommandBufferExecutionFlag : uint32_t
{
    kCommandBufferExecutionAsyncCompute = 2,
};

// Built-in render-target types of a render-target reference.
enum BuiltinRenderTextureType : int32_t
{
    kBuiltinRTNone = 0,
    kBuiltinRTCurrentActive = 1,
    kBuiltinRTCameraTarget = 2,
    kBuiltinRTDepth = 3,
    kBuiltinRTDepthNormals = 4,
    kBuiltinRTLast = 19,
};

#pragma pack(push, 4)
namespace rcb
{
// A render target as a command names it (12 bytes).
struct RTRef
{
    int32_t index;
    int32_t builtinType;
    int32_t nameID;
};
struct DrawRendererArgs
{
    int32_t material;
    int16_t subMesh;
    int16_t pass;
    int32_t source;
};
struct DrawMeshArgs
{
    Matrix4x4f matrix;
    int32_t material;
    int16_t subMesh;
    int16_t pass;
    int32_t sheet;
    int32_t source;
};
struct DrawProceduralArgs
{
    Matrix4x4f matrix;
    int32_t material;
    int32_t pass;
    int32_t topology;
    int32_t vertexCount;
    int32_t instanceCount;
    int32_t sheet;
};
struct DrawProceduralIndexedArgs
{
    GfxBuffer* indexBuffer;
    Matrix4x4f matrix;
    int32_t material;
    int32_t pass;
    int32_t topology;
    int32_t indexCount;
    int32_t instanceCount;
    int32_t sheet;
};
struct DrawProceduralIndirectArgs
{
    Matrix4x4f matrix;
    int32_t material;
    int32_t pass;
    int32_t topology;
    uint32_t argumentBuffer;
    uint32_t argumentOffset;
    int32_t sheet;
};
struct DrawProceduralIndexedIndirectArgs
{
    GfxBuffer* indexBuffer;
    Matrix4x4f matrix;
    int32_t material;
    int32_t pass;
    int32_t topology;
    uint32_t argumentBuffer;
    uint32_t argumentOffset;
    int32_t sheet;
};
struct DrawMeshInstancedArgs
{
    int32_t material;
    int16_t subMesh;
    int16_t pass;
    int32_t sheet;
    int32_t source;
};
struct DrawMeshInstancedIndirectArgs
{
    int32_t material;
    int16_t subMesh;
    int16_t pass;
    uint32_t argumentBuffer;
    uint32_t argumentOffset;
    int32_t sheet;
    int32_t source;
};
struct RectArgs
{
    int32_t x, y, width, height;
};
struct SetComputeParamArgs
{
    int32_t computeShader;
    int32_t nameID;
    int32_t byteCount;
    // byteCount value bytes follow.
};
struct SetComputeTextureParamArgs
{
    int32_t computeShader;
    int32_t kernel;
    int32_t nameID;
    int32_t texture;
    int32_t rtBuiltinType;
    int32_t rtNameID;
    int32_t mip;
};
struct SetComputeBufferParamArgs
{
    int32_t computeShader;
    int32_t kernel;
    int32_t nameID;
    uint32_t buffer;
};
struct DispatchComputeArgs
{
    int32_t computeShader;
    int32_t kernel;
    int32_t groupsX, groupsY, groupsZ;
    uint32_t indirectBuffer;
    uint32_t indirectOffset;
};
struct CopyCounterValueArgs
{
    ComputeBuffer* source;
    ComputeBuffer* destination;
    uint32_t destinationOffset;
};
struct SetRenderTargetArgs
{
    RTRef target;
    int32_t mip;
    int32_t face;
    int32_t slice;
    uint8_t colorLoad, colorStore, depthLoad, depthStore;
};
struct SetRTBuffersArgs
{
    int32_t colorCount;
    int32_t colorIndices[8];
    int32_t colorTypes[8];
    int32_t colorNames[8];
    RTRef depth;
    int32_t mip;
    int32_t face;
    int32_t slice;
    uint8_t colorLoad[8];
    uint8_t colorStore[8];
    uint8_t depthLoad, depthStore;
    uint8_t padding[2];
};
struct SetRandomWriteTextureArgs
{
    int32_t slot;
    RTRef target;
};
struct SetRandomWriteBufferArgs
{
    int32_t slot;
    uint8_t preserveCounter;
    ComputeBuffer* buffer;
};
struct CopyTextureArgs
{
    RTRef source;
    int32_t sourceElement, sourceMip;
    int32_t sourceX, sourceY, sourceWidth, sourceHeight;
    RTRef destination;
    int32_t destinationElement, destinationMip;
    int32_t destinationX, destinationY;
    int32_t mode;
};
struct ConvertTextureArgs
{
    int32_t source, sourceElement, destination, destinationElement;
};
struct BlitArgs
{
    RTRef source;
    RTRef destination;
    int32_t material;
    int16_t pass;
    int16_t padding;
    float scale[2];
    float offset[2];
    int32_t sourceSlice;
    int32_t destinationSlice;
};
struct ClearRenderTargetArgs
{
    float color[4];
    int32_t flags;
    float depth;
    uint32_t stencil;
};
struct GetTemporaryRTArgs
{
    int32_t nameID;
    // RenderTextureDesc's first eight fields, its stereo usage, then its last two.
    uint8_t descHead[32];
    int32_t stereoUsage;
    uint8_t descTail[8];
    int32_t filterMode;
    uint8_t followStereo;
};
struct NameArgs
{
    int32_t nameID;
};
struct IntArgs
{
    int32_t value;
};
struct SetGlobalFloatArgs
{
    int32_t nameID;
    float value;
};
struct SetGlobalVectorArgs
{
    int32_t nameID;
    float value[4];
};
struct SetGlobalMatrixArgs
{
    int32_t nameID;
    Matrix4x4f value;
};
struct SetGlobalTextureArgs
{
    int32_t nameID;
    RTRef texture;
};
struct SetGlobalBufferArgs
{
    int32_t nameID;
    uint32_t buffer;
};
struct SetGlobalArrayArgs
{
    int32_t nameID;
    int32_t count;
    // count values follow.
};
struct SetShaderKeywordArgs
{
    int32_t keyword;
    uint8_t enable;
};
struct SetViewProjectionArgs
{
    Matrix4x4f projection;
    Matrix4x4f view;
    uint8_t hasProjection;
    uint8_t hasView;
};
struct DepthBiasArgs
{
    float bias;
    float slopeBias;
};
struct ShadowSamplingArgs
{
    RTRef target;
    int32_t mode;
};
struct PluginEventArgs
{
    void* callback;
    int32_t eventID;
};
struct PointerArgs
{
    void* pointer;
};
struct FenceArgs
{
    GPUFence* fence;
    int32_t first;
    int32_t second;
};
struct ResolveArgs
{
    int32_t source;
    int32_t target;
};
struct PluginEventAndDataArgs
{
    void* callback;
    int32_t eventID;
    void* data;
};
// A plug-in blit's source or destination: an object by instance ID (when not 0), else a target by type and name.
struct PluginBlitEnd
{
    int32_t builtinType;
    int32_t nameID;
    int32_t instanceID;
};
struct PluginCustomBlitArgs
{
    void* callback;
    int32_t command;
    int32_t sourceType, sourceName, sourceID;
    int32_t destinationType, destinationName, destinationID;
    uint32_t commandParam;
    uint32_t commandFlags;
};
struct PluginTextureUpdateArgs
{
    void* callback;
    uint32_t textureID;
    uint32_t userData;
    uint8_t wideTextureID;
};
struct InvertCullingArgs
{
    uint8_t invert;
};
struct BufferReadbackArgs
{
    ComputeBuffer* buffer;
    uint32_t size;
    uint32_t offset;
    void* callback;
};
struct TextureReadbackArgs
{
    Texture* texture;
    int32_t mip;
    int32_t x, y, z, width, height, depth;
    int32_t format;
    void* callback;
};
struct ConstantBufferArgs
{
    uint32_t buffer;
    int32_t nameID;
    int32_t offset;
    int32_t size;
};
} // namespace rcb
#pragma pack(pop)

static_assert(sizeof(rcb::DrawRendererArgs) == 12 && sizeof(rcb::DrawMeshArgs) == 80, "draw records");
static_assert(sizeof(rcb::DrawMeshInstancedArgs) == 16 && sizeof(rcb::DrawMeshInstancedIndirectArgs) == 24,
              "instanced draw records");
static_assert(sizeof(rcb::CopyCounterValueArgs) == 20 && sizeof(rcb::SetRTBuffersArgs) == 144, "packed records");
// Tail padding never moves the next record, which starts at the next 4-byte boundary anyway.
static_assert(offsetof(rcb::GetTemporaryRTArgs, followStereo) == 52 &&
                  offsetof(rcb::SetViewProjectionArgs, hasView) == 129 && sizeof(rcb::InvertCullingArgs) == 1,
              "odd records");
static_assert(sizeof(rcb::BlitArgs) == 56 && sizeof(rcb::PluginCustomBlitArgs) == 44, "blit records");

// One record of a stream: its kind, its argument block (null for a kind outside 0..54) and where the next
// record starts (the stream's end after an unknown kind).
struct RenderingCommandRecord
{
    int32_t kind;
    const uint8_t* arguments;
    size_t next;
};
// Reads the record at offset; false when the stream ends inside it.
bool ReadRenderingCommand(const dynamic_array<uint8_t>& stream, size_t offset, RenderingCommandRecord& record);

// A renderer or a mesh a draw refers to; becomes one render node when the buffer is replayed.
struct CommandBufferDrawSource
{
    InstanceID renderer;
    InstanceID mesh;
    int32_t material;
    uint32_t flags;
};
enum : uint32_t
{
    kDrawSourceInstanced = 1,
};

class RenderingCommandBuffer
{
public:
    static RenderingCommandBuffer* Create(MemLabelId label, const char* name);
    // A deep copy under the source's label: commands and referenced objects, no script objects, the
    // graphics queue.
    static RenderingCommandBuffer* CreateCopy(const RenderingCommandBuffer& source);
    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference destroys and frees the buffer under its label.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Empties the stream (keeping its storage) and every list; references dropped, script handles freed.
    void Clear();

    const core::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    MemLabelId GetMemLabel() const { return m_Label; }
    const dynamic_array<uint8_t>& GetStream() const { return m_Stream; }
    bool WasCleared() const { return m_Cleared; }
    int32_t GetComputeQueueType() const { return m_ComputeQueueType; }
    void SetComputeQueueType(int32_t type) { m_ComputeQueueType = type; }
    uint32_t GetExecutionFlags() const { return m_ExecutionFlags; }
    void SetExecutionFlags(uint32_t flags) { m_ExecutionFlags = flags; }

    const dynamic_array<ShaderPropertySheet*>& GetPropertySheets() const { return m_PropertySheets; }
    const dynamic_array<CommandBufferDrawSource>& GetDrawSources() const { return m_DrawSources; }
    const dynamic_array<InstanceID>& GetTextures() const { return m_Textures; }
    const dynamic_array<InstanceID>& GetMaterials() const { return m_Materials; }
    const dynamic_array<InstanceID>& GetRenderTextures() const { return m_RenderTextures; }
    const dynamic_array<GPUFence*>& GetFences() const { return m_Fences; }
    size_t GetScriptObjectCount() const { return m_ScriptObjects.size(); }

    // ---- Recording
    // References: a render texture of the list, a temporary by name, or a built-in target.
    rcb::RTRef RenderTextureRef(RenderTexture* texture);
    rcb::RTRef TextureRef(Texture* texture);
    static rcb::RTRef TempRT(int32_t nameID) { return rcb::RTRef{-1, kBuiltinRTNone, nameID}; }
    static rcb::RTRef BuiltinRT(int32_t type) { return rcb::RTRef{-1, type, -1}; }

    // Appends a record: the kind, then `size` argument bytes at the kind's alignment. Returns the argument
    // block (valid until the next append), or null when the stream cannot grow.
    void* AppendRecord(int32_t kind, const void* arguments, size_t size);

    void AddDrawRenderer(Renderer& renderer, Material* material, int32_t subMesh, int32_t pass);
    void AddDrawMesh(Mesh& mesh, const Matrix4x4f& matrix, Material* material, int32_t subMesh, int32_t pass,
                     ShaderPropertySheet* properties);
    // count instances of the sub-mesh, instance k placed by matrices[k] (kept in the buffer's copy of the
    // properties as "zorva_ObjectToWorldArray"); the properties' arrays give the other per-instance values. The
    // material must enable instancing.
    void AddDrawMeshInstanced(Mesh& mesh, int32_t subMesh, Material* material, int32_t pass,
                              const Matrix4x4f* matrices, int32_t count, ShaderPropertySheet* properties);
    // The sub-mesh drawn with the counts of the argument buffer at the byte offset, in the procedural
    // instancing variant.
    void AddDrawMeshInstancedIndirect(Mesh& mesh, int32_t subMesh, Material* material, int32_t pass,
                                      ComputeBuffer& arguments, uint32_t offset, ShaderPropertySheet* properties);
    void AddDrawProcedural(const Matrix4x4f& matrix, Material* material, int32_t pass, int32_t topology,
                           int32_t vertexCount, int32_t instanceCount, ShaderPropertySheet* properties);
    // Without an index buffer the index count is drawn as vertices. The buffers stay the caller's to keep alive.
    void AddDrawProceduralIndexed(const Matrix4x4f& matrix, Material* material, int32_t pass, int32_t topology,
                                  GfxBuffer* indices, int32_t indexCount, int32_t instanceCount,
                                  ShaderPropertySheet* properties);
    // The counts come from the argument buffer at the byte offset (indices null: not indexed).
    void AddDrawProceduralIndirect(const Matrix4x4f& matrix, Material* material, int32_t pass, int32_t topology,
                                   GfxBuffer* indices, ComputeBuffer& arguments, uint32_t offset,
                                   ShaderPropertySheet* properties);
    void AddSetRenderTarget(const rcb::RTRef& target, int32_t mip = 0, int32_t face = -1, int32_t slice = 0);
    // Up to eight colour targets and one depth target.
    void AddSetRTBuffers(const rcb::RTRef* colors, int32_t colorCount, const rcb::RTRef& depth);
    // Mode 1: the whole texture; mode 4: the source region to (x, y) of the destination. References index
    // the texture list (TextureRef) or name temporaries.
    void AddCopyTexture(const rcb::RTRef& source, const rcb::RTRef& destination);
    void AddCopyTextureRegion(const rcb::RTRef& source, const RectInt& region, const rcb::RTRef& destination, int32_t x,
                              int32_t y);
    // Raw bytes of a constant-buffer value (ints, floats, vectors or matrices) of a compute shader.
    void AddSetComputeParam(ComputeShader& shader, int32_t nameID, const void* bytes, int32_t byteCount);
    void AddSetComputeBufferParam(ComputeShader& shader, int32_t kernel, int32_t nameID, uint32_t buffer);
    // A texture object, or (texture null) the render target a reference names.
    void AddSetComputeTextureParam(ComputeShader& shader, int32_t kernel, int32_t nameID, Texture* texture,
                                   const rcb::RTRef& target, int32_t mip);
    void AddDispatchCompute(ComputeShader& shader, int32_t kernel, int32_t x, int32_t y, int32_t z);
    // The group counts come from the argument buffer at the byte offset.
    void AddDispatchCompute(ComputeShader& shader, int32_t kernel, ComputeBuffer& arguments, uint32_t offset);
    void AddCopyCounterValue(ComputeBuffer& source, ComputeBuffer& destination, uint32_t destinationOffset);
    void AddSetRandomWriteTarget(int32_t slot, const rcb::RTRef& target);
    // The buffer stays the caller's to keep alive; without preserveCounter an append or counter buffer
    // starts at 0.
    void AddSetRandomWriteTarget(int32_t slot, ComputeBuffer& buffer, bool preserveCounter);
    void AddClearRandomWriteTargets() { AppendRecord(kRCClearRandomWriteTargets, nullptr, 0); }
    void AddSetViewport(const RectInt& rect);
    void AddEnableScissor(const RectInt& rect);
    void AddDisableScissor() { AppendRecord(kRCDisableScissor, nullptr, 0); }
    // Null material: the plain copy with scale and offset.
    void AddBlit(const rcb::RTRef& source, const rcb::RTRef& destination, Material* material = nullptr,
                 int32_t pass = -1, const float scale[2] = nullptr, const float offset[2] = nullptr);
    void AddClearRenderTarget(uint32_t flags, const float color[4], float depth, uint32_t stencil);
    void AddGetTemporaryRT(int32_t nameID, const RenderTextureDesc& desc, int32_t filterMode, bool followStereo);
    void AddReleaseTemporaryRT(int32_t nameID);
    void AddSetGlobalFloat(int32_t nameID, float value);
    void AddSetGlobalVector(int32_t nameID, const float value[4]);
    void AddSetGlobalMatrix(int32_t nameID, const Matrix4x4f& value);
    void AddSetGlobalTexture(int32_t nameID, const rcb::RTRef& texture);
    // type 0 floats, 1 vectors, 2 matrices.
    void AddSetGlobalArray(int32_t type, int32_t nameID, const void* values, int32_t count);
    void AddSetShaderKeyword(int32_t keyword, bool enable);
    void AddSetViewProjectionMatrices(const Matrix4x4f* projection, const Matrix4x4f* view);
    void AddSetGlobalDepthBias(float bias, float slopeBias);
    void AddSetInvertCulling(bool invert);
    void AddCreateGPUFence(GPUFence* fence, int32_t first, int32_t second);
    void AddWaitOnGPUFence(GPUFence* fence, int32_t stage);
    void AddGenerateMips(RenderTexture& texture);
    // Native plug-in calls: the callbacks are the plug-in's, (event ID, data) for the first two.
    void AddIssuePluginEventAndData(void* callback, int32_t eventID, void* data);
    void AddIssuePluginCustomBlit(void* callback, uint32_t command, const rcb::PluginBlitEnd& source,
                                  const rcb::PluginBlitEnd& destination, uint32_t commandParam,
                                  uint32_t commandFlags);
    // wideTextureID: the plug-in reads the texture ID as 64 bits.
    void AddIssuePluginTextureUpdate(void* callback, TextureID texture, uint32_t userData, bool wideTextureID);
    static rcb::PluginBlitEnd PluginBlitObject(Object* object)
    {
        return rcb::PluginBlitEnd{kBuiltinRTNone, -1, object != nullptr ? object->GetInstanceID() : kInstanceIDNone};
    }
    static rcb::PluginBlitEnd PluginBlitTarget(int32_t builtinType, int32_t nameID)
    {
        return rcb::PluginBlitEnd{builtinType, nameID, kInstanceIDNone};
    }
    // The callback object (a script delegate) is kept alive by the buffer; null for none.
    void AddRequestBufferAsyncReadback(ComputeBuffer& buffer, uint32_t size, uint32_t offset,
                                       ScriptingObjectPtr callback);
    void AddRequestTextureAsyncReadback(Texture& texture, int32_t mip, const RectInt& region, int32_t z, int32_t depth,
                                        int32_t format, ScriptingObjectPtr callback);

private:
    RenderingCommandBuffer(MemLabelId label, const char* name);
    ~RenderingCommandBuffer();

    int32_t AddMaterial(Material* material);
    int32_t AddPropertySheet(ShaderPropertySheet* sheet);
    int32_t AddDrawSource(const CommandBufferDrawSource& source);
    // The record's pointer to a kept script object's handle; null for no object.
    void* KeepScriptObject(ScriptingObjectPtr object);

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<uint8_t> m_Stream;
    dynamic_array<ShaderPropertySheet*> m_PropertySheets;
    dynamic_array<CommandBufferDrawSource> m_DrawSources;
    dynamic_array<InstanceID> m_Textures;
    dynamic_array<InstanceID> m_Materials;
    dynamic_array<InstanceID> m_RenderTextures;
    bool m_Cleared = false;
    core::string m_Name;
    dynamic_array<GPUFence*> m_Fences;
    // Each handle is its own heap block so that records may point at it while the list grows.
    dynamic_array<ScriptingGCHandle*> m_ScriptObjects;
    int32_t m_ComputeQueueType = kComputeQueueGraphics;
    uint32_t m_ExecutionFlags = 0;
};
