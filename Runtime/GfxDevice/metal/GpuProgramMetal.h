#pragma once
// A Metal GPU program: one stage (vertex or fragment) of a shader pass, kept as Metal shading-language text and
// its entry name, compiled into a Metal function lazily, once per output-remap key. A vertex program also keeps
// the tessellation settings of its stage and owns the cache of the render pipeline states built with it.
// Created, compiled and used on the device's thread.

#include "Metal/Metal.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/utilities/GfxDoubleCache.h"

#include <cstdint>

struct BlendStateDesc;
struct VertexDeclarationMetal;
class GfxDeviceMetalBase;
class GpuProgramMetal;
class GpuProgramParameters;

// The output-remap key that remaps nothing: input and colour-output maps 0..7 in order.
constexpr uint64_t kMetalNoRemapKey = 0x0123456701234567ull;
constexpr uint32_t kMetalProgramMagic = 0xF00DCAFEu;

namespace metal
{
// What a render pipeline state is made of. Hashed and compared as bytes: every key is zero-filled first (Make).
// Programs are named by serial numbers that are never reused: an entry keyed by a destroyed fragment program
// stays in its vertex program's cache, and a new program at the same address must not find it.
struct PipeKey
{
    uint64_t vertexProgram;
    uint64_t fragmentProgram;
    const VertexDeclarationMetal* declaration;
    const BlendStateDesc* blend;
    uint64_t remap;
    uint16_t formatSetIndex;
    uint16_t firstVertexBuffer;
    uint8_t flags; // bit 0: tessellated
    // Per stream 0 to 3 the low 8 bits of its stride; 0 a constant stream; 0xFF not used.
    uint8_t strides[4];
    uint8_t reserved[7];

    static PipeKey Make()
    {
        PipeKey key;
        std::memset(static_cast<void*>(&key), 0, sizeof(key));
        return key;
    }
    // The cache's deleted key: every member byte set; the bytes between members keep theirs.
    static void FillMembers(PipeKey& key, uint8_t byte)
    {
        std::memset(static_cast<void*>(&key), byte, offsetof(PipeKey, reserved));
    }
};
static_assert(sizeof(PipeKey) == 56);
} // namespace metal

// Compiles text into a library on the current Metal device: fast math unless the text holds
// "ZORVA_DISABLE_FASTMATH", and the remap tables defined first for any key but the no-remap one. Compile
// errors are printed with the source; the library (warnings) is still answered. One reference or null.
MTLLibrary* CreateMetalLibrary(const char* source, size_t length, uint64_t remapKey);
// The named function of the library (one reference), printing a message when it has none.
MTLFunction* GetMetalFunction(MTLLibrary* library, const char* name);

// Serial numbers of programs (render and compute), never reused, from 1: pipeline-cache keys hold them, so that a
// program allocated where a destroyed one lived never meets its stale pipelines.
uint64_t NewMetalProgramSerial();

class GpuProgramMetal : public GpuProgram
{
public:
    typedef GfxDoubleCache<metal::PipeKey, MTLRenderPipelineState*, GfxGenericHash<metal::PipeKey>,
                           GfxGenericEqual<metal::PipeKey>, GfxDoubleCacheConcurrencyPolicy::LocklessGet,
                           GfxDoubleCacheDefaultEmptyDeletedGenerator<metal::PipeKey>, kMemGfxDeviceId>
        PipelineCache;

    GpuProgramMetal();
    ~GpuProgramMetal() override;

    // Stage 1 for the Metal vertex type (23), else 2; compiles once with the no-remap key.
    void CreateFromSource(int32_t programType, const char* entryName, const char* source, size_t length);
    // Text built into the engine: stage 1 vertex, anything else fragment. Whether the first compile worked.
    bool CreateFromBuiltinSource(int32_t stage, const char* source, size_t length, const char* entryName);

    // The stage function for the key, compiled and kept on first use; null when compiling or the entry fails.
    MTLFunction* GetFunction(uint64_t remapKey);
    MTLFunction* GetPatchKernel() const { return m_PatchKernel.get(); }
    // Writes a prepared parameter block (values converted into the constant buffers, textures, buffers and
    // constant buffers that graphics buffers supply) for the program's stage.
    void ApplyParameters(GfxDeviceMetalBase& device, const GpuProgramParameters& layout, const uint8_t* block);
    // The render pipeline state of a vertex program for the key (whose fragment program is given); null when it
    // cannot be made (not retried).
    MTLRenderPipelineState* GetPipelineState(const metal::PipeKey& key, GpuProgramMetal* fragment);
    // Never reused, from 1.
    uint64_t GetSerial() const { return m_Serial; }

    int32_t GetStage() const { return m_Stage; }
    bool HasSource() const { return !m_Source.empty(); }
    const core::string& GetSource() const { return m_Source; }
    const core::string& GetEntryName() const { return m_EntryName; }
    const char* GetName() const { return m_Name.empty() ? nullptr : m_Name.c_str(); }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    size_t GetCachedFunctionCount() const { return m_Functions.size(); }
    uint32_t GetCompileCount() const { return m_CompileCount; }

    // The blob header.
    uint32_t headerMagic = kMetalProgramMagic;
    uint32_t entryNameOffset = 36;
    uint32_t formatVersion = 2;
    uint32_t sourceOffset = 0;
    // Tessellation of a vertex program.
    uint32_t tessellationPartitionMode = 0;
    uint32_t tessellationOutputWinding = 0;
    int32_t maxTessellationFactor = 0;
    uint32_t patchesPerThreadgroup = 0;
    uint32_t patchKernelBufferBase = 0;
    uint64_t tessellationFactorStepFunction = 0;
    uint64_t patchType = 0;
    int64_t patchControlPointCount = -1;
    // Written by the first tessellation pipeline.
    uint32_t controlPointStride = 0;
    uint32_t patchDataStride = 0;

private:
    core::string m_Name;
    core::string m_Source;
    core::string m_EntryName;
    // One reference each.
    struct RemapKeyHash
    {
        uint32_t operator()(uint64_t key) const { return core::HashBytes32(&key, sizeof(key)); }
    };
    core::hash_map<uint64_t, MTLFunction*, RemapKeyHash> m_Functions;
    StrongRef<MTLFunction> m_PatchKernel;
    int32_t m_Stage = 0;
    uint32_t m_CompileCount = 0;
    uint64_t m_Serial;
    PipelineCache m_PipelineCache;
};

// The Metal vertex type with an empty blob: a placeholder without code.
class GpuProgramDummyMetal final : public GpuProgram
{
public:
    GpuProgramDummyMetal() { m_Kind = 1; }
};

// A program from a Metal program blob (magic 0xF00DCAFE, or the legacy layout). Always a program; one whose blob
// is empty, too short for its header, or whose entry name or source does not lie inside it has no source.
GpuProgramMetal* CreateGpuProgramMetal(int32_t programType, const uint8_t* blob, size_t size);

class MetalConstantBufferState;
// Converts a value record's floats to the parameter's type code (0 float, 1 int, 2 bool byte, 3 half, 4 short,
// others int) and writes them at the byte offset of the constant buffer entry; nothing for entry -1.
void WriteConstantValues(MetalConstantBufferState& state, int32_t entry, int32_t type, uint32_t offset,
                         const float* values, uint32_t count);

// Builds the render pipeline state of a key of the two programs (the vertex program's cache calls it); one
// reference or null.
MTLRenderPipelineState* CreateRenderPipelineState(const metal::PipeKey& key, GpuProgramMetal* vertex,
                                                  GpuProgramMetal* fragment);
