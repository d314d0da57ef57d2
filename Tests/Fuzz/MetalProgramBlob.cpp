// Fuzzes Metal program blobs the way the Metal device takes a shader variant's sub-program: the blob is made
// into a program by the device (header, entry name and source read from it, the source compiled by the layer's
// library reader), set with a parameter layout and block, a pipeline state is built for the current targets and
// one draw is encoded and run on the layer, then the program is destroyed.
//
// Input: byte 0 picks the stage the blob is for (bit 0: vertex, else fragment; the other stage is a fixed
// program) and the output remap of the draw (bit 1); with bit 2 the blob is a compute blob (Metal source ending
// in the threadgroup size), made into a compute program, dispatched once and destroyed. The rest is the blob.
// With an empty corpus folder the target seeds it with blobs of both layouts and compute blobs.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "iOS/Bundle.h"

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace metalblobfuzz
{
// The matrix takes 64 bytes and the tint 16, which is why the vertex layout is made with size 80
// and its value at offset 64. Attribute 0 is the one MakeProgram binds channel 0 to; change these
// together.
constexpr const char* kVertexSource = R"(
#include <metal_stdlib>
using namespace metal;
struct VertexIn
{
    float3 position [[attribute(0)]];
};
struct Globals
{
    float4x4 objectToWorld;
    float4 tint;
};
vertex float4 fuzzVertex(VertexIn in [[stage_in]], constant Globals& globals [[buffer(0)]])
{
    return globals.objectToWorld * float4(in.position, 1.0);
}
)";

// One float4, so the fragment layout is 16 bytes with its value at offset 0.
constexpr const char* kFragmentSource = R"(
#include <metal_stdlib>
using namespace metal;
struct Tint
{
    float4 color;
};
fragment half4 fuzzFragment(constant Tint& tint [[buffer(0)]])
{
    return half4(tint.color);
}
)";

// All of this state is made once in LLVMFuzzerInitialize and reused by every input, so an input
// must leave the device as it found it.
MTLDevice* s_Layer = nullptr;
GfxDeviceMetal* s_Device = nullptr;
RenderSurfaceMetal* s_Target = nullptr;
GfxBuffer* s_Vertices = nullptr;
VertexDeclaration* s_Declaration = nullptr;
GpuProgram* s_FixedVertex = nullptr;
GpuProgram* s_FixedFragment = nullptr;
GpuProgramParameters* s_VertexLayout = nullptr;
GpuProgramParameters* s_FragmentLayout = nullptr;
// MakeLayout allocates and fills the two blocks. Each draw passes their data() pointers on, so
// they have to stay allocated while inputs run.
dynamic_array<uint8_t>* s_VertexBlock = nullptr;
dynamic_array<uint8_t>* s_FragmentBlock = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Lays out 32-bit header words, the entry name with its terminator, then the source, which runs
// unterminated to the end of the blob. Version 2 has nine header words (36 bytes), version 1 eight
// (32 bytes).
std::vector<uint8_t> Blob(const std::string& entry, const std::string& source, uint32_t version)
{
    const uint32_t header = version >= 2 ? 36 : 32;
    std::vector<uint8_t> blob(header);
    // The fourth word is the offset of the source from the start of the blob: "fuzzFragment" has
    // 12 characters, so version 2 gives 36 + 12 + 1 = 49 and version 1 gives 45.
    const uint32_t words[9] = {kMetalProgramMagic, header, version, header + uint32_t(entry.size()) + 1, 0, 0, 0, 0, 0};
    // Copies only the header's length, so version 1 drops the ninth word.
    std::memcpy(blob.data(), words, header);
    blob.insert(blob.end(), entry.begin(), entry.end());
    blob.push_back(0);
    blob.insert(blob.end(), source.begin(), source.end());
    return blob;
}

// The older layout has no magic or version: its first word is already the source offset, for
// "fuzzFragment" 4 + 12 + 1 = 17.
std::vector<uint8_t> LegacyBlob(const std::string& entry, const std::string& source)
{
    std::vector<uint8_t> blob(4);
    const uint32_t sourceOffset = 4 + uint32_t(entry.size()) + 1;
    std::memcpy(blob.data(), &sourceOffset, 4);
    blob.insert(blob.end(), entry.begin(), entry.end());
    blob.push_back(0);
    blob.insert(blob.end(), source.begin(), source.end());
    return blob;
}

// Used for the fixed programs and for the input's blob alike, so both get the same bindings. For a
// vertex program channel 0 goes to attribute 0 and the other channels get -1; for a fragment
// program all of them get -1.
GpuProgram* MakeProgram(int32_t type, const uint8_t* blob, size_t size)
{
    GpuProgramCreationParameters creation;
    creation.sourceMap = type == kGpuProgramMetalVS ? 1 : 0;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
        creation.channelBindings[i] = i == 0 && type == kGpuProgramMetalVS ? 0 : -1;
    return s_Device->CreateGpuProgram(type, blob, size, creation);
}

// Describes one constant buffer holding one float4, then lets the layout itself write the value
// block from a temporary property sheet. The caller owns both the returned layout and the block
// handed back through the reference.
GpuProgramParameters* MakeLayout(const char* buffer, int32_t size, const char* value, int32_t offset,
                                 dynamic_array<uint8_t>*& block)
{
    GpuProgramParameters* layout = new GpuProgramParameters();
    const int32_t cb = layout->AddConstantBuffer(buffer, size, 0);
    layout->AddVectorParam(value, offset, 0, kShaderParamFloat, 4, cb, -1, nullptr);
    // Has to follow the last added parameter and come before PrepareValues, which works from the
    // finished layout.
    layout->MakeReady();
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    const float tint[4] = {1, 0.5f, 0.25f, 1};
    // The sheet is keyed by the same name as the layout's parameter, which is how PrepareValues
    // matches them. In the vertex block only the tint is declared, so the matrix gets no value
    // from the sheet.
    sheet->SetVector(GetPropertyID(value), tint);
    block = new dynamic_array<uint8_t>(kMemGfxDevice);
    layout->PrepareValues(sheet, nullptr, *block, 0, nullptr, nullptr);
    sheet->Release();
    return layout;
}

// Returns the first argument that is not a dash option, so "-runs=10 corpus" gives "corpus", or an
// empty string when there is none.
std::string CorpusFolder(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            return argv[i];
    return std::string();
}

// A path that cannot be opened as a folder counts as not empty. Running the target on a single
// input file therefore writes no seeds.
bool IsEmptyFolder(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool empty = true;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            empty = false;
    closedir(dir);
    return empty;
}

// The three size words follow the source directly, with no terminator or padding, so they are the
// last 12 bytes of the blob and may start at any alignment.
std::vector<uint8_t> ComputeBlob(const char* source, uint32_t x, uint32_t y, uint32_t z)
{
    std::vector<uint8_t> blob(source, source + std::strlen(source));
    const uint32_t threads[3] = {x, y, z};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(threads);
    blob.insert(blob.end(), bytes, bytes + sizeof(threads));
    return blob;
}

const char kComputeSource[] =
    "kernel void computeMain(device float* data [[buffer(0)]], uint id [[thread_position_in_grid]])\n"
    "{\n    data[id] = 1.0;\n}\n";

// A kernel that takes a compute buffer whole: its counter word first, then its data.
const char kCountedComputeSource[] =
    "kernel void computeMain(device atomic_uint* list [[buffer(0)]], constant uint& words [[buffer(1)]],\n"
    "                        uint id [[thread_position_in_grid]])\n"
    "{\n    uint slot = atomic_fetch_add_explicit(list, 1u, memory_order_relaxed);\n"
    "    if (slot < words)\n        reinterpret_cast<device uint*>(list)[1 + slot] = id;\n}\n";

// A vertex function that reads its positions from a storage buffer instead of a stream.
constexpr const char* kStorageVertexSource = R"(
#include <metal_stdlib>
using namespace metal;
struct Globals
{
    float4x4 objectToWorld;
    float4 tint;
};
vertex float4 fuzzVertex(uint id [[vertex_id]], constant Globals& globals [[buffer(0)]],
                         device const uint* points [[buffer(1)]])
{
    return globals.objectToWorld * float4(as_type<float>(points[1 + id]), 0.0, 0.0, 1.0);
}
)";

// Unlike the draw path, a null program is an accepted outcome here and just ends the input. No
// buffers are bound before the dispatch, whatever the kernel declares.
void RunCompute(const std::vector<uint8_t>& blob)
{
    void* program = s_Device->CreateComputeProgram(blob.empty() ? nullptr : blob.data(), blob.size());
    if (program == nullptr)
        return;
    s_Device->SetComputeProgram(program);
    s_Device->DispatchComputeProgram(program, 1, 1, 1);
    s_Device->SubmitPresentFrame(0);
    // The layer has to finish the dispatch before the program is destroyed below. Clearing the
    // digests and validation records keeps them from piling up over many inputs.
    MTLExecution::WaitUntilIdle();
    MTLExecution::ClearDigests();
    MTLValidation::Clear();
    s_Device->DestroyComputeProgram(program);
}

void WriteSeeds(const std::string& folder)
{
    // The first member becomes the input's option byte, so it must agree with the blob: 4 for
    // compute, 1 for a vertex blob, 0 or 2 for a fragment blob without or with the remap.
    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> seeds = {
        {0, Blob("fuzzFragment", kFragmentSource, 2)},
        {2, Blob("fuzzFragment", kFragmentSource, 1)},
        {1, Blob("fuzzVertex", kVertexSource, 2)},
        {0, LegacyBlob("fuzzFragment", kFragmentSource)},
        {4, ComputeBlob(kComputeSource, 8, 1, 1)},
        {4, ComputeBlob(kComputeSource, 1024, 1, 1)},
        {4, ComputeBlob("#error no kernel\n", 1, 1, 1)},
        {4, ComputeBlob(kCountedComputeSource, 64, 1, 1)},
        {1, Blob("fuzzVertex", kStorageVertexSource, 2)},
    };
    int number = 0;
    for (const auto& seed : seeds)
    {
        std::ofstream out(folder + "/seed-" + std::to_string(number++), std::ios::binary);
        out.put(char(seed.first));
        out.write(reinterpret_cast<const char*>(seed.second.data()), std::streamsize(seed.second.size()));
    }
}
} // namespace metalblobfuzz
} // namespace

using namespace metalblobfuzz;

// The fuzzing engine calls this once before the first input. The order matters: the layer's device
// comes first, then class table and caps, then the graphics device, and only then the resources
// and programs created through it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    s_Layer = MTLCreateSystemDefaultDevice();
    if (s_Layer == nullptr)
        std::abort();
    LoadMetalClassTable(ios::BundleWithPath(kMTLFrameworkPath));
    InitMetalGraphicsCaps(GetGraphicsCaps(), s_Layer);
    s_Device = new GfxDeviceMetal(s_Layer);
    // Adopt takes over the reference that copy() returns, so the descriptor is released when this
    // function ends.
    StrongRef<MTLTextureDescriptor> descriptor = StrongRef<MTLTextureDescriptor>::Adopt(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false)->copy());
    descriptor->setUsage(MTLTextureUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget));
    descriptor->setStorageMode(MTLStorageModeShared);
    s_Target = static_cast<RenderSurfaceMetal*>(s_Device->AllocRenderSurface(true));
    // The surface is filled in by hand, so these values must match the 4 by 4 texture described
    // above.
    s_Target->width = s_Target->scaledWidth = 4;
    s_Target->height = s_Target->scaledHeight = 4;
    s_Target->depth = 1;
    s_Target->samples = 1;
    s_Target->mipCount = 1;
    s_Target->dim = 2;
    s_Target->mainTexture = s_Layer->newTextureWithDescriptor(descriptor.get());
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    GfxBufferDesc desc;
    desc.size = sizeof(positions);
    desc.target = kGfxBufferTargetVertex;
    desc.stride = 12;
    s_Vertices = s_Device->CreateBuffer(desc);
    s_Device->InitializeBuffer(s_Vertices, positions, 0);
    VertexChannelsInfo channels;
    // Zeroing leaves every channel but the position without components.
    std::memset(static_cast<void*>(&channels), 0, sizeof(channels));
    channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    s_Declaration = s_Device->CreateVertexDeclaration(channels);
    const std::vector<uint8_t> vertex = Blob("fuzzVertex", kVertexSource, 2);
    const std::vector<uint8_t> fragment = Blob("fuzzFragment", kFragmentSource, 2);
    s_FixedVertex = MakeProgram(kGpuProgramMetalVS, vertex.data(), vertex.size());
    s_FixedFragment = MakeProgram(kGpuProgramMetalFS, fragment.data(), fragment.size());
    s_VertexLayout = MakeLayout("Globals", 80, "_VertexTint", 64, s_VertexBlock);
    s_FragmentLayout = MakeLayout("TintBuffer", 16, "_Tint", 0, s_FragmentBlock);
    const std::string corpus = CorpusFolder(*argc, *argv);
    // Seeds go only into an empty folder, so an existing corpus is never mixed with them or
    // overwritten.
    if (!corpus.empty() && IsEmptyFolder(corpus))
        WriteSeeds(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    const bool vertexStage = (options & 1) != 0;
    // The blob alone, in memory of its own size, so that a read past it is caught.
    std::vector<uint8_t> blob(data + 1, data + size);
    // Tested before the other bits are used, so options 7 still means compute, while 3 means a
    // vertex blob drawn with the remap.
    if ((options & 4) != 0)
    {
        RunCompute(blob);
        return 0;
    }
    GpuProgram* program = MakeProgram(vertexStage ? kGpuProgramMetalVS : kGpuProgramMetalFS,
                                      blob.empty() ? nullptr : blob.data(), blob.size());
    // The device is expected to hand back a program object even for a malformed or empty blob, so
    // null counts as a finding.
    if (program == nullptr)
        __builtin_trap();
    RenderTargetSetup setup;
    std::memset(static_cast<void*>(&setup), 0, sizeof(setup));
    setup.color[0] = s_Target;
    setup.colorCount = 1;
    // Zero would name a cube face, so the cleared value is replaced with -1 for none.
    setup.cubemapFace = -1;
    s_Device->SetRenderTargets(setup);
    if ((options & 2) != 0)
        s_Device->GetCommandContext().SetSubPassMaps(0x76543210u, 0x01234567u);
    // Slot 1 is the vertex stage and slot 2 the fragment stage, in the two arrays below as well;
    // the remaining slots are null. The input's program gets the fixed layout and block of its
    // stage, whatever its source declares.
    GpuProgram* programs[6] = {nullptr, vertexStage ? program : s_FixedVertex, vertexStage ? s_FixedFragment : program};
    const GpuProgramParameters* layouts[6] = {nullptr, s_VertexLayout, s_FragmentLayout};
    const uint8_t* blocks[6] = {nullptr, s_VertexBlock->data(), s_FragmentBlock->data()};
    s_Device->SetShadersThreadable(programs, layouts, blocks);
    const uint32_t stride = 12;
    const DrawRange range = {0, 0, 0, 0, 0, 3, 1};
    s_Device->DrawBuffers(nullptr, 2, &s_Vertices, &stride, 1, &range, 1, s_Declaration);
    // Undoes the remap of bit 1. The command context outlives this input, so a map left set would
    // change the draws of later inputs and make findings hard to reproduce.
    s_Device->GetCommandContext().SetSubPassMaps(MetalCommandContext::kNoSubPassMap,
                                                 MetalCommandContext::kNoSubPassMap);
    s_Device->SubmitPresentFrame(0);
    // The draw uses the input's program, so the layer must be idle before DestroyGpuProgram.
    MTLExecution::WaitUntilIdle();
    MTLExecution::ClearDigests();
    // What a source may ask of the layer is the shader's own fault; the device's use of the layer is checked by
    // the tests.
    MTLValidation::Clear();
    s_Device->DestroyGpuProgram(program);
    return 0;
}
